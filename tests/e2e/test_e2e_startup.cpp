// The program under the private desktop against the demo station: what holds already, and the
// harness's own probes checked against known input.
#include "support/e2e_session.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kStartMs = 60000; // a cold start under Xvfb and llvmpipe, generously
} // namespace

class TestE2eStartup : public QObject {
    Q_OBJECT

private slots:
    // The program starts against the station and keeps running.
    void programStartsAndStays() {
        E2eSession session;
        QVERIFY2(session.startStation(), qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QTest::qWait(5000); // negative check: it does not end within its start
        QVERIFY2(session.player().state() == QProcess::Running, qPrintable(session.playerOutput()));
        // Builds that log to the console (debug, sanitizers) show no failure while starting: no
        // error-level line and no view that failed to load.
        const QString output = session.playerOutput();
        QVERIFY2(!output.contains(QStringLiteral(" E | ")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("failed to load component")), qPrintable(output));
        // The media backend started once the first page was on screen, not under the cover (or,
        // on a machine too slow to draw it within the latch's fallback, after that).
        QFile logFile(session.homePath() +
                      QStringLiteral("/data/Velmora/Velmora/logs/velmora.log"));
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QByteArray log = logFile.readAll();
        qsizetype pageShown = log.indexOf("First page on screen");
        if (pageShown < 0)
            pageShown = log.indexOf("No page on screen yet");
        const qsizetype backendStarted = log.indexOf("Media backend: ");
        QVERIFY2(pageShown >= 0 && backendStarted > pageShown, log.constData());
    }

    // A cold start shows the main window, titled with the program's name and maximized over
    // the screen's free area (the tray host's panel stays visible below it).
    void coldStartShowsMaximizedWindow() {
        E2eSession session;
        QVERIFY2(session.startStation(), qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QTRY_VERIFY_WITH_TIMEOUT(!session.mainWindow().isEmpty(), kStartMs);
        const QString window = session.mainWindow();
        QCOMPARE(E2eSession::windowName(window), QStringLiteral("Велмора"));
        QTRY_VERIFY_WITH_TIMEOUT(E2eSession::windowSize(window).width() == 1920, 10000);
        QVERIFY(E2eSession::windowSize(window).height() > 900);
        // Besides the main window, the tray icon is the program's.
        QCOMPARE(session.visibleWindows().size(), 2);
    }

    // The sound probe hears a tone played into the null sink and hears silence without it, so
    // the scenarios that judge "audible" and "silent" rest on a working probe.
    void soundProbeTellsToneFromSilence() {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("tone.wav"));
        E2eSession::run(QStringLiteral("sox"),
                        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), tone,
                         QStringLiteral("synth"), QStringLiteral("4"), QStringLiteral("sine"),
                         QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5")});
        QVERIFY(QFile::exists(tone));
        E2eSession session;
        QVERIFY(session.startRecording());
        const double silent = session.soundLevel(1000);
        QVERIFY2(silent >= 0 && silent < 0.01, qPrintable(QString::number(silent)));
        QProcess play;
        play.start(QStringLiteral("paplay"), {tone});
        QVERIFY(play.waitForStarted(5000));
        QTest::qWait(500); // past the recorder's lag: what is measured is the tone
        const double loud = session.soundLevel(1500);
        play.waitForFinished(10000);
        QVERIFY2(loud > 0.1, qPrintable(QString::number(loud)));
    }

    // The text probe reads a title drawn in the window's colours, accepts it with one letter
    // misread, and tells it from another title.
    void textProbeReadsATitle() {
        QImage picture(1100, 60, QImage::Format_RGB32);
        picture.fill(QColor(0xFF, 0xEE, 0xD4));
        QPainter painter(&picture);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(26);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0x67, 0x49, 0x21));
        painter.drawText(picture.rect(), Qt::AlignCenter,
                         QStringLiteral("Гурт «Полин» — Там, де небо"));
        painter.end();
        const QRect all = picture.rect();
        QStringList seen;
        QVERIFY2(E2eSession::reads(picture, all, QStringLiteral("Гурт «Полин» — Там, де небо"), {},
                                   false, &seen),
                 qPrintable(seen.join(QLatin1String(" | "))));
        QVERIFY(E2eSession::reads(picture, all, QStringLiteral("Гурт «Полін» — Там, де небо")));
        QVERIFY(!E2eSession::reads(picture, all, QStringLiteral("Марта Вишня — Там, де небо")));
        QVERIFY(!E2eSession::reads(picture, all, QStringLiteral("Гурт «Полин»")));
        QCOMPARE(editDistance(QStringLiteral("дует"), QStringLiteral("дуєт")), 1);
        QCOMPARE(editDistance(QStringLiteral("0157"), QStringLiteral("0154")), 1);
        QCOMPARE(editDistance(QString(), QStringLiteral("abc")), 3);
    }

    // The face probe tells the button's three faces apart, drawn from the program's own pictures
    // at their size in the maximized window, and reads no face where another screen covers the
    // place (the Schedule tab's white panel, the background).
    void faceProbeTellsTheFaces_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<int>("expected");
        const QColor background(0xE0, 0x9C, 0x5A);
        QTest::newRow("play") << "button_play" << background << int(Face::Play);
        QTest::newRow("pause") << "button_pause" << background << int(Face::Pause);
        QTest::newRow("offline") << "button_offline" << background << int(Face::Offline);
        QTest::newRow("white panel") << QString() << QColor(Qt::white) << int(Face::Unknown);
        QTest::newRow("greige panel")
            << QString() << QColor(0xE6, 0xDD, 0xD2) << int(Face::Unknown);
        QTest::newRow("background") << QString() << background << int(Face::Unknown);
    }
    void faceProbeTellsTheFaces() {
        QFETCH(QString, picture);
        QFETCH(QColor, ground);
        QFETCH(int, expected);
        QImage window(1920, 1029, QImage::Format_RGB32);
        window.fill(ground);
        if (!picture.isEmpty()) {
            const QImage face(QStringLiteral(VELMORA_FACE_PICTURES "/%1.png").arg(picture));
            QVERIFY(!face.isNull());
            // The face is 159 px wide in the maximized window.
            const QImage shown = face.scaledToWidth(159, Qt::SmoothTransformation);
            QPainter painter(&window);
            painter.drawImage(place::kPlayButton - QPoint(shown.width() / 2, shown.height() / 2),
                              shown);
        }
        QCOMPARE(faceName(E2eSession::face(window)), faceName(Face(expected)));
    }

    // The screen probe sees the desktop at its full size.
    void screenshotOfTheDesktop() {
        const QImage screen = E2eSession::screenshot();
        QVERIFY(!screen.isNull());
        QCOMPARE(screen.size(), QSize(1920, 1080));
    }
};

QTEST_MAIN(TestE2eStartup)
#include "test_e2e_startup.moc"
