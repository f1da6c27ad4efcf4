/*
 * Drives a StreamServer through real TCP connections on the loopback interface and checks what a
 * radio player would notice: headers, pacing, looping, the joining point, and how listeners are
 * counted, refused and dropped. Each test builds its own server and adds mounts made of content,
 * type, bytes per second and, optionally, a flag to start at the file's beginning. Tests poll or
 * wait with the event loop running, because the clients receive nothing while it stands still.
 * Client gathers the raw reply, and pattern supplies content whose position can be recognised.
 */
#include "stream_server.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace {
// A raw client that sends one request and collects everything the server writes.
struct Client {
    // The readyRead handler keeps a pointer to this Client, so the object must stay where it is
    // once get() has run.
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    QByteArray received;
    QElapsedTimer sinceHeader;

    void get(quint16 port, const QByteArray& target, const QByteArray& method = "GET") {
        QObject::connect(socket.get(), &QTcpSocket::readyRead, socket.get(), [this] {
            received += socket->readAll();
            // Starts once, at the read that completes the header; later reads leave the clock
            // running, and isValid() stays false until then.
            if (!sinceHeader.isValid() && received.contains("\r\n\r\n"))
                sinceHeader.start();
        });
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        // Written before the connection stands: QTcpSocket buffers the request and sends it once
        // connected, so get() returns at once and the caller polls `received`.
        socket->write(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    // Empty until the blank line has come, as left(-1) gives nothing.
    QByteArray head() const { return received.left(received.indexOf("\r\n\r\n")); }
    // Call it for content only after the blank line has come: until then indexOf gives -1 and the
    // result is header bytes from offset 3.
    QByteArray body() const { return received.mid(received.indexOf("\r\n\r\n") + 4); }
};

QByteArray pattern(int size) {
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char('a' + i % 26));
    return data;
}
} // namespace

