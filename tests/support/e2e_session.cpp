/*
 * Runs the player and the demo station as child processes and observes the player from outside,
 * through command line tools and the station's request log. Window probes go from visibleWindows()
 * to mainWindow(), whose position and size cut windowShot() out of a picture of the whole screen;
 * face(), tabSelected() and read() then work on such pictures alone. Sound takes another path: the
 * recorder appends to recorded_ while events run, and soundLevel() measures what is added, so
 * startRecording() has to come first. A failing tool mostly shows as an empty string, list or
 * picture, which lets callers poll with eventually().
 */
#include "support/e2e_session.h"

#include "runner/platform_init.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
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
    // The handler writes to recorded_, which is declared after recorder_ and so destroyed before
    // it. Disconnecting first keeps a late chunk of sound from reaching a buffer that is gone.
    recorder_.disconnect();
    if (recorder_.state() != QProcess::NotRunning) {
        recorder_.kill();
        recorder_.waitForFinished(5000);
    }
}

bool E2eSession::startStation(const QStringList& arguments) {
    return station_.start(arguments, VELMORA_E2E_STATION_PORT);
}

QProcessEnvironment E2eSession::playerEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Preferences and data of this session only.
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.path() + QStringLiteral("/cache"));
    // An inherited value such as "offscreen" would keep the windows off the X display that the
    // probes search.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Under the sanitizers, the program's own exit is judged here, so no leak report may turn
    // it into a failure: Mesa's GL driver leaves 112 bytes at exit and is unloaded before
    // LeakSanitizer can name it (the frame's tests run without leak checking for the same
    // reason). AddressSanitizer's other checks stay on.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // Options are separated by colons and a later one wins, so "abort_on_error=1" becomes
    // "abort_on_error=1:detect_leaks=0" and an inherited detect_leaks=1 is overruled.
    if (!asan.isEmpty())
        asan += QLatin1Char(':');
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral("detect_leaks=0"));
    // Inserted last, so a variable set by the test replaces any of the values above, ASAN_OPTIONS
    // and HOME included.
    env.insert(playerVariables_);
    return env;
}

void E2eSession::setPlayerVariable(const QString& name, const QString& value) {
    playerVariables_.insert(name, value);
}

QString E2eSession::playerProgram() {
    return QStringLiteral(VELMORA_PLAYER_BIN);
}

bool E2eSession::startPlayer(const QString& program) {
    // Built anew at each start, which is how setPlayerVariable() reaches the next run but not one
    // already going.
    player_.setProcessEnvironment(playerEnvironment());
    // Errors and normal output arrive as one stream, so playerOutput() has to read only one
    // channel.
    player_.setProcessChannelMode(QProcess::MergedChannels);
    player_.start(program.isEmpty() ? playerProgram() : program, {});
    return player_.waitForStarted(10000);
}

// Also right to call when the program has ended by itself or was never started: the signals are
// skipped and only the remaining output is collected. After a crash or a kill the exit code means
// nothing, so check player().exitStatus() where that matters.
int E2eSession::stopPlayer() {
    if (player_.state() != QProcess::NotRunning) {
        player_.terminate();
        if (!player_.waitForFinished(10000)) {
            player_.kill();
            player_.waitForFinished(5000);
        }
    }
    // Fetched here so that a later startPlayer() adds to the output of this run instead of losing
    // its tail. A process that was never started is not open, and reading it would only log a
    // warning.
    if (player_.isOpen())
        output_ += QString::fromUtf8(player_.readAll());
    return player_.exitCode();
}

QString E2eSession::playerOutput() {
    // readAll() takes the bytes out of the process's buffer, so each lands in output_ once however
    // often this is called.
    if (player_.isOpen())
        output_ += QString::fromUtf8(player_.readAll());
    return output_;
}

