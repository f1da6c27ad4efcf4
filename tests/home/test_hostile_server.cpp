// HomeApi against servers that try to harm the player, for real on loopback: every hostile
// answer ends with a TransportError well before the transfer time-out, and the memory of the
// process stays bounded. Redirects are followed as far as the policy allows, and no further.
#include "common/errors.h"
#include "home/home_api.h"
#include "support/endless_http_server.h"
#include "support/http_test_server.h"
#include "support/task_runner.h"
#include "support/tls_proxy.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTest>
#include <array>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Long enough that a request ended by it can't pass for one the client ended itself.
constexpr auto kTransferTimeout = 20s;
constexpr int kWaitMs = 15000;

enum class Operation { AppConfig, Program, DayTimeline, Meta };
enum class Server { Scripted, ScriptedOverTls, EndlessChunked, EndlessDeclared };

std::exception_ptr failureOf(HomeApi& api, Operation operation, const QString& path) {
    switch (operation) {
    case Operation::AppConfig:
        return runTask(api.fetchAppConfig(), kWaitMs).failure;
    case Operation::Program:
        return runTask(api.fetchProgram(path), kWaitMs).failure;
    case Operation::DayTimeline:
        return runTask(api.fetchDayTimeline(path), kWaitMs).failure;
    case Operation::Meta:
        return runTask(api.fetchMeta(path), kWaitMs).failure;
    }
    return {};
}

// The detail of a TransportError, or a text that says what else came.
QString transportDetail(std::exception_ptr failure) {
    if (!failure)
        return QStringLiteral("(no failure)");
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError& e) {
        return e.detail();
    } catch (const std::exception& e) {
        return QStringLiteral("(not a TransportError: %1)").arg(QString::fromUtf8(e.what()));
    }
}

quint32 crc32(const QByteArray& data) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray littleEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A gzip file of `size` blanks (JSON white space): a few kilobytes that inflate to megabytes.
// (Qt itself gives up on a body that inflates past about 10 MiB at such a ratio; the caps must
// stop the ones below that.)
QByteArray gzipOfBlanks(qsizetype size) {
    const QByteArray plain(size, ' ');
    // qCompress: a 4-byte length, then a zlib stream (2-byte header, deflate data, 4-byte sum).
    const QByteArray zlib = qCompress(plain, 9);
    const QByteArray deflate = zlib.mid(6, zlib.size() - 6 - 4);
    const QByteArray header("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
    return header + deflate + littleEndian(crc32(plain)) + littleEndian(quint32(size));
}

QByteArray manyKeys(int count) {
    QByteArray json = "{";
    for (int i = 0; i < count; ++i)
        json += "\"k" + QByteArray::number(i) + "\":0,";
    return json + R"("meta": "x"})";
}

// The most memory the process has held, in KiB (-1 where the system doesn't say).
qint64 peakMemoryKiB() {
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
#else
    return -1;
#endif
}

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Server)

class TestHostileServer : public QObject {
    Q_OBJECT

