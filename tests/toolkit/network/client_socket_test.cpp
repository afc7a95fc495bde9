#include "toolkit/network/client_socket.h"

#include <netdb.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QtTest>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/event_loop_caught_up.h"
#include "tests/support/raw_peer.h"
#include "tests/support/report_capture.h"
#include "toolkit/network/server_socket.h"
#include "toolkit/network/socket_error.h"

namespace {

constexpr int Wait = 20000;

// A connecting component whose events are written to log.
struct Connecting {
    Connecting(const QString& host, int port) {
        client.SetHost(host);
        client.SetPort(port);
        client.OnConnect = [this](SocketId id) {
            log.push_back(TCustomWinSocket::Find(id)->Connected() ? "connect open"
                                                                  : "connect closed");
        };
        client.OnRead = [this](SocketId, std::string_view bytes) {
            log.push_back("read " + std::string(bytes));
        };
    }

    TClientSocket client;
    std::vector<std::string> log;
};

// The families that getaddrinfo gives for name, in its order.
std::vector<int> ResolvedFamilies(const char* name) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<int> families;
    if (getaddrinfo(name, "1", &hints, &found) == 0) {
        for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
            families.push_back(entry->ai_family);
        }
        freeaddrinfo(found);
    }
    return families;
}

}  // namespace

class ClientSocketTest : public QObject {
    Q_OBJECT

private slots:
    void emptyHostNameIsRefusedByOpenItself() {
        TClientSocket client;
        client.SetPort(UnusedPort("127.0.0.1"));
        std::string message;
        try {
            client.Open();
        } catch (const ESocketError& error) {
            message = error.what();
        }
        QCOMPARE(message, std::string("No address specified"));
    }

