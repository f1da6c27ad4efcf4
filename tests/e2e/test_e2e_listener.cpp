// A listener's session with the whole program against the demo station, judged by what the
// listener perceives: the window's pictures (probes at known places, text read by OCR), what
// reaches the sound card, the tray menu, and what the station was asked.
#include "support/e2e_session.h"

#include <QDate>
#include <QTest>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

constexpr int kStartMs = 60000; // a cold start under Xvfb and llvmpipe, generously

const QString kHi = QStringLiteral("/stream/hi.mp3");
const QString kLow = QStringLiteral("/stream/low.mp3");

Json getJson(const QString& url) {
    QNetworkAccessManager network;
    const HttpResult r = httpGet(network, url);
    return Json::parse(r.body.constData(), r.body.constData() + r.body.size(), nullptr, false);
}

QString text(const Json& json, const char* key) {
    return json.is_object() && json.contains(key) && json[key].is_string()
               ? QString::fromStdString(json[key].get<std::string>())
               : QString();
}

struct Entry {
    QString time; // "hh:mm"
    QString title;
};

// A day's schedule as the station serves it, in its own (day) order.
QList<Entry> daySchedule(const QString& url) {
    QNetworkAccessManager network;
    const HttpResult r = httpGet(network, url);
    QList<Entry> entries;
    for (const QByteArray& line : r.body.split('\n')) {
        const Json entry =
            Json::parse(line.constData(), line.constData() + line.size(), nullptr, false);
        if (entry.is_object())
            entries.append({text(entry, "time").left(5), text(entry, "meta")});
    }
    return entries;
}

// The program started against a healthy station, its window up and the title shown.
struct Started {
    E2eSession session;
    bool ok = false;

    explicit Started(const QStringList& stationArguments = {}) {
        if (!session.startStation(stationArguments) || !session.startPlayer())
            return;
        ok = eventually([this] { return E2eSession::face(session.windowShot()) == Face::Play; },
                        kStartMs);
    }
    QString why() { return session.station().output() + session.playerOutput(); }
    Face face() { return E2eSession::face(session.windowShot()); }
    qsizetype streamRequests(const QString& path) { return session.requests(path).size(); }
};

} // namespace

