// The listener's volume over a recording audio repository, tray and preference store.
#include "home/volume_control.h"
#include "support/fake_audio_repository.h"
#include "support/test_env.h"
#include "support/tray_listener_rig.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
constexpr auto kRest = 80ms;

struct Rig {
    explicit Rig(ListenerVolume start = {}) {
        audio.volumes << start;
        control = std::make_unique<VolumeControl>(audio, *tray.listener, tray.preferences,
                                                  VolumeControlTimings{kRest});
    }
    QStringList stores() const { return tray.preferences.calls.filter("set"); }

    FakeAudioRepository audio;
    TrayListenerRig tray;
    std::unique_ptr<VolumeControl> control;
};

const QString kStation = QStringLiteral("Радіо Велмора");
} // namespace

class TestVolumeControl : public QObject {
    Q_OBJECT
private slots:
    void init() { useTestStandardPaths(); }

    // Steps of 5 % within 0 to 100 %, each heard at once; a step unmutes.
    void stepsAreFivePercentWithinTheRange_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<int>("notches");
        QTest::addColumn<int>("percent");
        QTest::newRow("one up") << 50 << false << 1 << 55;
        QTest::newRow("two down") << 50 << false << -2 << 40;
        QTest::newRow("up at the top") << 100 << false << 1 << 100;
        QTest::newRow("past the bottom") << 10 << false << -5 << 0;
        QTest::newRow("a step unmutes") << 30 << true << 1 << 35;
    }
    void stepsAreFivePercentWithinTheRange() {
        QFETCH(int, start);
        QFETCH(bool, muted);
        QFETCH(int, notches);
        QFETCH(int, percent);
        Rig rig(ListenerVolume{start, muted});
        rig.control->step(notches);
        QCOMPARE(rig.control->volume(), (ListenerVolume{percent, false}));
        QCOMPARE(rig.audio.listenerVolume(), (ListenerVolume{percent, false}));
    }

    void muteKeepsTheLevelToComeBackTo() {
        Rig rig(ListenerVolume{40, false});
        QSignalSpy changed(rig.control.get(), &VolumeControl::changed);
        rig.control->toggleMute();
        QCOMPARE(rig.audio.listenerVolume(), (ListenerVolume{40, true}));
        rig.control->toggleMute();
        QCOMPARE(rig.audio.listenerVolume(), (ListenerVolume{40, false}));
        QCOMPARE(changed.count(), 2);
        rig.control->setMuted(false); // no change: nothing sent, nothing announced
        rig.control->step(1);
        rig.control->step(-1);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(rig.audio.volumes.size(), 5); // the start, then one for each change
    }

    // Stored once the changes have rested, not on every notch: the last volume, both keys.
    void storedOnceAfterTheChangesRest() {
        Rig rig(ListenerVolume{50, false});
        for (int i = 0; i < 6; ++i) {
            rig.control->step(-1);
            QTest::qWait(int(kRest.count() / 4)); // notches closer than the rest
        }
        rig.control->toggleMute();
        QCOMPARE(rig.stores(), QStringList());
        QTRY_COMPARE(rig.stores(), (QStringList{"setInt(volume, 20)", "setBool(muted, true)"}));
        QTest::qWait(int(3 * kRest.count())); // negative check: stored once
        QCOMPARE(rig.stores().size(), 2);
    }

    // A change that has not rested when the program ends is stored as it ends, once; with
    // nothing waiting, nothing is written.
    void aChangeNotRestedIsStoredAtTheEnd() {
        Rig rig(ListenerVolume{50, false});
        const auto endProgram = [] {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        };
        endProgram();
        QCOMPARE(rig.stores(), QStringList());
        rig.control->step(-1);
        endProgram();
        QCOMPARE(rig.stores(), (QStringList{"setInt(volume, 45)", "setBool(muted, false)"}));
        QTest::qWait(int(3 * kRest.count())); // negative check: the timer no longer runs
        QCOMPARE(rig.stores().size(), 2);
    }

    // A store that fails is logged; the volume heard stays, and the next change tries again.
    void aFailingStoreIsLoggedAndTriedAtTheNextChange() {
        LogRecorder log;
        Rig rig(ListenerVolume{50, false});
        rig.tray.preferences.failing.insert("setInt");
        rig.control->step(1);
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        QCOMPARE(rig.audio.listenerVolume(), (ListenerVolume{55, false}));
        rig.tray.preferences.failing.clear();
        rig.control->step(1);
        QTRY_COMPARE(rig.stores().last(), QStringLiteral("setBool(muted, false)"));
        QCOMPARE(rig.tray.preferences.numbers.value("volume"), 60);
    }

    // While muted the tray's tooltip names the level; unmuted it is the station's name again.
    void theTrayTooltipNamesTheLevelWhileMuted() {
        const QString muted35 = kStation + QStringLiteral(" (звук вимкнено, гучність 35 %)");
        {
            Rig startsMuted(ListenerVolume{35, true});
            QTRY_COMPARE(startsMuted.tray.tray.toolTip, muted35);
        }
        Rig rig(ListenerVolume{35, false});
        rig.tray.tray.toolTip = kStation; // as the start-up set it
        rig.control->toggleMute();
        QTRY_COMPARE(rig.tray.tray.toolTip, muted35);
        rig.control->step(1); // unmutes
        QTRY_COMPARE(rig.tray.tray.toolTip, kStation);
        rig.control->setPercent(80);
        rig.control->toggleMute();
        QTRY_COMPARE(rig.tray.tray.toolTip,
                     kStation + QStringLiteral(" (звук вимкнено, гучність 80 %)"));
    }

    void theWheelOverTheTrayIconSteps() {
        Rig rig(ListenerVolume{50, true});
        rig.tray.tray.turnWheel(2);
        QCOMPARE(rig.control->volume(), (ListenerVolume{60, false}));
        rig.tray.tray.turnWheel(-1);
        QCOMPARE(rig.control->volume(), (ListenerVolume{55, false}));
    }

    void setPercentClampsAndUnmutes() {
        Rig rig(ListenerVolume{50, true});
        rig.control->setPercent(130);
        QCOMPARE(rig.control->volume(), (ListenerVolume{100, false}));
        rig.control->setPercent(-4);
        QCOMPARE(rig.control->volume(), (ListenerVolume{0, false}));
    }
};

QTEST_MAIN(TestVolumeControl)
#include "test_volume_control.moc"
