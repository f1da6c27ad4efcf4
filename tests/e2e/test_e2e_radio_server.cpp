// The player against the server software that radio stations run: a real icecast2 server fed
// by an ffmpeg source, its mount named as the high- and low-quality stream in the demo
// station's configuration. Proves the player speaks to such a server, not only to our station.
#include "support/e2e_session.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QUuid>
#include <nlohmann/json.hpp>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

constexpr int kStartMs = 60000;

// Returns a TCP port that was free a moment ago, or 0 if listening fails. Listening on port 0 lets
// the system choose the number, and the local QTcpServer closes on return, which releases the port
// for icecast2 to bind.
quint16 freePort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// A private icecast2 server with one mount fed by ffmpeg (a quiet tone, MP3 at 128 kbit/s).
class RadioServer {
public:
    // Stops the source before the server it feeds. Each process gets 5 s to end after terminate()
    // and is killed only if it is still running then; one that was never started is passed over,
    // so this also works after start() gave up halfway.
    ~RadioServer() {
        for (QProcess* p : {&source_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(2000);
                }
            }
        }
    }

    // Brings the server up in a fixed order: write the configuration, start icecast2, wait until
    // its status page answers, then start ffmpeg and wait for the mount. False means one of these
    // steps failed, and output() then holds what the processes printed.
    bool start() {
        port_ = freePort();
        // A new password for each run, shared by the configuration and ffmpeg's address. A UUID
        // without braces has only hex digits and hyphens, so it needs no escaping in either the
        // XML or the URL.
        const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString logs = dir_.filePath(QStringLiteral("log"));
        QDir().mkpath(logs);
        // Run as root (CI), the server insists on dropping to an unprivileged user, who must be
        // able to write its logs.
#if defined(Q_OS_UNIX)
        const bool root = ::geteuid() == 0;
#else
        const bool root = false; // no root account to drop from
#endif
        if (root)
            QFile::setPermissions(logs, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther);
        // Both %1 places take the same password. The last arg() call fills %3 and %4 in one pass,
        // so a percent sign in the log path cannot be taken for a placeholder. Without root, %4
        // becomes empty and the server keeps the current user.
        const QString config =
            QStringLiteral(
                "<icecast><location>test</location><admin>test@localhost</admin>"
                "<limits><clients>10</clients><sources>2</sources></limits>"
                "<authentication><source-password>%1</source-password>"
                "<admin-user>admin</admin-user><admin-password>%1</admin-password>"
                "</authentication><hostname>127.0.0.1</hostname>"
                "<listen-socket><port>%2</port><bind-address>127.0.0.1</bind-address>"
                "</listen-socket><fileserve>1</fileserve>"
                "<paths><basedir>/usr/share/icecast2</basedir><logdir>%3</logdir>"
                "<webroot>/usr/share/icecast2/web</webroot>"
                "<adminroot>/usr/share/icecast2/admin</adminroot></paths>"
                "<logging><errorlog>error.log</errorlog><accesslog>access.log</accesslog>"
                "<loglevel>3</loglevel></logging>"
                "<security><chroot>0</chroot>%4</security></icecast>")
                .arg(password)
                .arg(port_)
                .arg(logs, root ? QStringLiteral("<changeowner><user>nobody</user><group>nogroup"
                                                 "</group></changeowner>")
                                : QString());
        const QString file = dir_.filePath(QStringLiteral("icecast.xml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(config.toUtf8()) < 0)
            return false;
        // Closing flushes the buffered text to disk, so that icecast2 reads a complete file.
        out.close();
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOther);
        // QTemporaryDir creates its directory for the owner alone. Without the execute bit for
        // others, the user the server drops to could not pass through it to the log directory,
        // whatever that directory's own permissions.
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther);
        // Merged channels put error output into what readAll() returns, so output() shows it too.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(QStringLiteral("icecast2"), {QStringLiteral("-c"), file});
        if (!server_.waitForStarted(5000))
            return false;
        // A started process is not yet a listening one. The source has to find the port open when
        // it connects, so wait for a status page that parses.
        if (!eventually([this] { return !status().is_discarded(); }, 15000))
            return false;

        source_.setProcessChannelMode(QProcess::MergedChannels);
        // The -re option makes ffmpeg read the generated tone at its natural speed; otherwise it
        // would encode as fast as the machine allows. The sine source has no duration set, so it
        // runs until the destructor stops it.
        source_.start(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"),
             QStringLiteral("-loglevel"),
             QStringLiteral("error"),
             QStringLiteral("-re"),
             QStringLiteral("-f"),
             QStringLiteral("lavfi"),
             QStringLiteral("-i"),
             QStringLiteral("sine=frequency=330:sample_rate=44100"),
             QStringLiteral("-af"),
             QStringLiteral("volume=0.3"),
             QStringLiteral("-ac"),
             QStringLiteral("2"),
             QStringLiteral("-c:a"),
             QStringLiteral("libmp3lame"),
             QStringLiteral("-b:a"),
             QStringLiteral("128k"),
             QStringLiteral("-content_type"),
             QStringLiteral("audio/mpeg"),
             QStringLiteral("-f"),
             QStringLiteral("mp3"),
             QStringLiteral("icecast://source:%1@127.0.0.1:%2/live.mp3").arg(password).arg(port_)});
        if (!source_.waitForStarted(5000))
            return false;
        // Zero listeners is enough here: any value but -1 means that the mount is listed.
        return eventually([this] { return listeners() >= 0; }, 15000);
    }

    QString mountUrl() const {
        return QStringLiteral("http://127.0.0.1:%1/live.mp3").arg(port_);
    }
    // Reading drains the buffers, so a second call returns only what was printed since the first.
    QString output() {
        return QString::fromUtf8(server_.readAll()) + QString::fromUtf8(source_.readAll());
    }

    // The server's own status page.
    nlohmann::json status() {
        QNetworkAccessManager network;
        const HttpResult r =
            httpGet(network, QStringLiteral("http://127.0.0.1:%1/status-json.xsl").arg(port_));
        if (r.status != 200)
            return nlohmann::json::value_t::discarded;
        // With exceptions turned off, malformed JSON yields a discarded value, the same result as
        // a failed request, and callers need only one check.
        return nlohmann::json::parse(r.body.constData(), r.body.constData() + r.body.size(),
                                     nullptr, false);
    }

    // Listeners of the mount; -1 while the mount has no source.
    int listeners() {
        const nlohmann::json doc = status();
        if (doc.is_discarded() || !doc.contains("icestats"))
            return -1;
        const nlohmann::json& stats = doc["icestats"];
        if (!stats.contains("source"))
            return -1;
        // One source is an object, several an array.
        const nlohmann::json sources =
            stats["source"].is_array() ? stats["source"] : nlohmann::json::array({stats["source"]});
        for (const auto& source : sources) {
            const std::string url = source.value("listenurl", "");
            if (url.size() >= 9 && url.compare(url.size() - 9, 9, "/live.mp3") == 0)
                return source.value("listeners", 0);
        }
        return -1;
    }

