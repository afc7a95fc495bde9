// A hostile host on the test network: a raw mDNS responder of its own, with no avahi-daemon,
// that announces services of the game's type as a broken or malicious machine would.
//
// Usage: test-mdns-responder ADDRESS SCENARIO [ARGUMENTS]
// ADDRESS is this host's IPv4 address on the link; every announced host name resolves to it
// unless a scenario says otherwise. Announcements go out unasked, as a responder that has just
// started sends them, and are repeated every few seconds so that no cache forgets them:
//   flood COUNT SECONDS  COUNT services "flood-N", each on its own host "flood-N.local", port
//                        1600; for SECONDS, over and over, about a fifth of them say goodbye
//                        and then all are announced again; then all say goodbye and the
//                        program writes "done" and ends
//   unresolvable COUNT   COUNT services "ghost-N" announced by name only: no host, port or
//                        address ever answers for them, so every resolve of them fails
//   hostile              services whose names hold line breaks, separators, a bidirectional
//                        override and control characters (on host "evil.local"); one whose
//                        host is "localhost", one whose host resolves to 127.0.0.1 and one whose
//                        host is a name outside ".local"
//   twin NAME HOST       one service NAME on host HOST, both as another host on the network
//                        announces them: a twin that claims that host's name too
// It writes "announced" once the first round is out. It runs until killed, but for flood.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char Type[] = "_mozhu-gomoku._tcp.local";
constexpr std::uint16_t Port = 5353;
constexpr std::uint32_t Ttl = 120;
// Below the link's MTU, so that no answer is fragmented.
constexpr std::size_t PacketLimit = 1400;

enum : std::uint16_t { TypeA = 1, TypePtr = 12, TypeTxt = 16, TypeSrv = 33 };
constexpr std::uint16_t ClassIn = 1;
constexpr std::uint16_t CacheFlush = 0x8000;

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(2);
}

struct Service {
    std::string name;  // the instance label, any bytes
    std::string host;  // the SRV target
    std::uint16_t port = 1600;
    bool resolvable = true;  // false: the PTR alone
    bool withAddress = true;
    in_addr address{};
};

void PutShort(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value & 0xff);
}

void PutLong(std::string& out, std::uint32_t value) {
    PutShort(out, static_cast<std::uint16_t>(value >> 16));
    PutShort(out, static_cast<std::uint16_t>(value & 0xffff));
}

void PutLabel(std::string& out, const std::string& label) {
    out += static_cast<char>(label.size());
    out += label;
}

// A dotted name, every label taken as it is.
void PutName(std::string& out, const std::string& dotted) {
    std::size_t start = 0;
    while (start < dotted.size()) {
        std::size_t dot = dotted.find('.', start);
        if (dot == std::string::npos) {
            dot = dotted.size();
        }
        PutLabel(out, dotted.substr(start, dot - start));
        start = dot + 1;
    }
    out += '\0';
}

// The instance's own name: its label, which may hold dots, before the type.
void PutInstance(std::string& out, const Service& service) {
    PutLabel(out, service.name);
    PutName(out, Type);
}

void PutRecordHead(std::string& out, std::uint16_t type, std::uint16_t klass, std::uint32_t ttl) {
    PutShort(out, type);
    PutShort(out, klass);
    PutLong(out, ttl);
}

// The records that announce the service, or with ttl 0 say goodbye to it.
std::vector<std::string> RecordsOf(const Service& service, std::uint32_t ttl) {
    std::vector<std::string> records;
    std::string rdata;
    std::string record;

    PutName(record, Type);
    PutRecordHead(record, TypePtr, ClassIn, ttl);
    PutInstance(rdata, service);
    PutShort(record, static_cast<std::uint16_t>(rdata.size()));
    records.push_back(record + rdata);
    if (!service.resolvable || ttl == 0) {
        return records;
    }

    record.clear();
    rdata.clear();
    PutInstance(record, service);
    PutRecordHead(record, TypeSrv, ClassIn | CacheFlush, ttl);
    PutShort(rdata, 0);
    PutShort(rdata, 0);
    PutShort(rdata, service.port);
    PutName(rdata, service.host);
    PutShort(record, static_cast<std::uint16_t>(rdata.size()));
    records.push_back(record + rdata);

    record.clear();
    PutInstance(record, service);
    PutRecordHead(record, TypeTxt, ClassIn | CacheFlush, ttl);
    PutShort(record, 1);
    record += '\0';  // one empty string
    records.push_back(record);

    if (service.withAddress) {
        record.clear();
        PutName(record, service.host);
        PutRecordHead(record, TypeA, ClassIn | CacheFlush, ttl);
        PutShort(record, 4);
        record.append(reinterpret_cast<const char*>(&service.address), 4);
        records.push_back(record);
    }
    return records;
}

