// The whole program, built to report to a local crash-report receiver (the crash-reporting
// protocol's own development receiver, installed by scripts/setup), against a station whose
// configuration does not fit its record: the FormatError arrives at the receiver with all it
// should carry, a report made while the receiver is down arrives after the next start, a 429
// holds the next report back, and a SIGSEGV is reported by the next start, with its run's
// session ended "crashed".
#include "build_settings.h"
#include "platform/crash_envelope.h"
#include "support/e2e_session.h"
#include "support/envelope_reader.h"
#include "support/http_test_server.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/types.h>

namespace {

constexpr int kArriveMs = 90000; // a cold start under Xvfb and llvmpipe, then the post

QByteArray brokenConfig() {
    // "send" and the rest missing: a FormatError.
    return QByteArray("{\"sub_path\": \"sub\", \"url_hi\": \"http://127.0.0.1:9/hi.mp3\"}");
}

// The station on its port, with an app config that fails to read.
bool serveBrokenConfig(HttpTestServer& station) {
    if (!station.listen(VELMORA_E2E_STATION_PORT))
        return false;
    station.setAnswer("/app-config.php", HttpAnswer::json(brokenConfig()));
    return true;
}

// The local receiver: envelopes posted to /api/ID/envelope/ on its port, each also saved as a
// file in its working folder.
class Receiver {
public:
    bool start() {
        process_.setWorkingDirectory(capture_.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SPOTLIGHT_CAPTURE"), QStringLiteral("1"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(VELMORA_SPOTLIGHT),
                       {QStringLiteral("server"), QStringLiteral("-p"),
                        QString::number(VELMORA_RECEIVER_PORT)});
        if (!process_.waitForStarted(10000))
            return false;
        return eventually(
            [] {
                QTcpSocket socket;
                socket.connectToHost(QStringLiteral("127.0.0.1"), VELMORA_RECEIVER_PORT);
                return socket.waitForConnected(500);
            },
            30000);
    }
    ~Receiver() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    // The envelopes received so far, as saved.
    QList<ReadEnvelope> envelopes() const {
        QList<ReadEnvelope> all;
        const QDir dir(capture_.path());
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            if (const auto envelope = ReadEnvelope::read(file.readAll()))
                all << *envelope;
        }
        return all;
    }
    // What the receiver's own error listing prints (one JSON object a line).
    static QByteArray tailErrors() {
        QProcess tail;
        tail.setProcessChannelMode(QProcess::SeparateChannels);
        tail.start(QStringLiteral(VELMORA_SPOTLIGHT),
                   {QStringLiteral("tail"), QStringLiteral("errors"), QStringLiteral("-f"),
                    QStringLiteral("json"), QStringLiteral("-p"),
                    QString::number(VELMORA_RECEIVER_PORT)});
        tail.waitForStarted(10000);
        tail.waitForFinished(5000); // it follows for ever: what came in the first seconds
        tail.terminate();
        tail.waitForFinished(2000);
        return tail.readAllStandardOutput();
    }

private:
    QTemporaryDir capture_;
    QProcess process_;
};

std::optional<nlohmann::json> formatError(const QList<ReadEnvelope>& envelopes) {
    for (const ReadEnvelope& envelope : envelopes) {
        const nlohmann::json event = envelope.first("event");
        if (event.is_object() &&
            jsonText(event["exception"]["values"][0]["type"]) == QLatin1String("FormatError"))
            return event;
    }
    return std::nullopt;
}

std::optional<nlohmann::json> eventOfType(const QList<ReadEnvelope>& envelopes, const char* type) {
    for (const ReadEnvelope& envelope : envelopes) {
        const nlohmann::json event = envelope.first("event");
        if (event.is_object() && jsonText(event["exception"]["values"][0]["type"]) == type)
            return event;
    }
    return std::nullopt;
}