QList<StationRequest> E2eSession::requests(const QString& path) {
    QNetworkAccessManager network;
    const HttpResult r = httpGet(network, station_.controlUrl() + QStringLiteral("/control/log"));
    QList<StationRequest> list;
    // A log that can't be fetched looks the same as an empty one, so a check that nothing was
    // requested should also know that the station is up.
    if (r.status != 200)
        return list;
    // Parsed as a range of bytes. A body that is not JSON, or an entry without one of the fields
    // below, throws.
    const auto doc = nlohmann::json::parse(r.body.constData(), r.body.constData() + r.body.size());
    for (const auto& entry : doc.at("requests")) {
        StationRequest request;
        request.ms = entry.at("ms").get<qint64>();
        request.method = QString::fromStdString(entry.at("method").get<std::string>());
        request.target = QString::fromStdString(entry.at("target").get<std::string>());
        request.status = entry.at("status").get<int>();
        request.port = QString::fromStdString(entry.at("port").get<std::string>());
        // Only the comparison drops the query: "/live.mp3?t=1" matches the path "/live.mp3", and
        // the entry keeps its full target.
        if (path.isEmpty() || request.target.section(QLatin1Char('?'), 0, 0) == path)
            list << request;
    }
    return list;
}

QStringList E2eSession::visibleWindows() {
    // Without a running process processId() is 0, which names no program to search for.
    if (player_.state() == QProcess::NotRunning)
        return {};
    const QByteArray out = run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(player_.processId())});
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString E2eSession::mainWindow() {
    const QStringList windows = visibleWindows();
    for (const QString& window : windows) {
        // The tray icon is visible too, and its width tells it apart. A window that vanished since
        // the search has width -1 here and is passed over.
        if (windowSize(window).width() >= PlatformInit::minimumWindowSize.width())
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
    // The default QSize is -1 x -1, so callers can tell a missing window by isValid().
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

QImage E2eSession::screenshot() {
    const QByteArray png =
        run(QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    // If the tool fails there are no bytes, and the picture is null.
    return QImage::fromData(png, "PNG");
}

bool E2eSession::startRecording() {
    // Collected as it comes, so soundLevel() can mark a place in recorded_ and wait for the bytes
    // after it.
    QObject::connect(&recorder_, &QProcess::readyReadStandardOutput, &recorder_,
                     [this] { recorded_ += recorder_.readAllStandardOutput(); });
    recorder_.start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QStringLiteral("velmora_null.monitor"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                     QStringLiteral("--rate=22050"), QStringLiteral("--raw"),
                     QStringLiteral("--latency-msec=50")});
    if (!recorder_.waitForStarted(5000)) {
        qWarning("parec did not start: %s", qPrintable(recorder_.errorString()));
        return false;
    }
    // A started process is not yet recording; the first bytes prove that sound data flows. The
    // wait runs the event loop, without which the handler above would not be called.
    if (QTest::qWaitFor([this] { return !recorded_.isEmpty(); }, 10000))
        return true;
    qWarning("parec recorded nothing in 10 s: %s", recorder_.readAllStandardError().constData());
    return false;
}

double E2eSession::soundLevel(int ms) {
    // Rounded down to a whole 16-bit sample: with 4411 bytes recorded, measuring starts at 4410.
    // Bytes still in the pipe are not counted in size(), so let events run before calling this, or
    // sound played earlier is measured as new.
    const qsizetype from = recorded_.size() & ~qsizetype(1);
    // Sound reaches the recorder a little late; this window is shifted by that, not shortened:
    // it ends when `ms` of sound has come, 3 s late at most.
    const qsizetype wanted = from + qsizetype(ms) * 22050 / 1000 * 2;
    (void)QTest::qWaitFor([&] { return recorded_.size() >= wanted; }, ms + 3000);
    // For 1500 ms `wanted` lies 33075 samples, or 66150 bytes, after `from`. If less has come by
    // the deadline, the level is taken over what there is.
    const qsizetype samples = (std::min(recorded_.size(), wanted) - from) / 2;
    if (samples <= 0)
        return -1;
    double sum = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        // Dividing by 32768 brings each sample into -1..1, and so the RMS level into 0..1.
        const double v = qFromLittleEndian<qint16>(recorded_.constData() + from + 2 * i) / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / double(samples));
}

QByteArray E2eSession::run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    // Only a program that does not start or finish in time counts as failed; one that ends with an
    // error code still has its output returned. These waits block without running the event loop,
    // so recorded_ does not grow meanwhile.
    if (!process.waitForStarted(5000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return process.readAllStandardOutput();
}

const char* faceName(Face face) {
    switch (face) {
    case Face::Play:
        return "play";
    case Face::Pause:
        return "pause";
    case Face::Offline:
        return "offline";
    // No default label, so the compiler can warn when a new face is added without a name.
    case Face::Unknown:
        break;
    }
    return "unknown";
}

namespace {

// The client area's top left corner on the screen.
QPoint clientOrigin(const QString& window) {
    const QString out = QString::fromUtf8(
        E2eSession::run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}));
    // The sign is accepted because a window may begin left of or above the screen; windowShot()
    // takes any negative x as no usable window.
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    const auto mx = x.match(out);
    const auto my = y.match(out);
    if (!mx.hasMatch() || !my.hasMatch())
        return {-1, -1};
    return {mx.captured(1).toInt(), my.captured(1).toInt()};
}

// A picture of a window once it is drawn (up to 5 s): not one flat colour, as a menu is when just
// mapped, and the same in two pictures one after the other (not half painted, nor what lay under
// it before its first paint).
QImage drawnPicture(const QString& window) {
    QImage previous;
    QImage shot;
    (void)eventually(
        [&] {
            // The first probe has nothing to compare with and always fails, so it takes two equal
            // pictures, at least 100 ms apart.
            previous = shot;
            shot = E2eSession::screenshot().copy(
                QRect(clientOrigin(window), E2eSession::windowSize(window)));
            if (shot.isNull() || shot != previous)
                return false;
            // A second colour anywhere proves that something was drawn.
            const QRgb first = shot.pixel(0, 0);
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixel(x, y) != first)
                        return true;
            return false;
        },
        5000);
    // The last picture is returned even when the time ran out, so it may still be flat or
    // unfinished.
    return shot;
}