class TestE2eListener : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(
            !E2eSession::run(QStringLiteral("tesseract"), {QStringLiteral("--version")}).isEmpty(),
            "tesseract (scripts/setup) reads the screen");
    }

    // Play is heard and shows the pause face; pause silences it. A short pause resumes the
    // same connection; after more than 4 s, play opens a new one.
    void playPauseAndReconnect() {
        Started s;
        QVERIFY2(s.ok, qPrintable(s.why()));
        QVERIFY(s.session.startRecording());
        E2E_VERIFY_SILENT(s.session); // prepared, not playing

        QVERIFY(s.session.click(place::kPlayButton));
        QVERIFY(eventually([&] { return s.face() == Face::Pause; }, 10000));
        E2E_VERIFY_AUDIBLE(s.session);
        const qsizetype connections = s.streamRequests(kHi);
        QVERIFY(connections >= 1);

        // Back within a moment: the same connection plays on.
        QVERIFY(s.session.click(place::kPlayButton));
        QTest::qWait(1000); // a short pause, within the pause marker
        QVERIFY(s.session.click(place::kPlayButton));
        QVERIFY(eventually([&] { return s.face() == Face::Pause; }, 10000));
        E2E_VERIFY_AUDIBLE(s.session);
        QCOMPARE(s.streamRequests(kHi), connections);

        // A longer pause, silent: the live stream moved on, so play connects again.
        QElapsedTimer pause;
        pause.start();
        QVERIFY(s.session.click(place::kPlayButton));
        QVERIFY(eventually([&] { return s.face() == Face::Play; }, 4000));
        E2E_VERIFY_SILENT(s.session);
        QTest::qWait(int(std::max<qint64>(0, 5500 - pause.elapsed()))); // past the 4 s marker
        QVERIFY(s.session.click(place::kPlayButton));
        QVERIFY(eventually([&] { return s.streamRequests(kHi) == connections + 1; }, 15000));
        E2E_VERIFY_AUDIBLE(s.session);
        QCOMPARE(s.streamRequests(kLow), 0);
    }

    // The quality switch moves playback to the low-quality address and back, still heard.
    void qualitySwitchMovesTheStream() {
        Started s;
        QVERIFY2(s.ok, qPrintable(s.why()));
        QVERIFY(s.session.startRecording());
        QVERIFY(s.session.click(place::kPlayButton));
        QVERIFY(eventually([&] { return s.face() == Face::Pause; }, 10000));
        E2E_VERIFY_AUDIBLE(s.session); // the high-quality stream plays: its request is in
        const qsizetype high = s.streamRequests(kHi);
        QCOMPARE(s.streamRequests(kLow), 0);

        QVERIFY(s.session.click(place::kQualitySwitch));
        QVERIFY(eventually([&] { return s.streamRequests(kLow) == 1; }, 10000));
        E2E_VERIFY_AUDIBLE(s.session);
        QCOMPARE(s.face(), Face::Pause);

        QVERIFY(s.session.click(place::kQualitySwitch));
        QVERIFY(eventually([&] { return s.streamRequests(kHi) == high + 1; }, 10000));
        E2E_VERIFY_AUDIBLE(s.session);
        QCOMPARE(s.streamRequests(kLow), 1);
    }

    // By keyboard alone: Tab to the play face and Space, and the station is heard; Tab on to the
    // quality switch (past the three messenger buttons) and Space, and the low-quality stream is
    // requested.
    void keyboardOnly() {
        Started s;
        QVERIFY2(s.ok, qPrintable(s.why()));
        QVERIFY(s.session.startRecording());
        const QString tab = QStringLiteral("Tab");
        const QString space = QStringLiteral("space");
        QVERIFY(s.session.keys({tab, tab, space}));
        QVERIFY(eventually([&] { return s.face() == Face::Pause; }, 10000));
        E2E_VERIFY_AUDIBLE(s.session);
        QCOMPARE(s.streamRequests(kLow), 0);

        QVERIFY(s.session.keys({tab, tab, tab, tab, space}));
        QVERIFY(eventually([&] { return s.streamRequests(kLow) == 1; }, 10000));
        E2E_VERIFY_AUDIBLE(s.session);
        // Still playing (the face may take a moment to settle after the stream moved).
        QImage shot;
        const bool pause = eventually(
            [&] {
                shot = s.session.windowShot();
                return E2eSession::face(shot) == Face::Pause;
            },
            5000);
        E2E_VERIFY_SEEN(
            pause, shot, "keyboard",
            QStringLiteral("the face reads as %1").arg(faceName(E2eSession::face(shot))));
    }

    // A cold start lands on the Home tab with the play face and the title on air; a new title
    // appears within one poll period (4 s; the probe's own time on top).
    void titleChangeShowsWithinAPoll() {
        // Titles stay on air long enough not to change by themselves meanwhile.
        Started s({QStringLiteral("--title-period"), QStringLiteral("600")});
        QVERIFY2(s.ok, qPrintable(s.why()));
        QVERIFY(E2eSession::tabSelected(s.session.windowShot(), place::kHomeTab));
        // A title that fits the band (the station's own are now and then long enough to scroll).
        const QString onAir = QStringLiteral("Ранкова Ріка — Світло над містом");
        QVERIFY(s.session.station().control(QStringLiteral("/control/title?text=") +
                                            QString::fromUtf8(QUrl::toPercentEncoding(onAir))));
        QVERIFY(eventually(
            [&] { return E2eSession::reads(s.session.windowShot(), place::kTitleBand, onAir); },
            10000));

        const QString next = QStringLiteral("Вечірній Бриз — Пісня для перевірки");
        QVERIFY(s.session.station().control(QStringLiteral("/control/title?text=") +
                                            QString::fromUtf8(QUrl::toPercentEncoding(next))));
        // One poll period, and time to draw it on a loaded machine; then one picture. The time is
        // what is checked, so it is waited out: a probe takes a second or more of OCR, and
        // probing until then would leave the last picture short of it.
        QTest::qWait(4000 + 2000);
        QStringList seen;
        const bool shown =
            E2eSession::reads(s.session.windowShot(), place::kTitleBand, next, {}, false, &seen);
        QVERIFY2(shown, qPrintable(seen.join(QLatin1String(" | "))));
    }

    // The schedule tab: six dated days and "СЬОГОДНІ" at the right, today selected with the
    // "now playing" label and its entries latest first; an earlier day has no such label.
    void scheduleTab() {
        Started s;
        QVERIFY2(s.ok, qPrintable(s.why()));
        const Json config =
            getJson(s.session.station().baseUrl() + QStringLiteral("/app-config.php"));
        const Json& days = config.at("timeline").at("elements");
        QCOMPARE(int(days.size()), place::kDayButtons);
        const QString dayFolder = s.session.station().baseUrl() + text(config["timeline"], "path");
        const QString digits = QStringLiteral("0123456789.:");

        QVERIFY(s.session.click(place::kScheduleTab));
        QVERIFY(eventually(
            [&] { return E2eSession::tabSelected(s.session.windowShot(), place::kScheduleTab); },
            10000));
        // Today's rows, latest first: they are in once they read so. The station may have put
        // one more entry on air since the player read the day.
        const QList<Entry> today = daySchedule(dayFolder + text(days.back(), "url"));
        QVERIFY(!today.isEmpty());
        const int rows = int(std::min<qsizetype>(3, today.size()));
        QImage shot;
        const auto todayBackwards = [&] {
            shot = s.session.windowShot();
            bool matches = false;
            for (int skip = 0; skip <= 1 && !matches; ++skip) {
                matches = true;
                for (int row = 0; row < rows && matches; ++row) {
                    const qsizetype index = today.size() - 1 - skip - row;
                    if (index < 0)
                        break;
                    const Entry& e = today[index];
                    matches = E2eSession::reads(shot, place::rowTitle(row), e.title) &&
                              E2eSession::reads(shot, place::rowTime(row), e.time, digits, true);
                }
            }
            return matches;
        };
        E2E_VERIFY_SEEN(eventually(todayBackwards, 10000), shot, "rows",
                        "today's rows are not the day read backwards");

        // On the same picture: six dated days and today's, and the "now playing" label.
        QVERIFY(!E2eSession::tabSelected(shot, place::kHomeTab));
        for (int i = 0; i < place::kDayButtons; ++i) {
            const QRect button(place::kDayButtonX[i] - 45, place::kDayButtonY - 13, 90, 26);
            const bool isToday = i == place::kDayButtons - 1;
            QStringList seen;
            const bool read =
                isToday ? E2eSession::reads(shot, button.adjusted(-10, 0, 10, 0),
                                            QStringLiteral("СЬОГОДНІ"), {}, true, &seen)
                        : E2eSession::reads(shot, button, text(days[std::size_t(i)], "date"),
                                            digits, false, &seen);
            E2E_VERIFY_SEEN(
                read, shot, "days",
                QStringLiteral("day %1 read as %2").arg(i).arg(seen.join(QLatin1String(" | "))));
        }
        QVERIFY(E2eSession::reads(shot, place::kNowPlayingLabel, QStringLiteral("ЗАРАЗ ГРАЄ"), {},
                                  true));

        // The day before: its last entries first, no "now playing" label.
        QVERIFY(s.session.click(QPoint(place::kDayButtonX[5], place::kDayButtonY)));
        const QList<Entry> yesterday = daySchedule(dayFolder + text(days[5], "url"));
        QVERIFY(yesterday.size() > 3);
        const Entry& last = yesterday.last();
        const auto lastFirst = [&] {
            return E2eSession::reads(s.session.windowShot(), place::rowTitle(0, false), last.title);
        };
        E2E_VERIFY_SEEN(eventually(lastFirst, 10000), s.session.windowShot(), "day",
                        last.title + QStringLiteral(" not shown first"));
        shot = s.session.windowShot();
        QVERIFY(E2eSession::reads(shot, place::rowTime(0, false), last.time, digits, true));
        QVERIFY(E2eSession::reads(shot, place::rowTitle(1, false),
                                  yesterday[yesterday.size() - 2].title));
        // The probe that read the label on today's view finds none here.
        QVERIFY(!E2eSession::reads(shot, place::kNowPlayingLabel, QStringLiteral("ЗАРАЗ ГРАЄ"), {},
                                   true));
    }

    // The station going away turns the window offline within a few seconds, back on the Home
    // tab; coming back, the window recovers without a restart.
    void offlineFaceAndRecovery() {
        Started s;
        QVERIFY2(s.ok, qPrintable(s.why()));
        QVERIFY(s.session.click(place::kScheduleTab));
        QVERIFY(eventually(
            [&] { return E2eSession::tabSelected(s.session.windowShot(), place::kScheduleTab); },
            10000));

        QVERIFY(s.session.station().control(QStringLiteral("/control/fault/down")));
        // Home comes back, with the offline face.
        const auto offlineHome = [&] {
            const QImage shot = s.session.windowShot();
            return E2eSession::tabSelected(shot, place::kHomeTab) &&
                   E2eSession::face(shot) == Face::Offline;
        };
        E2E_VERIFY_SEEN(eventually(offlineHome, 15000), s.session.windowShot(), "offline",
                        "no offline face on Home");
        // Offline, the Schedule tab can't be opened.
        QVERIFY(s.session.click(place::kScheduleTab));
        QTest::qWait(1000); // negative check: the tab does not open
        QVERIFY(E2eSession::tabSelected(s.session.windowShot(), place::kHomeTab));

        QVERIFY(s.session.station().control(QStringLiteral("/control/fault/none")));
        QVERIFY(eventually([&] { return s.face() == Face::Play; }, 15000));
        QVERIFY(s.session.click(place::kScheduleTab));
        QVERIFY(eventually(
            [&] { return E2eSession::tabSelected(s.session.windowShot(), place::kScheduleTab); },
            10000));
        QCOMPARE(s.session.player().state(), QProcess::Running);
    }

    // The tray menu's entries do what their labels say, and the labels follow: play and pause,
    // the quality, hiding into the tray (the window closes into the tray and keeps playing),
    // showing the window, and "Вийти".
    void trayMenu() {
        Started s;
        QVERIFY2(s.ok, qPrintable(s.why()));
        QVERIFY(s.session.startRecording());
        const QStringList initial = {QStringLiteral("Показати вікно"), QStringLiteral("Грати"),
                                     QStringLiteral("Низька якість"),
                                     QStringLiteral("Згортати в трей"), QStringLiteral("Вийти")};
        QCOMPARE(s.session.trayMenuLabels(), initial);

        QVERIFY(s.session.chooseTrayEntry(1));
        QVERIFY(eventually([&] { return s.face() == Face::Pause; }, 10000));
        E2E_VERIFY_AUDIBLE(s.session);

        QVERIFY(s.session.chooseTrayEntry(2));
        QVERIFY(eventually([&] { return s.streamRequests(kLow) == 1; }, 10000));

        QVERIFY(s.session.chooseTrayEntry(3));
        const QStringList playingLabels = {QStringLiteral("Показати вікно"),
                                           QStringLiteral("Пауза"), QStringLiteral("Висока якість"),
                                           QStringLiteral("Не згортати в трей"),
                                           QStringLiteral("Вийти")};
        QStringList labels;
        (void)eventually([&] { return (labels = s.session.trayMenuLabels()) == playingLabels; },
                         10000);
        QCOMPARE(labels, playingLabels);

        // Closing hides the window into the tray; it keeps playing there.
        const QString window = s.session.mainWindow();
        E2eSession::run(QStringLiteral("wmctrl"),
                        {QStringLiteral("-i"), QStringLiteral("-c"), window});
        QVERIFY(eventually([&] { return s.session.mainWindow().isEmpty(); }, 10000));
        QCOMPARE(s.session.player().state(), QProcess::Running);
        E2E_VERIFY_AUDIBLE(s.session);

        QVERIFY(s.session.chooseTrayEntry(0));
        QVERIFY(eventually([&] { return !s.session.mainWindow().isEmpty(); }, 10000));
        QVERIFY(eventually(
            [&] { return E2eSession::windowSize(s.session.mainWindow()).width() == 1920; }, 10000));

        QVERIFY(s.session.chooseTrayEntry(1));
        QVERIFY(eventually([&] { return s.face() == Face::Play; }, 10000));
        E2E_VERIFY_SILENT(s.session);
        QVERIFY(s.session.chooseTrayEntry(2));
        const QStringList back = {initial[0], initial[1], initial[2],
                                  QStringLiteral("Не згортати в трей"), initial[4]};
        (void)eventually([&] { return (labels = s.session.trayMenuLabels()) == back; }, 10000);
        QCOMPARE(labels, back);

        QVERIFY(s.session.chooseTrayEntry(5));
        QVERIFY(
            eventually([&] { return s.session.player().state() == QProcess::NotRunning; }, 15000));
        QVERIFY2(s.session.player().exitStatus() == QProcess::NormalExit &&
                     s.session.player().exitCode() == 0,
                 qPrintable(s.session.playerOutput().right(900)));
    }
};

QTEST_MAIN(TestE2eListener)
#include "test_e2e_listener.moc"
