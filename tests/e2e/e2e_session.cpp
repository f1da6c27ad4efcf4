/*
 * Runs the player, the demo station and a sound recorder as separate processes and reports what
 * can be observed of them. Window and screen queries start a helper program through run() and
 * parse its output. Sound is gathered in recorded_ by a signal handler, so it grows only while the
 * event loop runs; startRecording() has to succeed before soundLevel() can measure. Player output
 * collects in output_ across restarts.
 */
#include "e2e/e2e_session.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <nlohmann/json.hpp>

#ifndef VELMORA_PLAYER_BIN
#error "VELMORA_PLAYER_BIN names the program"
#endif
#ifndef VELMORA_E2E_STATION_PORT
#error "VELMORA_E2E_STATION_PORT is the port of the station address the program was built for"
#endif

E2eSession::E2eSession() = default;

E2eSession::~E2eSession() {
    stopPlayer();
    // recorded_ is declared after recorder_ and so destroyed before it. Without the disconnect,
    // late output could call the lambda on a buffer that is gone.
    recorder_.disconnect();
    if (recorder_.state() != QProcess::NotRunning) {
        recorder_.kill();
        recorder_.waitForFinished(5000);
    }
}

bool E2eSession::startStation(const QStringList& arguments) {
    return station_.start(arguments, VELMORA_E2E_STATION_PORT);
}

bool E2eSession::startPlayer() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Preferences and data of this session only.
    env.insert(QStringLiteral("HOME"), home_.path());
    // Set explicitly, because XDG values inherited from the caller would take precedence over
    // HOME.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.path() + QStringLiteral("/cache"));
    // An inherited value such as "offscreen" would keep the program from opening real X windows.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    player_.setProcessEnvironment(env);
    player_.setProcessChannelMode(QProcess::MergedChannels);
    player_.start(QStringLiteral(VELMORA_PLAYER_BIN), {});
    // True means only that the process runs. The window comes later, so callers have to poll for
    // it.
    return player_.waitForStarted(10000);
}

int E2eSession::stopPlayer() {
    if (player_.state() != QProcess::NotRunning) {
        player_.terminate();
        if (!player_.waitForFinished(10000)) {
            player_.kill();
            player_.waitForFinished(5000);
        }
    }
    // Saves the rest of the output before a second start. A player that was never started has no
    // open device to read.
    if (player_.isOpen())
        output_ += QString::fromUtf8(player_.readAll());
    return player_.exitCode();
}

QString E2eSession::playerOutput() {
    // readAll() removes what it returns, so the text is added to output_ and each call gives the
    // whole output.
    if (player_.isOpen())
        output_ += QString::fromUtf8(player_.readAll());
    return output_;
}

QList<StationRequest> E2eSession::requests(const QString& path) {
    QNetworkAccessManager network;
    const HttpResult r = httpGet(network, station_.controlUrl() + QStringLiteral("/control/log"));
    QList<StationRequest> list;
    // A failed request gives the same empty list as a station that was asked nothing.
    if (r.status != 200)
        return list;
    // Malformed JSON, a missing key or a value of the wrong type throws here or in the loop, and
    // is not turned into an empty list.
    const auto doc = nlohmann::json::parse(r.body.constData(), r.body.constData() + r.body.size());
    for (const auto& entry : doc.at("requests")) {
        StationRequest request;
        request.ms = entry.at("ms").get<qint64>();
        request.method = QString::fromStdString(entry.at("method").get<std::string>());
        request.target = QString::fromStdString(entry.at("target").get<std::string>());
        request.status = entry.at("status").get<int>();
        request.port = QString::fromStdString(entry.at("port").get<std::string>());
        // Compares the part before the first "?": "/a?b=1" matches the path "/a".
        if (path.isEmpty() || request.target.section(QLatin1Char('?'), 0, 0) == path)
            list << request;
    }
    return list;
}

QStringList E2eSession::visibleWindows() {
    if (player_.state() == QProcess::NotRunning)
        return {};
    const QByteArray out = run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(player_.processId())});
    // There is one window id per line; the empty piece after the last newline is dropped.
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString E2eSession::mainWindow() {
    const QStringList windows = visibleWindows();
    for (const QString& window : windows) {
        // A window that vanished since the search has an invalid size with width -1, so it is
        // passed over.
        if (windowSize(window).width() >= 360)
            return window;
    }
    return {};
}

QString E2eSession::windowName(const QString& window) {
    return QString::fromUtf8(
               run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}))
        .trimmed();
}

QSize E2eSession::windowSize(const QString& window) {
    // "Geometry: 1920x1029"
    const QString out = QString::fromUtf8(
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window}));
    static const QRegularExpression geometry(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    const auto match = geometry.match(out);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

QImage E2eSession::screenshot() {
    const QByteArray png =
        run(QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    return QImage::fromData(png, "PNG");
}

bool E2eSession::startRecording() {
    // Connected before the start, so the first bytes are caught.
    QObject::connect(&recorder_, &QProcess::readyReadStandardOutput, &recorder_,
                     [this] { recorded_ += recorder_.readAllStandardOutput(); });
    recorder_.start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QStringLiteral("velmora_null.monitor"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                     QStringLiteral("--rate=22050"), QStringLiteral("--raw"),
                     QStringLiteral("--latency-msec=50")});
    if (!recorder_.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    // qWait runs the event loop that delivers the data; a plain sleep would leave the buffer
    // empty.
    while (recorded_.isEmpty() && clock.elapsed() < 10000)
        QTest::qWait(50);
    return !recorded_.isEmpty();
}

double E2eSession::soundLevel(int ms) {
    // Rounds down to an even offset, so that reading starts on a whole 16-bit sample.
    const qsizetype from = recorded_.size() & ~qsizetype(1);
    QTest::qWait(ms);
    // Sound reaches the recorder a little late; this window is shifted by that, not shortened.
    const qsizetype wanted = from + qsizetype(ms) * 22050 / 1000 * 2;
    // For 500 ms, wanted lies 11025 samples or 22050 bytes past the start. If they don't arrive
    // within 3 s more, the level comes from what is there.
    QElapsedTimer clock;
    clock.start();
    while (recorded_.size() < wanted && clock.elapsed() < 3000)
        QTest::qWait(20);
    const qsizetype samples = (std::min(recorded_.size(), wanted) - from) / 2;
    if (samples <= 0)
        return -1;
    double sum = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        // Scales to -1..1: a sample of 16384 becomes 0.5.
        const double v = qFromLittleEndian<qint16>(recorded_.constData() + from + 2 * i) / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / double(samples));
}

QByteArray E2eSession::run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    // Blocks without running the caller's event loop, for at most 5 s plus the timeout. A program
    // still running is killed and waited for before its QProcess is destroyed.
    if (!process.waitForStarted(5000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return process.readAllStandardOutput();
}