bool dark(QRgb pixel) {
    // Blue is not looked at. The offline face's stroke (140, 125, 107) is not dark by this rule,
    // as its green is too high.
    return qRed(pixel) < 150 && qGreen(pixel) < 120;
}

// Each channel has to be within the tolerance by itself: with 12, a red of 0xe6 (230) accepts 218
// to 242.
bool near(QRgb pixel, QRgb colour, int tolerance) {
    return qAbs(qRed(pixel) - qRed(colour)) <= tolerance &&
           qAbs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
           qAbs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

} // namespace

QImage E2eSession::windowShot() {
    const QString window = mainWindow();
    if (window.isEmpty())
        return {};
    const QPoint origin = clientOrigin(window);
    const QSize size = windowSize(window);
    if (origin.x() < 0 || !size.isValid())
        return {};
    // Cut to the client area, so that a pixel's position equals the coordinates in `place`. The
    // source is the whole screen, so whatever lies over the window is in the picture too.
    return screenshot().copy(QRect(origin, size));
}

bool E2eSession::click(QPoint place) {
    const QString window = mainWindow();
    if (window.isEmpty())
        return false;
    const QPoint origin = clientOrigin(window);
    // `place` counts from the client area: with that at (0, 30), the play button at (966, 507) is
    // pressed at (966, 537).
    const QPoint at = origin + place;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    // Move away, so no hover effect stays on what the probes read next.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(origin.x() + 5),
                                    QString::number(origin.y() + 5)});
    // Says that there was a window to click, not that the click had an effect; callers have to
    // probe for that.
    return true;
}

bool E2eSession::keys(const QStringList& keys) {
    const QString window = mainWindow();
    if (window.isEmpty())
        return false;
    // The keys below go to whichever window has the focus, so --sync waits until this one is
    // active; otherwise the first key could land elsewhere.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    for (const QString& key : keys) {
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
        QTest::qWait(150); // one key at a time, as a listener types: nothing tells it was taken
    }
    return true;
}

// Judges by three single pixels, so the picture has to be a windowShot() of the maximized window
// that `place` describes.
Face E2eSession::face(const QImage& window) {
    if (window.isNull())
        return Face::Unknown;
    const QPoint centre = place::kPlayButton;
    // Inside the round face, above its symbol: cream on the play and pause faces, greige on the
    // offline face, whose middle is the dark brown stroke across its sign. Other screens put
    // other things here (the Schedule tab's white panel), so the offline colours must match.
    const QRgb inside = window.pixel(centre + QPoint(0, -51));
    const QRgb middle = window.pixel(centre);
    const QRgb leftBar = window.pixel(centre + QPoint(-22, 0));
    // White (255, 255, 255) fails on its blue, and the offline greige fails on its red of 230, so
    // neither passes for cream.
    const bool cream = qRed(inside) > 245 && qBlue(inside) < 235;
    if (!cream)
        return near(inside, qRgb(0xe6, 0xdd, 0xd2), 12) && near(middle, qRgb(0x8c, 0x7d, 0x6b), 25)
                   ? Face::Offline
                   : Face::Unknown;
    // Has to come before the left point is tried: only with a light middle does a dark left point
    // mean two bars.
    if (dark(middle))
        return Face::Play; // the triangle covers the middle
    if (dark(leftBar))
        return Face::Pause; // two bars with a gap in the middle
    return Face::Unknown;
}

