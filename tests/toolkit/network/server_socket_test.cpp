#include "toolkit/network/server_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QtTest>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/raw_peer.h"
#include "tests/support/report_capture.h"
#include "toolkit/network/socket_error.h"
#include "toolkit/network/system_sockets.h"

namespace {

constexpr int Wait = 20000;

// A listening component on a port of the system's choice, whose events are written to log.
struct Listening {
    Listening() {
        server.SetPort(0);
        server.Open();
        port = server.ListeningPort();
        server.OnClientConnect = [this](SocketId id) {
            last = id;
            log.push_back("connect");
        };
        server.OnClientRead = [this](SocketId, std::string_view bytes) {
            log.push_back("read " + std::string(bytes));
        };
        server.OnClientDisconnect = [this](SocketId id) {
            log.push_back(TCustomWinSocket::Find(id)->Connected() ? "disconnect open"
                                                                  : "disconnect closed");
        };
    }

    // The connection accepted last, while it exists.
    TCustomWinSocket* Last() const { return TCustomWinSocket::Find(last); }

    TServerSocket server;
    int port = 0;
    std::vector<std::string> log;
    SocketId last = 0;
};

// The name the system's reverse lookup gives a numeric address, empty when none.
std::string ReverseName(const char* numeric) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(numeric, nullptr, &hints, &found) != 0) {
        return {};
    }
    char name[NI_MAXHOST] = "";
    const int error =
        getnameinfo(found->ai_addr, found->ai_addrlen, name, sizeof name, nullptr, 0, NI_NAMEREQD);
    freeaddrinfo(found);
    return error == 0 ? name : "";
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    }
    return bytes;
}

}  // namespace