    QNetworkAccessManager network_;
    HttpTestServer server_;
    std::unique_ptr<TlsProxy> tls_;
    qint64 peakBefore_ = -1;

private slots:
    void initTestCase() {
        QVERIFY(TlsProxy::trustTestCertificate());
        QVERIFY(server_.listen());
        tls_ = std::make_unique<TlsProxy>(server_.port());
        QVERIFY(tls_->listen());

        server_.setAnswer("/keys.json", HttpAnswer::json(manyKeys(100'000)));
        server_.setAnswer("/deep.json",
                          HttpAnswer::json(QByteArray(100'000, '[') + QByteArray(100'000, ']')));
        HttpAnswer bomb = HttpAnswer::json(gzipOfBlanks(8 * 1024 * 1024));
        bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        server_.setAnswer("/bomb.json", bomb);
        const auto redirect = [](const QByteArray& location) {
            HttpAnswer a = HttpAnswer::make(302, "text/html", "moved");
            a.headers.append(qMakePair(QByteArray("Location"), location));
            return a;
        };
        server_.setAnswer("/to-http.json", redirect(server_.baseUrl().toUtf8() + "/meta.json"));
        server_.setAnswer("/to-file.json", redirect("file:///etc/passwd"));
        server_.setAnswer("/loop.json", redirect("/loop.json"));
        server_.setAnswer("/meta.json", HttpAnswer::json(R"({"meta": "on air"})"));
        // A chain of redirects: /hop/N leads to /hop/N-1, /hop/0 to the title.
        for (int hop = 1; hop <= 6; ++hop)
            server_.setAnswer("/hop/" + QByteArray::number(hop),
                              redirect("/hop/" + QByteArray::number(hop - 1)));
        server_.setAnswer("/hop/0", redirect("/meta.json"));
        peakBefore_ = peakMemoryKiB();
    }

    void hostileAnswersEndWithATransportFailure_data() {
        QTest::addColumn<Server>("server");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("detail"); // what the failure says
        QTest::newRow("a declared length of 10 GiB")
            << Server::EndlessDeclared << Operation::AppConfig << QString() << "too large";
        QTest::newRow("an endless chunked body")
            << Server::EndlessChunked << Operation::DayTimeline << "/day.txt"
            << "too large";
        QTest::newRow("100,000 keys") << Server::Scripted << Operation::Meta << "/keys.json"
                                      << "too large";
        QTest::newRow("nesting 100,000 deep")
            << Server::Scripted << Operation::Program << "/deep.json"
            << "nests deeper";
        QTest::newRow("a gzip bomb") << Server::Scripted << Operation::Meta << "/bomb.json"
                                     << "too large";
        QTest::newRow("a redirect from https to http")
            << Server::ScriptedOverTls << Operation::Meta << "/to-http.json"
            << "InsecureRedirectError";
        QTest::newRow("a redirect to file:")
            << Server::Scripted << Operation::Meta << "/to-file.json"
            << "ProtocolUnknownError";
        QTest::newRow("a redirect loop") << Server::Scripted << Operation::Meta << "/loop.json"
                                         << "TooManyRedirectsError";
    }

    void hostileAnswersEndWithATransportFailure() {
        QFETCH(Server, server);
        QFETCH(Operation, operation);
        QFETCH(QString, path);
        QFETCH(QString, detail);
        std::unique_ptr<EndlessHttpServer> endless;
        QString base = server_.baseUrl();
        if (server == Server::ScriptedOverTls) {
            base = tls_->baseUrl();
        } else if (server == Server::EndlessChunked || server == Server::EndlessDeclared) {
            endless = std::make_unique<EndlessHttpServer>(
                server == Server::EndlessChunked ? EndlessHttpServer::Framing::Chunked
                                                 : EndlessHttpServer::Framing::DeclaredHuge);
            QVERIFY(endless->listen());
            base = endless->baseUrl();
        }
        HomeApi api(network_, base, kTransferTimeout);
        const QString said = transportDetail(failureOf(api, operation, path));
        QVERIFY2(said.contains(detail), qPrintable(said));
        if (endless) {
            // The client hung up and stopped taking the body long before a few megabytes.
            QTRY_COMPARE(endless->openConnections(), 0);
            QVERIFY2(endless->bytesWritten() < 64 * 1024 * 1024,
                     qPrintable(QString::number(endless->bytesWritten())));
        }
    }

    void redirectsAreFollowedWithinThePolicy_data() {
        QTest::addColumn<bool>("overTls");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("followed");
        QTest::newRow("https to https") << true << "/hop/0" << true;
        QTest::newRow("five hops") << false << "/hop/4" << true;
        QTest::newRow("six hops") << false << "/hop/5" << false;
    }

    void redirectsAreFollowedWithinThePolicy() {
        QFETCH(bool, overTls);
        QFETCH(QString, path);
        QFETCH(bool, followed);
        HomeApi api(network_, overTls ? tls_->baseUrl() : server_.baseUrl(), kTransferTimeout);
        const auto out = runTask(api.fetchMeta(path), kWaitMs);
        QVERIFY(out.done);
        if (followed) {
            QVERIFY2(!out.failure, qPrintable(transportDetail(out.failure)));
            QCOMPARE(out.value->name(), std::optional<QString>(QStringLiteral("on air")));
        } else {
            QVERIFY2(transportDetail(out.failure).contains(QLatin1String("Redirect")),
                     qPrintable(transportDetail(out.failure)));
        }
    }

    // Runs last (slots run in order): what all the answers above made the process hold at most.
    void memoryStayedBounded() {
        const qint64 peakAfter = peakMemoryKiB();
        if (peakBefore_ < 0 || peakAfter < 0)
            QSKIP("the system does not say how much memory the process held");
        QVERIFY2(
            peakAfter - peakBefore_ < 128 * 1024,
            qPrintable(QStringLiteral("the peak grew by %1 KiB").arg(peakAfter - peakBefore_)));
    }
};

QTEST_GUILESS_MAIN(TestHostileServer)
#include "test_hostile_server.moc"