bool E2eSession::tabSelected(const QImage& window, QPoint place) {
    // A null picture counts as not selected, so polling can simply go on while the window is not
    // up yet.
    return !window.isNull() && qBlue(window.pixel(place)) > 200;
}

// Saves the part as a file, has ImageMagick prepare it and Tesseract read it. A failure at any of
// these steps gives an empty text.
QString E2eSession::read(const QImage& picture, QRect part, const QString& charset,
                         bool lightOnDark, int variant) {
    static int serial = 0;
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("raw%1.png").arg(++serial));
    const QString file = dir.filePath(QStringLiteral("part%1.png").arg(serial));
    if (!picture.copy(part).convertToFormat(QImage::Format_RGB32).save(raw))
        return {};
    // Enlarged, OCR reads the window's small type far better; which treatment suits a piece of
    // type best differs, so there are a few.
    QStringList convert = {raw};
    // Counts round, so variant 4 is treated like 1.
    switch (variant % kReadVariants) {
    case 0:
        convert << QStringLiteral("-colorspace") << QStringLiteral("gray")
                << QStringLiteral("-resize") << QStringLiteral("300%");
        break;
    case 1:
        convert << QStringLiteral("-resize") << QStringLiteral("400%");
        break;
    default:
        // Light type on dark keeps only what is brighter than 85%, which holds back a mid-tone
        // background; dark type is split at half brightness.
        convert << QStringLiteral("-colorspace") << QStringLiteral("gray")
                << QStringLiteral("-resize") << QStringLiteral("400%")
                << QStringLiteral("-threshold") << QString::fromLatin1(lightOnDark ? "85%" : "50%");
        break;
    }
    // Comes after the threshold, whose 85% refers to the colours before they are reversed. The
    // result is dark type on light, which Tesseract reads best.
    if (lightOnDark)
        convert << QStringLiteral("-negate");
    run(QStringLiteral("convert"), convert << file);
    // One line of text.
    QStringList arguments = {file, QStringLiteral("-"), QStringLiteral("--psm"),
                             QStringLiteral("7")};
    if (charset.isEmpty()) {
        arguments << QStringLiteral("-l") << QStringLiteral("ukr+eng");
    } else {
        arguments << QStringLiteral("-l") << QStringLiteral("eng") << QStringLiteral("-c")
                  << QStringLiteral("tessedit_char_whitelist=") + charset;
    }
    QString text = QString::fromUtf8(run(QStringLiteral("tesseract"), arguments, 30000));
    // The kinds of dash look alike to OCR, so a double hyphen and an en dash both become the em
    // dash, and expected texts need only that one.
    text.replace(QStringLiteral("--"), QStringLiteral("—"));
    text.replace(QChar(0x2013), QChar(0x2014));
    return text.simplified();
}

QString E2eSession::trayIcon() {
    const QString host = QString::fromUtf8(run(QStringLiteral("xdotool"),
                                               {QStringLiteral("search"), QStringLiteral("--class"),
                                                QStringLiteral("tint2")}))
                             .section(QLatin1Char('\n'), 0, 0)
                             .trimmed();
    if (host.isEmpty())
        return {};
    // The embedded icon is the deepest window in the tray host's tree.
    const QString tree = QString::fromUtf8(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), host}));
    // Only lines that begin with an id after their indent match. The lines for the window itself,
    // its root and its parent put words before the id.
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+)"),
                                          QRegularExpression::MultilineOption);
    QString last;
    for (auto it = child.globalMatch(tree); it.hasNext();)
        last = it.next().captured(1);
    return last;
}