class ServerSocketTest : public QObject {
    Q_OBJECT

private slots:
    // OnClientConnect comes before the connection's first data, the peer that closed is still
    // open inside OnClientDisconnect, and its name, asked for there, comes later with
    // OnClientLookup, over IPv4 and IPv6 alike.
    void eventsOfAnAcceptedConnectionComeInOrder_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("IPv4 peer on the dual-stack listener") << "127.0.0.1"
                                                              << "localhost";
        QTest::newRow("IPv6 peer") << "::1" << QString::fromStdString(ReverseName("::1"));
    }
    void eventsOfAnAcceptedConnectionComeInOrder() {
        QFETCH(QString, address);
        QFETCH(QString, name);
        ReportCapture capture;
        Listening listening;
        auto greeting = std::make_shared<std::size_t>(0);
        auto logConnect = listening.server.OnClientConnect;
        listening.server.OnClientConnect = [&, greeting](SocketId id) {
            logConnect(id);
            *greeting = TCustomWinSocket::Find(id)->SendText("hi");
        };
        auto logDisconnect = listening.server.OnClientDisconnect;
        std::optional<QString> nameAtOnce;
        listening.server.OnClientDisconnect = [&](SocketId id) {
            logDisconnect(id);
            nameAtOnce = TCustomWinSocket::Find(id)->RemoteHost();
        };
        std::vector<std::pair<SocketId, QString>> names;
        listening.server.OnClientLookup = [&](SocketId id, const QString& found) {
            names.emplace_back(id, found);
        };

        RawPeer peer(address.toLatin1().constData(), listening.port);
        peer.Send("1234");  // waiting before the connection has even been accepted
        QTRY_COMPARE_WITH_TIMEOUT(listening.log.size(), std::size_t{2}, Wait);
        QCOMPARE(listening.log[0], std::string("connect"));
        QCOMPARE(listening.log[1], std::string("read 1234"));
        QCOMPARE(*greeting, std::size_t{2});
        QCOMPARE(peer.Read(2), std::string("hi"));

        peer.Close();
        QTRY_COMPARE_WITH_TIMEOUT(listening.log.size(), std::size_t{3}, Wait);
        QCOMPARE(listening.log[2], std::string("disconnect open"));
        QVERIFY(!nameAtOnce.has_value());  // the lookup has only begun
        QTRY_COMPARE_WITH_TIMEOUT(listening.server.ConnectionCount(), 0, Wait);
        QVERIFY(listening.Last() == nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(names.size(), std::size_t{1}, Wait);
        QCOMPARE(names[0], std::make_pair(listening.last, name));
        QVERIFY(capture.reports.empty());
    }

    // The read handler gets the bytes that are there: framing belongs to match play.
    void receivedBytesAreNotFramedIntoMessages_data() {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<bool>("readBetweenWrites");
        QTest::addColumn<QStringList>("reads");
        QTest::newRow("two writes that arrive together")
            << QStringList{"1234", "5678"} << false << QStringList{"12345678"};
        QTest::newRow("one message split over two writes")
            << QStringList{"12", "34"} << true << QStringList{"12", "34"};
    }
    void receivedBytesAreNotFramedIntoMessages() {
        QFETCH(QStringList, writes);
        QFETCH(bool, readBetweenWrites);
        QFETCH(QStringList, reads);
        Listening listening;
        RawPeer peer("127.0.0.1", listening.port);
        QTRY_COMPARE_WITH_TIMEOUT(listening.log.size(), std::size_t{1}, Wait);
        for (qsizetype i = 0; i < writes.size(); ++i) {
            peer.Send(writes[i].toStdString());
            if (readBetweenWrites) {
                QTRY_COMPARE_WITH_TIMEOUT(listening.log.size(), std::size_t(i + 2), Wait);
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(listening.log.size(), std::size_t(reads.size() + 1), Wait);
        for (qsizetype i = 0; i < reads.size(); ++i) {
            QCOMPARE(listening.log[i + 1], "read " + reads[i].toStdString());
        }
    }

    // A reset is not an orderly close: it is reported with its code, no disconnect event
    // fires, and the connection's object is freed all the same.
    void resetByThePeerIsReportedAndFreesTheConnection() {
        ReportCapture capture;
        Listening listening;
        RawPeer peer("127.0.0.1", listening.port);
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() != nullptr, Wait);

        peer.Reset();
        QTRY_COMPARE_WITH_TIMEOUT(capture.reports.size(), std::size_t{1}, Wait);
        QCOMPARE(capture.reports[0], std::string("Asynchronous socket error 104"));
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() == nullptr, Wait);
        QCOMPARE(listening.server.ConnectionCount(), 0);
        QCOMPARE(listening.log, std::vector<std::string>{"connect"});
    }

    // Bytes that arrived right before a reset reach the read handler before the reset is
    // reported.
    void bytesBeforeAResetReachTheHandlerFirst() {
        ReportCapture capture;
        Listening listening;
        listening.server.OnClientRead = [&](SocketId, std::string_view bytes) {
            listening.log.push_back("read " + std::string(bytes) + " with " +
                                    std::to_string(capture.reports.size()) + " reports");
        };
        RawPeer peer("127.0.0.1", listening.port);
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() != nullptr, Wait);

        peer.Send("0303");  // no event runs here: the reset follows before the host reads
        peer.Reset();
        QTRY_COMPARE_WITH_TIMEOUT(capture.reports.size(), std::size_t{1}, Wait);
        QCOMPARE(listening.log, (std::vector<std::string>{"connect", "read 0303 with 0 reports"}));
        QCOMPARE(capture.reports[0], std::string("Asynchronous socket error 104"));
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() == nullptr, Wait);
    }

    // A read handler that fails is reported and does not leave the connection deaf: what
    // arrives next reaches it.
    void handlerThatFailsLeavesTheConnectionListening() {
        ReportCapture capture;
        Listening listening;
        bool failNext = true;
        listening.server.OnClientRead = [&](SocketId, std::string_view bytes) {
            if (std::exchange(failNext, false)) {
                throw std::runtime_error("the handler failed");
            }
            listening.log.push_back("read " + std::string(bytes));
        };
        RawPeer peer("127.0.0.1", listening.port);
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() != nullptr, Wait);
        peer.Send("1234");
        QTRY_COMPARE_WITH_TIMEOUT(capture.reports.size(), std::size_t{1}, Wait);
        QCOMPARE(capture.reports[0], std::string("the handler failed"));
        peer.Send("5678");
        QTRY_COMPARE_WITH_TIMEOUT(listening.log.size(), std::size_t{2}, Wait);
        QCOMPARE(listening.log[1], std::string("read 5678"));
    }

    // A read handler that closes its own connection still holds a live object, closed, until
    // it returns; the object is freed after it.
    void connectionClosedInItsOwnReadHandlerIsFreedOnlyAfterIt() {
        ReportCapture capture;
        Listening listening;
        RawPeer peer("127.0.0.1", listening.port);
        bool openAfterClose = true;
        std::size_t sentAfterClose = 1;
        bool freedInTheHandler = true;
        listening.server.OnClientRead = [&](SocketId id, std::string_view bytes) {
            QPointer<TCustomWinSocket> self(TCustomWinSocket::Find(id));
            listening.log.push_back("read " + std::string(bytes));
            self->Close();
            QCoreApplication::sendPostedEvents();
            freedInTheHandler = self.isNull();
            if (!freedInTheHandler) {
                openAfterClose = self->Connected();
                sentAfterClose = self->SendText("0101");
            }
        };

        peer.Send("0909");
        QTRY_COMPARE_WITH_TIMEOUT(listening.log.size(), std::size_t{2}, Wait);
        QCOMPARE(listening.log[1], std::string("read 0909"));
        QVERIFY(!freedInTheHandler);
        QVERIFY(!openAfterClose);
        QCOMPARE(sentAfterClose, std::size_t{0});
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() == nullptr, Wait);
        QCOMPARE(listening.server.ConnectionCount(), 0);
        QCOMPARE(peer.Read(1), std::string());  // closed on this side
        QVERIFY(capture.reports.empty());
    }

    // A connection's failure goes to OnClientError, closed already, which says whether it is
    // reported; no disconnect event follows either way.
    void failureGoesToTheErrorHandlerWhichSaysWhetherItIsReported_data() {
        QTest::addColumn<bool>("reported");
        QTest::newRow("reported") << true;
        QTest::newRow("kept from the report") << false;
    }
    void failureGoesToTheErrorHandlerWhichSaysWhetherItIsReported() {
        QFETCH(bool, reported);
        ReportCapture capture;
        Listening listening;
        listening.server.OnClientError = [&](SocketId id) {
            listening.log.push_back(TCustomWinSocket::Find(id)->Connected() ? "failed open"
                                                                            : "failed closed");
            return reported;
        };
        RawPeer peer("127.0.0.1", listening.port);
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() != nullptr, Wait);
        peer.Reset();
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() == nullptr, Wait);
        QCOMPARE(listening.log, (std::vector<std::string>{"connect", "failed closed"}));
        QCOMPARE(capture.reports, reported
                                      ? std::vector<std::string>{"Asynchronous socket error 104"}
                                      : std::vector<std::string>{});
    }

    // A peer's name asked for as its connection fails, already closed, comes all the same once
    // the connection has been freed: the line of its end waits for it.
    void nameAskedForAsTheConnectionFailsComesOnceItIsFreed() {
        ReportCapture capture;
        Listening listening;
        std::optional<QString> nameAtOnce = QStringLiteral("unset");
        listening.server.OnClientError = [&](SocketId id) {
            nameAtOnce = TCustomWinSocket::Find(id)->RemoteHost();
            return false;
        };
        std::vector<std::string> names;
        listening.server.OnClientLookup = [&](SocketId id, const QString& name) {
            names.push_back((TCustomWinSocket::Find(id) == nullptr ? "freed, " : "alive, ") +
                            name.toStdString());
        };
        RawPeer peer("127.0.0.1", listening.port);
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() != nullptr, Wait);
        peer.Reset();
        QTRY_COMPARE_WITH_TIMEOUT(names.size(), std::size_t{1}, Wait);
        QVERIFY(!nameAtOnce.has_value());
        QCOMPARE(names, std::vector<std::string>{"freed, localhost"});
        QVERIFY(capture.reports.empty());
    }

    // Open fails with the system's text when another listener holds the port, and leaves
    // no descriptor behind.
    void portHeldByAnotherListenerIsRefusedAtBind() {
        Listening holder;
        TServerSocket second;
        second.SetPort(holder.port);
        const int descriptorsBefore = OpenSocketCount();
        std::string message;
        try {
            second.Open();
        } catch (const ESocketError& error) {
            message = error.what();
        }
        QCOMPARE(message,
                 std::string("Windows socket error: Address already in use (98), on API 'bind'"));
        QVERIFY(!second.Active());
        QCOMPARE(OpenSocketCount(), descriptorsBefore);
    }

    // A game's connection that this side closed first lingers in TIME_WAIT; a new game on
    // the same port right after must still be able to listen.
    void portOfAFinishedGameCanBeListenedOnAgain() {
        auto first = std::make_unique<Listening>();
        const int port = first->port;
        RawPeer peer("127.0.0.1", port);
        QTRY_VERIFY_WITH_TIMEOUT(first->Last() != nullptr, Wait);
        first.reset();                          // this side closes first
        QCOMPARE(peer.Read(1), std::string());  // the close has arrived
        peer.Close();

        TServerSocket next;
        next.SetPort(port);
        next.Open();
        QVERIFY(next.Active());
        QCOMPARE(next.ListeningPort(), port);
    }

    // What the system cannot take at once is queued, not dropped: a send far larger than
    // the socket buffers, followed by a short one, reaches a peer that reads only later,
    // whole and in order.
    void largeSendToASlowReaderArrivesWholeAndInOrder() {
        ReportCapture capture;
        Listening listening;
        RawPeer peer("127.0.0.1", listening.port);
        QTRY_VERIFY_WITH_TIMEOUT(listening.Last() != nullptr, Wait);

        const std::string payload = Pattern(32 * 1024 * 1024);
        QCOMPARE(listening.Last()->SendText(payload), payload.size());
        QCOMPARE(listening.Last()->SendText("tail"), std::size_t{4});
        const std::string received = peer.Read(payload.size() + 4);
        QCOMPARE(received.size(), payload.size() + 4);
        QVERIFY(received == payload + "tail");
        QVERIFY(capture.reports.empty());
    }

    // Accepting stops while only the reserve of descriptors is left, so that a peer holding
    // connections open never takes the descriptors the rest of the program needs; it goes on
    // once descriptors are free again.
    void acceptingStopsAtTheDescriptorReserve() {
        ReportCapture capture;
        Listening listening;
        rlimit original{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
        constexpr int Room = 8;
        // The peers' ends are descriptors of this process too.
        constexpr int Peers = 2 * Room;
        rlimit scarce = original;
        scarce.rlim_cur =
            static_cast<rlim_t>(OpenDescriptorCount() + Peers + DescriptorReserve + Room);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &scarce), 0);
        std::vector<RawPeer> peers;
        for (int i = 0; i < Peers; ++i) {
            peers.emplace_back("127.0.0.1", listening.port);
        }
        // Longer than the component's pause between tries to accept (200 ms): one that did not
        // stop at the reserve would have taken them all by then. A try tells nothing.
        QTest::qWait(300);
        const int acceptedWhileScarce = listening.server.ConnectionCount();
        const int freeWhileScarce = FreeDescriptors(DescriptorReserve);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &original), 0);

        qInfo("accepted %d of %d while %d descriptors were left", acceptedWhileScarce, Peers,
              freeWhileScarce);
        QVERIFY(acceptedWhileScarce < Peers);
        // The reserve, but for what the event loop may have opened meanwhile.
        QVERIFY(freeWhileScarce >= DescriptorReserve - 2);
        QTRY_COMPARE_WITH_TIMEOUT(listening.server.ConnectionCount(), Peers, Wait);
        QVERIFY(capture.reports.empty());
    }

    // Running out of descriptors stops accepting only for a while: the waiting connection
    // is taken once descriptors are free again.
    void acceptingResumesAfterDescriptorsRanOut() {
        ReportCapture capture;
        Listening listening;
        rlimit original{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
        RawPeer peer("127.0.0.1", listening.port);

        rlimit scarce = original;
        scarce.rlim_cur = static_cast<rlim_t>(OpenDescriptorCount() + 32);
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &scarce), 0);
        std::vector<int> filler;
        for (int copy = dup(0); copy >= 0; copy = dup(0)) {
            filler.push_back(copy);
        }
        // Two of the component's pauses between tries to accept, each of which fails and tells
        // nothing.
        QTest::qWait(500);
        const int acceptedWhileOut = listening.server.ConnectionCount();
        for (int copy : filler) {
            close(copy);
        }
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &original), 0);

        QCOMPARE(acceptedWhileOut, 0);
        QTRY_COMPARE_WITH_TIMEOUT(listening.server.ConnectionCount(), 1, Wait);
        QCOMPARE(listening.log, std::vector<std::string>{"connect"});
    }
};

QTEST_MAIN(ServerSocketTest)
#include "server_socket_test.moc"
