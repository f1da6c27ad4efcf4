#pragma once

#include "station/station_process.h"

#include <QImage>
#include <QList>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

// The whole program against the demo station, observed the way a listener would: its window on
// the private display, what reaches the null sound sink, and what the station was asked.
// Needs scripts/with-desktop (DISPLAY with a window manager and tray host, PULSE_SERVER).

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
    // second start sees what the first one stored).
    bool startPlayer();
    // Ends the program if it still runs (terminate, then kill) and returns its exit code.
    int stopPlayer();
    QProcess& player() { return player_; }
    // Everything the program wrote so far (debug builds log to the console).
    QString playerOutput();

    // The station's request log; `path` keeps only requests whose path (before "?") equals it.
    QList<StationRequest> requests(const QString& path = {});
    // X windows of the program that are mapped (visible): its main window and its tray icon.
    QStringList visibleWindows();
    // The program's main window (a visible window at least 360 wide); empty while there is none.
    QString mainWindow();
    // Name and size of an X window.
    static QString windowName(const QString& window);
    static QSize windowSize(const QString& window);
    // A picture of the whole screen.
    static QImage screenshot();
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
};