private:
    // Declared first and so destroyed last, after both processes that use the files in it.
    QTemporaryDir dir_;
    QProcess server_;
    QProcess source_;
    quint16 port_ = 0;
};

} // namespace

class TestE2eRadioServer : public QObject {
    Q_OBJECT

private slots:
    void playsAnIcecastMount() {
        // A missing tool fails the test under its own name instead of skipping it.
        for (const char* tool : {"icecast2", "ffmpeg"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
        RadioServer radio;
        QVERIFY2(radio.start(), qPrintable(radio.output()));
        // The baseline: with nobody connected before the player starts, the single listener
        // counted later is the player.
        QCOMPARE(radio.listeners(), 0);

        // Declared after the radio, so the session is torn down first, while the server is still
        // up.
        E2eSession session;
        // Both qualities lead to the same mount, so the test does not depend on which one the
        // player picks.
        QVERIFY2(session.startStation({QStringLiteral("--stream-url-hi"), radio.mountUrl(),
                                       QStringLiteral("--stream-url-low"), radio.mountUrl()}),
                 qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QVERIFY2(eventually([&] { return E2eSession::face(session.windowShot()) == Face::Play; },
                            kStartMs),
                 qPrintable(session.playerOutput()));
        QVERIFY(session.startRecording());

        QVERIFY(session.click(place::kPlayButton));
        QVERIFY(eventually([&] { return E2eSession::face(session.windowShot()) == Face::Pause; },
                           10000));
        // The button's face shows only what the player believes; the server's count confirms a
        // real connection.
        QVERIFY(eventually([&] { return radio.listeners() == 1; }, 10000));
        E2E_VERIFY_AUDIBLE(session);
        // Nothing came from the demo station's own streams.
        QVERIFY(session.requests(QStringLiteral("/stream/hi.mp3")).isEmpty());
        QVERIFY(session.requests(QStringLiteral("/stream/low.mp3")).isEmpty());

        // The same button now stops playback, so its face must return to Play before silence is
        // judged.
        QVERIFY(session.click(place::kPlayButton));
        QVERIFY(eventually([&] { return E2eSession::face(session.windowShot()) == Face::Play; },
                           10000));
        E2E_VERIFY_SILENT(session);
    }
};

QTEST_MAIN(TestE2eRadioServer)
#include "test_e2e_radio_server.moc"
