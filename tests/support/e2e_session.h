#pragma once

#include "support/station_process.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// The whole program against the demo station, observed the way a listener would: its window on
// the private display, what reaches the null sound sink, and what the station was asked.
// Needs scripts/with-desktop (DISPLAY with a window manager and tray host, PULSE_SERVER).

// Known places in the program's main window, maximized on the 1920 x 1080 test screen (client
// coordinates, landscape layout). The probes below read these.
namespace place {
inline constexpr QPoint kPlayButton{966, 507};
inline constexpr QPoint kHomeTab{1060, 921};
inline constexpr QPoint kScheduleTab{1290, 921};
inline constexpr QPoint kQualitySwitch{880, 935};
inline constexpr QRect kTitleBand{0, 155, 1920, 112};
inline constexpr QRect kQualityLabel{530, 915, 300, 40};
inline constexpr QRect kNowPlayingLabel{860, 307, 200, 36};
// Day buttons from the left; the last one is today's.
inline constexpr int kDayButtons = 7;
inline constexpr int kDayButtonY = 195;
inline constexpr int kDayButtonX[kDayButtons] = {1001, 1143, 1285, 1426, 1568, 1709, 1851};
// Schedule rows from the top: title on the left, start time in the pill on the right. On the
// current day the "now playing" label sits above them.
inline constexpr int kRowPitch = 74;
inline constexpr int rowY(int row, bool nowPlaying) {
    return (nowPlaying ? 385 : 324) + row * kRowPitch;
}
inline constexpr QRect rowTitle(int row, bool nowPlaying = true) {
    return {350, rowY(row, nowPlaying) - 18, 1100, 36};
}
inline constexpr QRect rowTime(int row, bool nowPlaying = true) {
    return {1476, rowY(row, nowPlaying) - 18, 90, 36};
}
} // namespace place

// Letters and digits only, lower case: what OCR reliably gets right of a line.
QString letters(const QString& s);
// How many letters must be inserted, removed or replaced to turn one text into the other.
qsizetype editDistance(const QString& a, const QString& b);

// Polls `condition` until it holds or `ms` of wall time have passed. (QTRY_* counts its own
// 50 ms steps, not time, so probes that take a while would stretch it many times over.)
bool eventually(const std::function<bool()>& condition, int ms);

// RMS levels the sound probe tells apart: the demo station's programme and a test tone lie well
// above kAudible, a paused player below kSilent.
inline constexpr double kAudible = 0.01;
inline constexpr double kSilent = 0.002;

// What the null sink plays once a start has settled (past the player's 200 ms unmute and the
// recorder's lag, so that no tail of what played before is measured) is heard, within 8 s on a
// loaded machine; what it plays once a pause has settled is silence.
#define E2E_VERIFY_AUDIBLE(session)                                                                \
    do {                                                                                           \
        QTest::qWait(1500); /* the start settles: what is measured comes after it */               \
        QElapsedTimer heard_;                                                                      \
        heard_.start();                                                                            \
        double level_ = (session).soundLevel(1500);                                                \
        while (level_ <= kAudible && heard_.elapsed() < 8000)                                      \
            level_ = (session).soundLevel(1500);                                                   \
        QVERIFY2(level_ > kAudible, qPrintable(QStringLiteral("level %1").arg(level_)));           \
    } while (false)
// A negative check: a second of silence, from half a second on (past the recorder's lag).
#define E2E_VERIFY_SILENT(session)                                                                 \
    do {                                                                                           \
        QTest::qWait(500);                                                                         \
        const double level_ = (session).soundLevel(1000);                                          \
        QVERIFY2(level_ >= 0 && level_ < kSilent,                                                  \
                 qPrintable(QStringLiteral("level %1").arg(level_)));                              \
    } while (false)

// Fails like QVERIFY2 and, only then, keeps the picture under `name` and names its file.
#define E2E_VERIFY_SEEN(condition, picture, name, message)                                         \
    do {                                                                                           \
        if (!(condition))                                                                          \
            QFAIL(qPrintable(QString(message) + QStringLiteral(" (picture: ") +                    \
                             E2eSession::keep((picture), (name)) + QLatin1Char(')')));             \
    } while (false)

// What the play button shows.
enum class Face { Play, Pause, Offline, Unknown };
const char* faceName(Face face);