QString E2eSession::openTrayMenu() {
    const QString icon = trayIcon();
    if (icon.isEmpty())
        return {};
    // Taken before the press: the menu is recognised as the window that was not in this list.
    const QStringList before = visibleWindows();
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("12"),
         QStringLiteral("12"), QStringLiteral("click"), QStringLiteral("3")});
    QString menu;
    (void)eventually(
        [&] {
            for (const QString& window : visibleWindows()) {
                if (!before.contains(window)) {
                    menu = window;
                    return true;
                }
            }
            return false;
        },
        5000);
    // The menu is still open here; closing it is up to the caller.
    return menu;
}

QStringList E2eSession::trayMenuLabels() {
    const QString menu = openTrayMenu();
    if (menu.isEmpty())
        return {};
    const QImage shot = drawnPicture(menu);
    // The picture is taken by now, so the menu may close. The wait at the end matters for the next
    // call: a menu still visible then would be listed as an old window by openTrayMenu() and never
    // be found.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("menu.png"));
    shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file);
    const QString text =
        QString::fromUtf8(run(QStringLiteral("tesseract"),
                              {file, QStringLiteral("-"), QStringLiteral("-l"),
                               QStringLiteral("ukr"), QStringLiteral("--psm"), QStringLiteral("6")},
                              30000));
    QStringList labels;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.simplified().isEmpty())
            labels << line.simplified();
    }
    (void)eventually([&] { return !visibleWindows().contains(menu); }, 5000); // closed
    return labels;
}

bool E2eSession::chooseTrayEntry(int position) {
    const QString menu = openTrayMenu();
    if (menu.isEmpty())
        return false;
    (void)drawnPicture(menu); // shown, and so taking the keys
    // Down selects the first entry; the separator is skipped.
    const int downs = position < 4 ? position + 1 : position;
    QStringList arguments = {QStringLiteral("key"), QStringLiteral("--delay"),
                             QStringLiteral("80")};
    for (int i = 0; i < downs; ++i)
        arguments << QStringLiteral("Down");
    arguments << QStringLiteral("Return");
    run(QStringLiteral("xdotool"), arguments);
    return true;
}

QString E2eSession::keep(const QImage& picture, const char* name) {
    // The process id keeps test programs that share a folder from overwriting each other's
    // pictures; the same name used twice in one run replaces the first.
    const QString file =
        QDir::current().absoluteFilePath(QStringLiteral("e2e-%1-%2.png")
                                             .arg(QLatin1String(name))
                                             .arg(QCoreApplication::applicationPid()));
    return picture.save(file) ? file : QStringLiteral("not kept");
}

bool E2eSession::reads(const QImage& picture, QRect part, const QString& expected,
                       const QString& charset, bool lightOnDark, QStringList* seen) {
    // Needs at least one letter or digit in `expected`: with none, a line that OCR can't read at
    // all would count as a match.
    const QString wanted = letters(expected);
    // OCR confuses a look-alike letter now and then ("е" for "є"): free text may differ from
    // what is expected by one letter in ten, while any two different titles differ far more.
    // Text of a given set of characters (times, dates) must read exactly.
    const qsizetype allowed = charset.isEmpty() ? wanted.size() / 10 : 0;
    for (int variant = 0; variant < kReadVariants; ++variant) {
        const QString text = read(picture, part, charset, lightOnDark, variant);
        if (seen != nullptr)
            *seen << text;
        // The first variant that fits ends the search, so `seen` holds the texts up to that one.
        if (editDistance(letters(text), wanted) <= allowed)
            return true;
    }
    return false;
}

qsizetype editDistance(const QString& a, const QString& b) {
    // One row of the Levenshtein table is enough: after round i, row[j] is the distance between
    // the first i letters of `a` and the first j of `b`. It starts as the cost of inserting j
    // letters into an empty text.
    QList<qsizetype> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Keeps the value up and to the left, which row[j] is about to overwrite. For "ab" and "b"
        // the row goes from 0 1 over 1 1 to 2 1, so the distance is 1.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

QString letters(const QString& s) {
    QString out;
    for (const QChar c : s) {
        // Spaces, quotes and dashes drop out, so "Ранок — 19:30" becomes "ранок1930".
        if (c.isLetterOrNumber())
            out += c.toLower();
    }
    return out;
}

bool eventually(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tried before the clock is read, so it runs at least once even with `ms` 0,
    // and a success on a late last try still counts. A slow condition can make the whole call
    // outlast `ms`.
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(100); // the step between two probes
    }
    return true;
}