// The files under a folder whose names match a pattern.
QStringList filesUnder(const QString& folder, const QString& pattern) {
    QStringList files;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

class TestE2eCrashReports : public QObject {
    Q_OBJECT

private slots:
    void aBrokenDocumentsFormatErrorReachesTheReceiver() {
        Receiver receiver;
        QVERIFY(receiver.start());
        HttpTestServer station;
        QVERIFY(serveBrokenConfig(station));

        E2eSession session;
        QVERIFY(session.startPlayer(QStringLiteral(VELMORA_REPORTING_BIN)));
        std::optional<nlohmann::json> event;
        QVERIFY2(eventually(
                     [&] {
                         event = formatError(receiver.envelopes());
                         return event.has_value();
                     },
                     kArriveMs),
                 qPrintable(session.playerOutput()));

        const auto& exception = (*event)["exception"]["values"][0];
        QVERIFY(!jsonText(exception["value"]).isEmpty());
        QVERIFY(exception["mechanism"]["handled"] == false);
        const auto& frames = exception["stacktrace"]["frames"];
        QVERIFY(frames.size() > 3);
        QString packages;
        for (const auto& frame : frames)
            packages += jsonText(frame.value("package", nlohmann::json())) + u' ';
        QVERIFY2(packages.contains(QStringLiteral("velmora-reporting ")), qPrintable(packages));
        QVERIFY2(!packages.contains(u'/'), qPrintable(packages));
        QVERIFY(jsonText((*event)["release"]).startsWith(QStringLiteral("velmora@")));
        // The build type: the program is built in this tree, as this test is.
        QCOMPARE(jsonText((*event)["environment"]),
                 QString::fromLatin1(build_settings::kBuildType));
        QVERIFY(!jsonText((*event)["contexts"]["os"]["name"]).isEmpty());
        QVERIFY(!jsonText((*event)["contexts"]["app"]["app_start_time"]).isEmpty());
        QVERIFY(!jsonText((*event)["contexts"]["device"]["arch"]).isEmpty());
        QCOMPARE(jsonText((*event)["tags"]["scene_graph"]).isEmpty(), false);
        const auto& crumbs = (*event)["breadcrumbs"]["values"];
        QVERIFY(!crumbs.empty());
        QVERIFY(jsonText(crumbs.back()["message"]).startsWith(QStringLiteral("FormatError: ")));
        const QByteArray home = QDir::homePath().toUtf8() + '/';
        QVERIFY(!QByteArray::fromStdString(event->dump()).contains(home));

        // The receiver itself read it as an error event.
        const QByteArray listed = Receiver::tailErrors();
        QVERIFY2(listed.contains("\"exception_type\":\"FormatError\""), listed.constData());
        session.stopPlayer();
    }

    // Killed with SIGSEGV, the program leaves a record; the next start reports it.
    void aSegmentationFaultIsReportedAtTheNextStart() {
        Receiver receiver;
        QVERIFY(receiver.start());
        HttpTestServer station;
        QVERIFY(serveBrokenConfig(station));

        E2eSession session;
        QVERIFY(session.startPlayer(QStringLiteral(VELMORA_REPORTING_BIN)));
        // Once the first page is on screen the modules are noted.
        QVERIFY2(
            eventually([&] { return !filesUnder(session.homePath(), "modules-*.txt").isEmpty(); },
                       kArriveMs),
            qPrintable(session.playerOutput()));
        QVERIFY(::kill(pid_t(session.player().processId()), SIGSEGV) == 0);
        QVERIFY(session.player().waitForFinished(10000));
        QCOMPARE(session.player().exitStatus(), QProcess::CrashExit);
        QCOMPARE(session.player().exitCode(), SIGSEGV);
        QCOMPARE(filesUnder(session.homePath(), "crash-*.record").size(), 1);

        QVERIFY(session.startPlayer(QStringLiteral(VELMORA_REPORTING_BIN)));
        std::optional<nlohmann::json> event;
        QVERIFY2(eventually(
                     [&] {
                         event = eventOfType(receiver.envelopes(), "SIGSEGV");
                         return event.has_value();
                     },
                     kArriveMs),
                 qPrintable(session.playerOutput()));
        const auto& exception = (*event)["exception"]["values"][0];
        QCOMPARE(jsonText(exception["mechanism"]["type"]), QStringLiteral("signalhandler"));
        QVERIFY(exception["mechanism"]["meta"]["signal"]["number"] == SIGSEGV);
        const auto& frames = exception["stacktrace"]["frames"];
        QVERIFY(frames.size() >= 2);
        for (const auto& frame : frames)
            QVERIFY(jsonText(frame["instruction_addr"]).startsWith(QStringLiteral("0x")));
        bool programSeen = false;
        for (const auto& image : (*event)["debug_meta"]["images"])
            programSeen |=
                jsonText(image["code_file"]).endsWith(QStringLiteral("/velmora-reporting")) &&
                !jsonText(image["debug_id"]).isEmpty();
        QVERIFY(programSeen);
        // The killed run's session ended "crashed".
        QVERIFY(eventually(
            [&] {
                for (const ReadEnvelope& envelope : receiver.envelopes()) {
                    const nlohmann::json update = envelope.first("session");
                    if (update.is_object() &&
                        jsonText(update["status"]) == QLatin1String("crashed"))
                        return true;
                }
                return false;
            },
            30000));
        // Delivered, the record is gone.
        QVERIFY(eventually(
            [&] { return filesUnder(session.homePath(), "crash-*.record").isEmpty(); }, 10000));
        session.stopPlayer();
    }

    // With the receiver down, the failure's report waits in the data folder's queue; once the
    // receiver is back, the next start delivers that very report (its event id), and the queue
    // is empty.
    void aReportQueuedWhileTheReceiverIsDownArrivesAtTheNextStart() {
        HttpTestServer station;
        QVERIFY(serveBrokenConfig(station));

        E2eSession session;
        QVERIFY(session.startPlayer(QStringLiteral(VELMORA_REPORTING_BIN)));
        QVERIFY2(eventually(
                     [&] { return !filesUnder(session.homePath(), "*.error.envelope").isEmpty(); },
                     kArriveMs),
                 qPrintable(session.playerOutput()));
        session.stopPlayer();
        // What waits: the FormatError among it, each report with its event id.
        QList<ReadEnvelope> kept;
        QStringList ids;
        for (const QString& path : filesUnder(session.homePath(), "*.error.envelope")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto envelope = ReadEnvelope::read(file.readAll());
            QVERIFY(envelope);
            kept << *envelope;
            ids << jsonText(envelope->header["event_id"]);
        }
        QVERIFY(formatError(kept));

        Receiver receiver;
        QVERIFY(receiver.start());
        QVERIFY(session.startPlayer(QStringLiteral(VELMORA_REPORTING_BIN)));
        QStringList arrived;
        QVERIFY2(eventually(
                     [&] {
                         arrived.clear();
                         for (const ReadEnvelope& envelope : receiver.envelopes())
                             arrived
                                 << jsonText(envelope.header.value("event_id", nlohmann::json()));
                         for (const QString& id : ids) {
                             if (!arrived.contains(id))
                                 return false;
                         }
                         return true;
                     },
                     kArriveMs),
                 qPrintable(ids.join(u' ') + QStringLiteral(" not among ") + arrived.join(u' ') +
                            u'\n' + session.playerOutput()));
        QVERIFY(eventually([&] { return filesUnder(session.homePath(), "*.envelope").isEmpty(); },
                           30000));
        session.stopPlayer();
    }

    // A 429 with Retry-After holds the next report back: the failure that comes after it waits
    // in the queue, and nothing more is posted. (The local receiver never answers 429: a test
    // server takes its port.)
    void aRateLimitHoldsTheNextReportBack() {
        HttpTestServer limiting;
        QVERIFY(limiting.listen(VELMORA_RECEIVER_PORT));
        HttpAnswer tooMany = HttpAnswer::error(429);
        tooMany.headers.append({QByteArray("Retry-After"), QByteArray("3600")});
        limiting.setAnswer("/api/1/envelope/", tooMany);
        HttpTestServer station;
        QVERIFY(station.listen(VELMORA_E2E_STATION_PORT));
        // The failure comes well after the start's own session update has had its answer.
        HttpAnswer config = HttpAnswer::json(brokenConfig());
        config.delayMs = 3000;
        station.setAnswer("/app-config.php", config);

        E2eSession session;
        QVERIFY(session.startPlayer(QStringLiteral(VELMORA_REPORTING_BIN)));
        QVERIFY2(eventually(
                     [&] { return !filesUnder(session.homePath(), "*.error.envelope").isEmpty(); },
                     kArriveMs),
                 qPrintable(session.playerOutput()));
        QTest::qWait(2000);
        // What the start posted at once, before any answer (its session's start, its start-up
        // trace), each answered 429; the failure, seconds later, is held back: kept, not posted.
        QStringList posted;
        for (const HttpRequestRecord& request : limiting.requests())
            posted << envelopeItemTypes(request.body).join(u'+');
        QVERIFY2(posted.contains(QStringLiteral("session")) &&
                     posted.filter(QRegularExpression(QStringLiteral("^event"))).isEmpty(),
                 qPrintable(posted.join(u' ') + u'\n' + session.playerOutput()));
        QList<ReadEnvelope> kept;
        for (const QString& path : filesUnder(session.homePath(), "*.error.envelope")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto envelope = ReadEnvelope::read(file.readAll());
            QVERIFY(envelope);
            kept << *envelope;
        }
        QVERIFY(formatError(kept));
        session.stopPlayer();
    }
};

QTEST_MAIN(TestE2eCrashReports)
#include "test_e2e_crash_reports.moc"