class TestStreamServer : public QObject {
    Q_OBJECT
private slots:
    void answersLikeARadioServer_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("mp3") << QByteArray("/live.mp3") << QByteArray("200")
                             << QByteArray("audio/mpeg");
        QTest::newRow("ogg") << QByteArray("/live.ogg") << QByteArray("200")
                             << QByteArray("audio/ogg");
        QTest::newRow("query ignored")
            << QByteArray("/live.mp3?t=1") << QByteArray("200") << QByteArray("audio/mpeg");
        QTest::newRow("unknown path")
            << QByteArray("/nothing.mp3") << QByteArray("404") << QByteArray("text/plain");
    }
    void answersLikeARadioServer() {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, contentType);
        StreamServer server;
        server.addMount("/live.mp3", {pattern(1000), "audio/mpeg", 4000});
        server.addMount("/live.ogg", {pattern(1000), "audio/ogg", 4000});
        QVERIFY(server.listen());
        Client client;
        client.get(server.port(), target);
        QTRY_VERIFY(client.received.contains("\r\n\r\n"));
        // Splitting at '\n' leaves a '\r' at the end of the status line, so only its start is
        // compared.
        const QList<QByteArray> lines = client.head().split('\n');
        QVERIFY2(lines[0].startsWith("HTTP/1.0 " + status), lines[0].constData());
        QVERIFY(client.head().toLower().contains("content-type: " + contentType));
        // A live stream has no length.
        QCOMPARE(status == "200", !client.head().toLower().contains("content-length"));
        // A 404 must not count as a connection.
        QCOMPARE(server.connectionCount(), status == "200" ? 1 : 0);
    }

    void burstThenPacedAtTheBitRateAndLooped() {
        StreamServer server;
        const QByteArray data = pattern(300); // shorter than the burst: the loop shows at once
        server.addMount("/s", {data, "audio/mpeg", 2000});
        server.setBurstBytes(1000);
        QVERIFY(server.listen());
        Client client;
        client.get(server.port(), "/s");
        // The burst comes first, at once; the paced bytes follow (a busy machine may already
        // have delivered some of them by the time we look).
        QTRY_VERIFY(client.body().size() >= 1000);
        QVERIFY(client.sinceHeader.isValid());

        QTest::qWait(1200); // the time the paced bytes are measured over
        // Taken from the header's arrival, not from the wait. For 1200 ms the ceiling below is
        // 1000 + 2000 * 1700 / 1000 = 4400 bytes and the floor is 1000 + 1200 = 2200.
        const qint64 elapsed = client.sinceHeader.elapsed();
        const qint64 got = client.body().size();
        // Paced: never ahead of burst + rate x time, and clearly flowing.
        QVERIFY2(got <= 1000 + 2000 * (elapsed + 500) / 1000, qPrintable(QString::number(got)));
        QVERIFY2(got >= 1000 + 2000 * 600 / 1000, qPrintable(QString::number(got)));

        // Looped byte for byte, from wherever the live position was.
        const QByteArray body = client.body();
        const qsizetype start = data.indexOf(body.left(26));
        QVERIFY(start >= 0);
        // 300 is 11 * 26 + 14, so the data ends in 'n' and starts again with 'a'; the modulo has
        // to reproduce that jump in the alphabet.
        for (qsizetype i = 0; i < body.size(); ++i)
            QCOMPARE(body[i], data[(start + i) % data.size()]);
    }

    void newListenerJoinsAtTheLivePosition_data() {
        QTest::addColumn<bool>("fromStart");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        // At 1000 B/s the wait puts the live position near 1000. The range leaves room for a
        // loaded machine, yet excludes 0, which the other row demands.
        QTest::newRow("live") << false << 500 << 2000;
        QTest::newRow("from the file's start") << true << 0 << 0;
    }
    void newListenerJoinsAtTheLivePosition() {
        QFETCH(bool, fromStart);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        StreamServer server;
        // 2600 bytes in which every 8-byte run is unique, at 1000 B/s: after ~1 s the live
        // position has moved ~1000 bytes.
        QByteArray data;
        for (int i = 0; i < 650; ++i)
            data.append(QByteArray::number(i).rightJustified(4, '0'));
        server.addMount("/s", {data, "audio/ogg", 1000, fromStart});
        server.setBurstBytes(8);
        QVERIFY(server.listen());
        QTest::qWait(1000); // the live position moves on meanwhile
        Client client;
        client.get(server.port(), "/s");
        QTRY_VERIFY(client.body().size() >= 8);
        const QByteArray head = client.body().left(8);
        // The offset in the file that the listener was given first: "02500251", for example,
        // stands at 250 * 4 = 1000.
        const qsizetype at = data.indexOf(head);
        QVERIFY2(at >= earliest && at <= latest, qPrintable(QString::number(at)));
    }

    void countsDropsAndRefusesListeners() {
        StreamServer server;
        server.addMount("/s", {pattern(500), "audio/mpeg", 1000});
        QVERIFY(server.listen());
        QSignalSpy connected(&server, &StreamServer::listenerConnected);
        Client a;
        Client b;
        a.get(server.port(), "/s");
        b.get(server.port(), "/s");
        QTRY_COMPARE(server.listenerCount(), 2);
        QCOMPARE(server.connectionCount(), 2);
        QCOMPARE(server.connectionCount("/s"), 2);
        QCOMPARE(connected.size(), 2);

        server.dropListeners();
        QCOMPARE(server.listenerCount(), 0);
        // The server's own count is 0 at once, but the clients learn of the close only through
        // their event loop, hence the polling.
        QTRY_COMPARE(a.socket->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(b.socket->state(), QAbstractSocket::UnconnectedState);

        QVERIFY(server.setRefusing(true));
        QTcpSocket refused;
        QSignalSpy errors(&refused, &QTcpSocket::errorOccurred);
        // A refused connection is the system's answer for a port nobody listens on, so accepting
        // and then closing would not pass here.
        refused.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QTRY_VERIFY(!errors.isEmpty());
        QCOMPARE(errors.first().first().value<QAbstractSocket::SocketError>(),
                 QAbstractSocket::ConnectionRefusedError);

        QVERIFY(server.setRefusing(false));
        Client again;
        again.get(server.port(), "/s");
        QTRY_COMPARE(server.listenerCount(), 1);
        // This count is cumulative: the two dropped listeners and the new one make 3, and the
        // refused attempt adds nothing.
        QCOMPARE(server.connectionCount(), 3);
    }

    void listenerThatStopsReadingIsDropped() {
        StreamServer server;
        // At 20 MB/s the 64 KiB limit below is about 3 ms of stream, so the queue overruns it soon
        // after the kernel's socket buffers are full.
        server.addMount("/s", {pattern(4096), "audio/mpeg", 20'000'000});
        server.setQueueLimit(64 * 1024);
        QVERIFY(server.listen());
        QSignalSpy left(&server, &StreamServer::listenerLeft);
        // A plain socket, because Client's handler would read everything and never stall.
        QTcpSocket stalled;
        stalled.setReadBufferSize(1); // takes almost nothing out of the kernel's buffer
        stalled.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        stalled.write("GET /s HTTP/1.0\r\n\r\n");
        QTRY_COMPARE(server.connectionCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(left.size(), 1, 20000);
        QCOMPARE(server.listenerCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStreamServer)
#include "test_stream_server.moc"
