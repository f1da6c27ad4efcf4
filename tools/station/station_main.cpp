// velmora-station: a local stand-in for the station's web server, for running and testing the
// player without the internet. See --help.
#include "mp3_loop.h"
#include "station_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <stdexcept>

namespace {

// The audio files hold three copies of a loop of this many frames (see make_audio.sh); the
// middle copy is the one without encoder start-up.
constexpr int kLoopFrames = 1536;

// Frames count from 0, so the three copies start at 0, 1536 and 3072, and this takes frames 1536
// to 3071. A resource that won't open throws here, and a file of the wrong kind or length throws
// out of cut(); main() catches both.
station::Mp3Loop loadLoop(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing audio resource " + resource.toStdString());
    return station::Mp3Loop::cut(file.readAll(), kLoopFrames, kLoopFrames);
}

// Hands back the exit code so that main() can leave with `return fail(...)`. Refused values,
// unusable audio and a failed start therefore all end with code 2.
int fail(const QString& message) {
    QTextStream(stderr) << "velmora-station: " << message << Qt::endl;
    return 2;
}

} // namespace

// Checks the options first, then loads the audio, then opens the ports, so a bad value or a broken
// resource ends the program before anything listens. The server's sockets and timer need the
// QCoreApplication made here and do their work in its event loop at the end.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-station"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A local demo station: the configuration document, the title on air, seven days of "
        "schedule, a programme list and two endless MP3 streams, with fault switches for "
        "tests.\n\nThe 404, 500, html and hang faults hit the documents; down and the drop "
        "switch hit the streams too. The documents are served only to requests addressed (Host) "
        "to the loopback, the --host address or the --public-url host.\n\nControl endpoint "
        "(127.0.0.1 only):\n"
        "  GET  /control/state\n"
        "  POST /control/fault/{none|down|404|500|html|hang}[?path=/prefix]\n"
        "  POST /control/title/next     POST /control/title?text=...\n"
        "  POST /control/streams/drop\n"
        "  GET  /control/log            POST /control/log/clear\n"
        "It answers only requests to the loopback address that no web page sent."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Main port (0 picks a free one)."),
                                  QStringLiteral("port"), QStringLiteral("8765"));
    // This option and the next carry no default value, because their defaults depend on the main
    // port; isSet() below tells whether to compute them.
    const QCommandLineOption controlPort(
        QStringLiteral("control-port"),
        QStringLiteral("Control port on 127.0.0.1 (default: main port + 1, or free with port 0)."),
        QStringLiteral("port"));
    const QCommandLineOption streamPort(
        QStringLiteral("stream-port"),
        QStringLiteral("Port of the two audio streams on 127.0.0.1 (default: main port + 2, or "
                       "free with port 0)."),
        QStringLiteral("port"));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Address of the main port."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption publicUrl(
        QStringLiteral("public-url"),
        QStringLiteral("Address written into the documents (default http://HOST:PORT)."),
        QStringLiteral("url"));
    const QCommandLineOption titlePeriod(QStringLiteral("title-period"),
                                         QStringLiteral("Seconds a title stays on air."),
                                         QStringLiteral("seconds"), QStringLiteral("20"));
    const QCommandLineOption fault(QStringLiteral("fault"),
                                   QStringLiteral("Start with a fault: none, down, 404, 500, "
                                                  "html (config labelled text/html) or hang."),
                                   QStringLiteral("fault"), QStringLiteral("none"));
    const QCommandLineOption faultPath(QStringLiteral("fault-path"),
                                       QStringLiteral("Limit the fault to paths starting with "
                                                      "this."),
                                       QStringLiteral("prefix"));
    const QCommandLineOption logFile(QStringLiteral("log-file"),
                                     QStringLiteral("Append each request as a JSON line here."),
                                     QStringLiteral("file"));
    const QCommandLineOption logLimit(
        QStringLiteral("request-log-limit"),
        QStringLiteral("Requests the control endpoint's log keeps (the last ones)."),
        QStringLiteral("count"), QStringLiteral("10000"));
    // The default comes from a fresh StationOptions, so the help text and the struct can't drift
    // apart.
    const QCommandLineOption burst(QStringLiteral("burst"),
                                   QStringLiteral("Bytes of audio sent at once to a new "
                                                  "listener."),
                                   QStringLiteral("bytes"),
                                   QString::number(station::StationOptions{}.burstBytes));
    const QCommandLineOption streamUrlHi(
        QStringLiteral("stream-url-hi"),
        QStringLiteral("High-quality stream address written into the configuration, to have the "
                       "player listen to another radio server (default: this station's own)."),
        QStringLiteral("url"));
    const QCommandLineOption streamUrlLow(
        QStringLiteral("stream-url-low"),
        QStringLiteral("Low-quality stream address, the same way."), QStringLiteral("url"));
    parser.addOptions({port, controlPort, streamPort, host, publicUrl, titlePeriod, fault,
                       faultPath, logFile, logLimit, burst, streamUrlHi, streamUrlLow});
    // process() ends the program itself for --help and for an option it doesn't know. What is left
    // are known options whose values are still unchecked strings.
    parser.process(app);

    station::StationOptions options;
    bool ok = false;
    // toUInt() clears `ok` for an empty, negative or non-numeric value. The range is tested before
    // the cast because quint16(65536) is 0, which would ask for a free port instead of being
    // refused.
    const uint mainPort = parser.value(port).toUInt(&ok);
    if (!ok || mainPort > 65535)
        return fail(QStringLiteral("bad --port"));
    options.port = quint16(mainPort);
    if (parser.isSet(controlPort)) {
        const uint value = parser.value(controlPort).toUInt(&ok);
        if (!ok || value > 65535)
            return fail(QStringLiteral("bad --control-port"));
        options.controlPort = quint16(value);
    } else {
        // The default 8765 gives 8766. A main port of 0 has no number to count from yet, and 65535
        // + 1 doesn't fit into 16 bits, so both fall back to 0, a free port.
        options.controlPort = mainPort == 0 || mainPort == 65535 ? 0 : quint16(mainPort + 1);
    }
    if (parser.isSet(streamPort)) {
        const uint value = parser.value(streamPort).toUInt(&ok);
        if (!ok || value > 65535)
            return fail(QStringLiteral("bad --stream-port"));
        options.streamPort = quint16(value);
    } else {
        // 8765 gives 8767, and 65533 gives 65535, the highest number that fits. For 65534 and
        // 65535 the sum would wrap round to 0 and 1, so they fall back to 0 as a main port of 0
        // does.
        options.streamPort = mainPort == 0 || mainPort > 65533 ? 0 : quint16(mainPort + 2);
    }
    // Takes a numeric IPv4 or IPv6 address; a name such as "localhost" isn't looked up and is
    // refused.
    if (!options.host.setAddress(parser.value(host)))
        return fail(QStringLiteral("bad --host"));
    // These three are passed on unchecked. Empty means not given, and the server then writes its
    // own address and its own streams into the documents.
    options.publicUrl = parser.value(publicUrl);
    options.streamUrlHi = parser.value(streamUrlHi);
    options.streamUrlLow = parser.value(streamUrlLow);
    const double period = parser.value(titlePeriod).toDouble(&ok);
    if (!ok || period <= 0)
        return fail(QStringLiteral("bad --title-period"));
    // Fractions of a second count: "0.5" becomes 500 ms.
    options.titlePeriodMs = int(period * 1000);
    if (!station::parseFault(parser.value(fault), &options.fault))
        return fail(QStringLiteral("bad --fault"));
    // An empty prefix applies the fault to all paths. Down takes no notice of the prefix, since it
    // closes the whole port.
    options.faultPath = parser.value(faultPath);
    options.logFile = parser.value(logFile);
    options.requestLogLimit = parser.value(logLimit).toInt(&ok);
    if (!ok || options.requestLogLimit < 1)
        return fail(QStringLiteral("bad --request-log-limit"));
    options.burstBytes = parser.value(burst).toLongLong(&ok);
    if (!ok || options.burstBytes < 0)
        return fail(QStringLiteral("bad --burst"));

    station::Mp3Loop hi;
    station::Mp3Loop low;
    try {
        hi = loadLoop(QStringLiteral(":/station/station_hi.mp3"));
        low = loadLoop(QStringLiteral(":/station/station_low.mp3"));
    } catch (const std::exception& e) {
        return fail(QString::fromStdString(e.what()));
    }

    // The loops are moved into the server, so `hi` and `low` must not be read after this line. The
    // constructor opens no port; start() does.
    station::StationServer server(options, std::move(hi), std::move(low));
    QString error;
    // On failure `error` holds the text to print, and leaving main() destroys the server along
    // with the ports it had already opened.
    if (!server.start(&error))
        return fail(error);
    // One line that scripts and tests wait for.
    QTextStream(stdout) << "velmora-station: listening on " << server.baseUrl()
                        << " control http://127.0.0.1:" << server.controlPort()
                        << " streams http://127.0.0.1:" << server.streamPort() << Qt::endl;
    // Connections are taken up only once this loop runs; a client reacting to the line above waits
    // in the system's queue until then.
    return app.exec();
}