    // The lookup runs in the background and its failure arrives later with the resolver's
    // own text and code; the name is looked up exactly as given.
    void unresolvableNameIsReportedAsTheLookupsError_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("name under the reserved .invalid domain") << "no-such-host.invalid";
        QTest::newRow("name padded with spaces") << " localhost ";
    }
    void unresolvableNameIsReportedAsTheLookupsError() {
        QFETCH(QString, host);
        ReportCapture capture;
        Connecting connecting(host, UnusedPort("127.0.0.1"));
        connecting.client.Open();
        QVERIFY(capture.reports.empty());

        QTRY_COMPARE_WITH_TIMEOUT(capture.reports.size(), std::size_t{1}, Wait);
        const QString report = QString::fromStdString(capture.reports[0]);
        const QRegularExpressionMatch match =
            QRegularExpression(R"(^Windows socket error: (.+) \((-?\d+)\), on API 'ASync Lookup'$)")
                .match(report);
        QVERIFY2(match.hasMatch(), qPrintable(report));
        const int code = match.captured(2).toInt();
        if (code != EAI_SYSTEM) {
            QCOMPARE(match.captured(1), QString::fromUtf8(gai_strerror(code)));
        }
        QVERIFY(connecting.log.empty());
    }

    // Nobody listening: the refusal comes later, never from inside Open, with its code.
    void refusedConnectionIsReportedAsynchronously_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("IPv4") << "127.0.0.1";
        QTest::newRow("IPv6") << "::1";
    }
    void refusedConnectionIsReportedAsynchronously() {
        QFETCH(QString, address);
        ReportCapture capture;
        Connecting connecting(address, UnusedPort(address.toLatin1().constData()));
        connecting.client.Open();
        QVERIFY(capture.reports.empty());

        QTRY_COMPARE_WITH_TIMEOUT(capture.reports.size(), std::size_t{1}, Wait);
        QCOMPARE(capture.reports[0], std::string("Asynchronous socket error 111"));
        QVERIFY(connecting.log.empty());
        QVERIFY(!connecting.client.Socket().Connected());
    }

    // A host found announced on the network is joined on the port it announced, whatever port
    // is set; the host set again with none is joined on the port set.
    void announcedPortWinsOverThePortSet_data() {
        QTest::addColumn<bool>("setAgainByHand");
        QTest::newRow("announced") << false;
        QTest::newRow("set again by hand") << true;
    }
    void announcedPortWinsOverThePortSet() {
        QFETCH(bool, setAgainByHand);
        ReportCapture capture;
        RawListener listener("127.0.0.1");
        Connecting connecting("127.0.0.1", UnusedPort("127.0.0.1"));
        connecting.client.SetHost("127.0.0.1", listener.Port());
        if (setAgainByHand) {
            connecting.client.SetHost("127.0.0.1");
        }
        connecting.client.Open();
        if (setAgainByHand) {
            QTRY_COMPARE_WITH_TIMEOUT(capture.reports.size(), std::size_t{1}, Wait);
            QCOMPARE(capture.reports[0], std::string("Asynchronous socket error 111"));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(connecting.log, std::vector<std::string>{"connect open"},
                                      Wait);
            QVERIFY(capture.reports.empty());
        }
    }

    // When the name gives several addresses, one that refuses does not end the attempt.
    void nextAddressIsTriedWhenOneRefuses() {
        const std::vector<int> families = ResolvedFamilies("localhost");
        if (families.size() < 2 || families.front() == families.back()) {
            QSKIP("localhost resolves to a single address family on this machine");
        }
        ReportCapture capture;
        RawListener listener(families.back() == AF_INET6 ? "::1" : "127.0.0.1");
        Connecting connecting("localhost", listener.Port());
        connecting.client.Open();
        QTRY_COMPARE_WITH_TIMEOUT(connecting.log, std::vector<std::string>{"connect open"}, Wait);
        QVERIFY(capture.reports.empty());
    }

    // OnConnect with the connection open, reads as they come, sends that arrive, and a close
    // by the host that only ends the connection, reporting nothing.
    void eventsOfTheClientsConnection_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("IPv4") << "127.0.0.1";
        QTest::newRow("IPv6") << "::1";
    }
    void eventsOfTheClientsConnection() {
        QFETCH(QString, address);
        ReportCapture capture;
        RawListener listener(address.toLatin1().constData());
        Connecting connecting(address, listener.Port());
        TCustomWinSocket& socket = connecting.client.Socket();
        QCOMPARE(socket.SendText("0101"), std::size_t{0});  // not open yet

        connecting.client.Open();
        QVERIFY(!socket.Connected());
        QTRY_COMPARE_WITH_TIMEOUT(connecting.log, std::vector<std::string>{"connect open"}, Wait);
        QVERIFY(socket.Connected());
        RawPeer host = listener.Accept();
        host.Send("ERROR");
        QTRY_COMPARE_WITH_TIMEOUT(connecting.log.size(), std::size_t{2}, Wait);
        QCOMPARE(connecting.log[1], std::string("read ERROR"));
        QCOMPARE(socket.SendText("0101"), std::size_t{4});
        QCOMPARE(host.Read(4), std::string("0101"));

        host.Close();
        QTRY_VERIFY_WITH_TIMEOUT(!socket.Connected(), Wait);
        QCOMPARE(socket.SendText("0202"), std::size_t{0});
        QCOMPARE(connecting.log.size(), std::size_t{2});
        QVERIFY(capture.reports.empty());
    }

    void resetOfTheClientsConnectionIsReported() {
        ReportCapture capture;
        RawListener listener("127.0.0.1");
        Connecting connecting("127.0.0.1", listener.Port());
        connecting.client.Open();
        QTRY_COMPARE_WITH_TIMEOUT(connecting.log.size(), std::size_t{1}, Wait);
        RawPeer host = listener.Accept();

        host.Reset();
        QTRY_COMPARE_WITH_TIMEOUT(capture.reports.size(), std::size_t{1}, Wait);
        QCOMPARE(capture.reports[0], std::string("Asynchronous socket error 104"));
        QVERIFY(!connecting.client.Socket().Connected());
        QCOMPARE(connecting.log.size(), std::size_t{1});
    }

    // A send to a peer that is gone throws with the system's text and closes the connection.
    void sendToAPeerThatIsGoneThrowsAndCloses() {
        ReportCapture capture;
        RawListener listener("127.0.0.1");
        Connecting connecting("127.0.0.1", listener.Port());
        connecting.client.Open();
        QTRY_COMPARE_WITH_TIMEOUT(connecting.log.size(), std::size_t{1}, Wait);
        TCustomWinSocket& socket = connecting.client.Socket();
        listener.Accept().Reset();

        // No events run here, so the reset reaches the component only through the send.
        std::optional<std::string> message;
        for (int attempt = 0; attempt < 5000 && !message; ++attempt) {
            try {
                socket.SendText("0101");
                usleep(1000);
            } catch (const ESocketError& error) {
                message = error.what();
            }
        }
        QVERIFY(message.has_value());
        QVERIFY2(*message == SystemSocketError(ECONNRESET, "send").what() ||
                     *message == SystemSocketError(EPIPE, "send").what(),
                 message->c_str());
        QVERIFY(!socket.Connected());
        QVERIFY(EventLoopCaughtUp());
        QVERIFY(capture.reports.empty());
    }

    // A component freed while its lookup still runs leaves nothing behind: no connection is
    // made and no event reaches anyone.
    void componentDestroyedDuringTheLookupDeliversNothing() {
        ReportCapture capture;
        RawListener listener("127.0.0.1");
        bool connected = false;
        auto client = std::make_unique<TClientSocket>();
        client->SetHost("127.0.0.1");
        client->SetPort(listener.Port());
        client->OnConnect = [&connected](SocketId) { connected = true; };
        client->Open();
        client.reset();

        // A second component's lookup, asked for after it on the same background threads,
        // connects: the first lookup is over by then.
        Connecting later("127.0.0.1", listener.Port());
        later.client.Open();
        QTRY_COMPARE_WITH_TIMEOUT(later.log.size(), std::size_t{1}, Wait);
        QVERIFY(!connected);
        const RawPeer second = listener.Accept();
        QVERIFY(!listener.HasPending());
        QVERIFY(capture.reports.empty());
    }

    // A thousand games' connections, each closed by its guest, leave the descriptor count
    // where it was.
    void descriptorsDoNotLeakOverManyConnectCloseCycles() {
        ReportCapture capture;
        TServerSocket server;
        server.SetPort(0);
        server.Open();
        int disconnects = 0;
        server.OnClientDisconnect = [&disconnects](SocketId) { ++disconnects; };
        const auto cycle = [&](int count) {
            std::vector<std::unique_ptr<Connecting>> guests;
            for (int i = 0; i < count; ++i) {
                guests.push_back(std::make_unique<Connecting>("127.0.0.1", server.ListeningPort()));
                guests.back()->client.Open();
            }
            for (const auto& guest : guests) {
                if (!QTest::qWaitFor([&] { return !guest->log.empty(); }, Wait)) {
                    return false;
                }
            }
            guests.clear();
            return QTest::qWaitFor([&] { return server.ConnectionCount() == 0; }, Wait);
        };
        QVERIFY(cycle(1));  // the first lookup loads what the resolver keeps
        const int descriptorsBefore = OpenSocketCount();
        disconnects = 0;

        for (int batch = 0; batch < 40; ++batch) {
            QVERIFY(cycle(25));
        }
        QCOMPARE(disconnects, 1000);
        QCOMPARE(OpenSocketCount(), descriptorsBefore);
        QVERIFY(capture.reports.empty());
    }

    // Destroying the components closes every descriptor they hold, connections included.
    void destroyingTheComponentsClosesAllTheirDescriptors() {
        const int descriptorsBefore = OpenSocketCount();
        {
            TServerSocket server;
            server.SetPort(0);
            server.Open();
            Connecting connecting("127.0.0.1", server.ListeningPort());
            connecting.client.Open();
            QTRY_COMPARE_WITH_TIMEOUT(server.ConnectionCount(), 1, Wait);
            QTRY_VERIFY_WITH_TIMEOUT(connecting.client.Socket().Connected(), Wait);
            QVERIFY(OpenSocketCount() >= descriptorsBefore + 3);
        }
        QCOMPARE(OpenSocketCount(), descriptorsBefore);
    }
};

QTEST_MAIN(ClientSocketTest)
#include "client_socket_test.moc"