// One request the station logged.
struct StationRequest {
    qint64 ms = 0; // since the station started
    QString method;
    QString target;
    int status = 0;
    QString port; // "main" or "stream"
};

class E2eSession {
public:
    E2eSession();
    ~E2eSession();
    E2eSession(const E2eSession&) = delete;
    E2eSession& operator=(const E2eSession&) = delete;

    // Starts the station on the port the program was built for, with extra station arguments.
    bool startStation(const QStringList& arguments = {});
    StationProcess& station() { return station_; }
    // Starts the program with its preferences in a private folder kept for the session (so a
    // second start sees what the first one stored). Another build of the program may be named.
    bool startPlayer(const QString& program = {});
    // The environment the program runs in: this session's private preferences and data under
    // `homePath()`, the desktop's display, sound and bus.
    QProcessEnvironment playerEnvironment() const;
    // Sets a variable of the program's environment for the next start.
    void setPlayerVariable(const QString& name, const QString& value);
    // The program's file.
    static QString playerProgram();
    QString homePath() const { return home_.path(); }
    // Ends the program if it still runs (terminate, then kill) and returns its exit code.
    int stopPlayer();
    QProcess& player() { return player_; }
    // Everything the program wrote so far (debug builds log to the console).
    QString playerOutput();

    // The station's request log; `path` keeps only requests whose path (before "?") equals it.
    QList<StationRequest> requests(const QString& path = {});
    // X windows of the program that are mapped (visible): its main window and its tray icon.
    QStringList visibleWindows();
    // The program's main window (a visible window at least as wide as its minimum); empty while
    // there is none.
    QString mainWindow();
    // Name and size of an X window.
    static QString windowName(const QString& window);
    static QSize windowSize(const QString& window);
    // A picture of the whole screen.
    static QImage screenshot();
    // A picture of the main window's client area; null while it is not shown.
    QImage windowShot();
    // Presses the left mouse button at a place of the main window.
    bool click(QPoint place);
    // Gives the main window the keyboard focus and types keys into it, one after the other
    // (xdotool key names: "Tab", "space", "Return").
    bool keys(const QStringList& keys);
    // What the play button shows, read off a picture of the window.
    static Face face(const QImage& window);
    // Whether the tab at `place` is the selected one (its pill is light).
    static bool tabSelected(const QImage& window, QPoint place);
    // Keeps a picture beside the test's output for a failure message; returns where.
    static QString keep(const QImage& picture, const char* name);
    // The one line of text in a part of a picture, read by OCR (Ukrainian and English); `charset`
    // limits the characters it may read. Dashes are normalised to "—". `variant` picks one of
    // kReadVariants ways to prepare the picture for the OCR.
    static constexpr int kReadVariants = 3;
    static QString read(const QImage& picture, QRect part, const QString& charset = {},
                        bool lightOnDark = false, int variant = 0);
    // Whether the line reads as `expected` (letters and digits compared, case ignored; free text
    // may be one letter in ten off) in any of the ways to prepare it; `seen` collects what was
    // read.
    static bool reads(const QImage& picture, QRect part, const QString& expected,
                      const QString& charset = {}, bool lightOnDark = false,
                      QStringList* seen = nullptr);

    // The program's tray icon, embedded in the tray host; empty while there is none.
    static QString trayIcon();
    // Opens the tray menu with a right press and returns its window, or empty.
    QString openTrayMenu();
    // The tray menu's entries as the listener reads them (opens and closes the menu).
    QStringList trayMenuLabels();
    // Opens the tray menu and chooses an entry with the keyboard, by its position from the top
    // (0: "Показати вікно" ... 5: "Вийти"; the separator at 4 can't be chosen).
    bool chooseTrayEntry(int position);
    // Starts recording the null sink for the rest of the session and waits until sound data
    // flows (the recorder needs a moment to start).
    bool startRecording();
    // RMS level (0..1) of what the null sink played during the next `ms` milliseconds; -1 when
    // nothing was recorded.
    double soundLevel(int ms);
    // Runs a helper program and returns what it printed; empty on failure.
    static QByteArray run(const QString& program, const QStringList& arguments,
                          int timeoutMs = 10000);

private:
    StationProcess station_;
    QProcess player_;
    QTemporaryDir home_;
    QProcess recorder_;
    QByteArray recorded_; // s16le mono at 22050 Hz
    QString output_;
    QProcessEnvironment playerVariables_;
};