class Responder {
public:
    explicit Responder(in_addr address) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        const unsigned char ttl = 255;
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_port = htons(Port);
        ip_mreqn interface {};
        interface.imr_address = address;
        if (socket_ < 0 || setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            bind(socket_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 ||
            setsockopt(socket_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0 ||
            setsockopt(socket_, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface) != 0) {
            Fail("mDNS socket");
        }
        group_.sin_family = AF_INET;
        group_.sin_port = htons(Port);
        inet_pton(AF_INET, "224.0.0.251", &group_.sin_addr);
    }

    // Sends the records in as few answers as fit, paced: avahi-daemon takes a few milliseconds
    // over each answer once it holds thousands of records, and drops what its socket cannot
    // hold meanwhile.
    void Send(const std::vector<Service>& services, std::uint32_t ttl) {
        std::string body;
        std::uint16_t count = 0;
        for (const Service& service : services) {
            for (const std::string& record : RecordsOf(service, ttl)) {
                if (count > 0 && 12 + body.size() + record.size() > PacketLimit) {
                    Flush(body, count);
                }
                body += record;
                ++count;
            }
        }
        if (count > 0) {
            Flush(body, count);
        }
    }

private:
    void Flush(std::string& body, std::uint16_t& count) {
        std::string packet;
        PutShort(packet, 0);       // id
        PutShort(packet, 0x8400);  // a response, authoritative
        PutShort(packet, 0);       // no questions
        PutShort(packet, count);
        PutShort(packet, 0);
        PutShort(packet, 0);
        packet += body;
        if (sendto(socket_, packet.data(), packet.size(), 0,
                   reinterpret_cast<const sockaddr*>(&group_), sizeof group_) < 0) {
            Fail("sendto");
        }
        body.clear();
        count = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }

    int socket_ = -1;
    sockaddr_in group_{};
};

std::string Numbered(const char* stem, int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%s-%05d", stem, number);
    return text;
}

std::vector<Service> Flood(int count, in_addr address) {
    std::vector<Service> services;
    for (int i = 0; i < count; ++i) {
        const std::string name = Numbered("flood", i);
        services.push_back({name, name + ".local", 1600, true, true, address});
    }
    return services;
}

std::vector<Service> Unresolvable(int count) {
    std::vector<Service> services;
    for (int i = 0; i < count; ++i) {
        services.push_back({Numbered("ghost", i), "", 0, false, false, {}});
    }
    return services;
}

std::vector<Service> Hostile(in_addr address) {
    in_addr loopback{};
    inet_pton(AF_INET, "127.0.0.1", &loopback);
    const std::string evil = "evil.local";
    return {
        {"hosta.local\n                                        x", evil, 1600, true, true, address},
        {"hosta.local\u2028(hosta.local)", evil, 1600, true, true, address},
        {"\u202Elacol.atsoh", evil, 1600, true, true, address},
        {std::string("ctl\x01\x07\x1b[2J\x7f", 9), evil, 1600, true, true, address},
        {"lh", "localhost", 1600, true, true, address},
        {"loop", "loop.local", 1600, true, true, loopback},
        {"outside", "outside.example", 1600, true, true, address},
    };
}

void Announced() {
    std::cout << "announced" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    in_addr address{};
    if (argc < 3 || inet_pton(AF_INET, argv[1], &address) != 1) {
        std::fprintf(stderr, "usage: %s ADDRESS flood|unresolvable|hostile|twin [ARGUMENTS]\n",
                     argv[0]);
        return 2;
    }
    const std::string scenario = argv[2];
    const int count = argc > 3 ? std::atoi(argv[3]) : 0;
    Responder responder(address);

    if (scenario == "flood") {
        const std::vector<Service> all = Flood(count, address);
        responder.Send(all, Ttl);
        Announced();
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::seconds(argc > 4 ? std::atoi(argv[4]) : 0);
        std::mt19937 random(1600);
        while (std::chrono::steady_clock::now() < end) {
            std::vector<Service> flapping;
            for (const Service& service : all) {
                if (random() % 5 == 0) {
                    flapping.push_back(service);
                }
            }
            responder.Send(flapping, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            responder.Send(all, Ttl);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        responder.Send(all, 0);
        std::cout << "done" << std::endl;
        return 0;
    }
    std::vector<Service> services;
    if (scenario == "unresolvable") {
        services = Unresolvable(count);
    } else if (scenario == "hostile") {
        services = Hostile(address);
    } else if (scenario == "twin" && argc == 5) {
        services = {{argv[3], argv[4], 1600, true, true, address}};
    } else {
        std::fprintf(stderr, "no scenario %s\n", scenario.c_str());
        return 2;
    }
    for (bool first = true;; first = false) {
        responder.Send(services, Ttl);
        if (first) {
            Announced();
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
}
