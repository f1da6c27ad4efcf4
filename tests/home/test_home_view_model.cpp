/*
 * Drives a HomeViewModel over the bloc of a HomeRig and checks what its properties, signals and
 * schedule model show. Events enter through the view model's invokables, looked up by name, or
 * straight into the bloc; the states that come out are read back through the named properties.
 * Bloc results are awaited with QTRY macros, while volume calls are compared at once. Each test
 * declares the rig before the model, so that the model, which holds on to the rig's bloc, is
 * destroyed first.
 */
#include "home/home_view_model.h"
#include "home/volume_control.h"
#include "support/home_rig.h"
#include "support/test_env.h"

#include <QAbstractItemModel>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <map>
#include <memory>

namespace {

// Every notify signal of the view model, and the schedule's resets, counted.
class NotifySpies {
public:
    // Finds the signals through the meta-object, so a signal added to HomeViewModel is counted
    // without a change here. The map is keyed by bare name: of two overloads only the later one
    // would keep its spy.
    explicit NotifySpies(HomeViewModel& model) {
        const QMetaObject& meta = HomeViewModel::staticMetaObject;
        // Starting at methodOffset() leaves out what QObject itself declares, such as destroyed
        // and objectNameChanged.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod m = meta.method(i);
            if (m.methodType() == QMetaMethod::Signal)
                spies_[QString::fromLatin1(m.name())] = std::make_unique<QSignalSpy>(&model, m);
        }
        // The schedule is an object of its own, so its reset is not among the view model's
        // signals. The space in the key keeps it apart from any signal name.
        spies_[QStringLiteral("schedule reset")] =
            std::make_unique<QSignalSpy>(model.schedule(), &QAbstractItemModel::modelReset);
    }
    // "name xCOUNT" of every signal emitted since the last call, by name.
    QStringList take() {
        QStringList out;
        // The map goes through its keys in sorted order, so expected lists must be sorted by name
        // too: "schedule reset" comes before "selectedDayIndexChanged".
        for (auto& [name, spy] : spies_) {
            if (!spy->isEmpty())
                out << QStringLiteral("%1 x%2").arg(name).arg(spy->size());
            // Emptied after its size is read, so the next call counts from zero.
            spy->clear();
        }
        return out;
    }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> spies_;
};

// The schedule's rows as "startTime name", in list order.
QStringList rows(HomeViewModel& model) {
    QStringList out;
    QAbstractItemModel* schedule = model.schedule();
    for (int row = 0; row < schedule->rowCount(); ++row) {
        const QModelIndex index = schedule->index(row, 0);
        // An entry without a name still gets the separating blank, so it reads "06:00 " with a
        // trailing space.
        out << schedule->data(index, ScheduleListModel::StartTimeRole).toString() +
                   QLatin1Char(' ') + schedule->data(index, ScheduleListModel::NameRole).toString();
    }
    return out;
}

} // namespace

class TestHomeViewModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestStandardPaths(); }

    void beforeStartUpReadsTheInitialState() {
        HomeRig rig;
        HomeViewModel model(*rig.bloc);
        QCOMPARE(model.property("isInited").toBool(), false);
        QCOMPARE(model.property("isOffline").toBool(), false);
        QCOMPARE(model.property("isLoadingTimeline").toBool(), false);
        QCOMPARE(model.property("title").toString(), QString());
        QCOMPARE(model.property("isPlaying").toBool(), false);
        // The one flag here that starts as true.
        QCOMPARE(model.property("isBestQuality").toBool(), true);
        QCOMPARE(model.property("telegram").toString(), QString());
        QCOMPARE(model.property("viber").toString(), QString());
        QCOMPARE(model.property("whatsapp").toString(), QString());
        QCOMPARE(model.property("dayDates").toStringList(), QStringList());
        QCOMPARE(model.property("selectedDayIndex").toInt(), 0);
        QCOMPARE(model.schedule()->rowCount(), 0);
    }

    void followsThePublishedStates() {
        HomeRig rig;
        // Set before start-up, which fetches the document. The extra line in front adds an entry
        // with null meta to the two of day2, which makes the three rows awaited below.
        rig.server.setAnswer(
            "/days/day2.txt",
            HttpAnswer::text("{\"meta\": null, \"time\": \"06:00\"}\n" + station::day2));
        HomeViewModel model(*rig.bloc);
        rig.startUp();
        QTRY_COMPARE(model.schedule()->rowCount(), 3);

        QCOMPARE(model.property("isInited").toBool(), true);
        QCOMPARE(model.property("isOffline").toBool(), false);
        QCOMPARE(model.property("isLoadingTimeline").toBool(), false);
        QCOMPARE(model.property("title").toString(), QStringLiteral("Song A"));
        QCOMPARE(model.property("telegram").toString(),
                 QStringLiteral("tg://resolve?domain=velmora"));
        QCOMPARE(model.property("viber").toString(), QStringLiteral("viber://chat?number=1"));
        QCOMPARE(model.property("whatsapp").toString(), QStringLiteral("https://wa.me/1"));
        QCOMPARE(model.property("dayDates").toStringList(),
                 (QStringList{QStringLiteral("14.12"), QStringLiteral("15.12")}));
        // Index 1 is the second date, 15.12, whose rows come from day2.txt.
        QCOMPARE(model.property("selectedDayIndex").toInt(), 1);
        // The latest entry first; an entry without a name reads as empty.
        QCOMPARE(rows(model),
                 (QStringList{QStringLiteral("09:30 Jazz"), QStringLiteral("08:00 News"),
                              QStringLiteral("06:00 ")}));
    }

    // A state notifies only what it changed: a new title re-evaluates the title, never the
    // schedule or the links.
    void notifiesOnlyWhatChanged_data() {
        // Picks the branch in the test body; a text other than title, play or quality ends in the
        // day branch.
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("notified");
        QTest::newRow("a new title") << "title" << QStringList{QStringLiteral("titleChanged x1")};
        QTest::newRow("play") << "play" << QStringList{QStringLiteral("isPlayingChanged x1")};
        QTest::newRow("low quality")
            << "quality" << QStringList{QStringLiteral("isBestQualityChanged x1")};
        // Loading (entries cleared), then loaded.
        QTest::newRow("another day") << "day"
                                     << QStringList{QStringLiteral("isLoadingTimelineChanged x2"),
                                                    QStringLiteral("schedule reset x2"),
                                                    QStringLiteral("selectedDayIndexChanged x1")};
    }

    void notifiesOnlyWhatChanged() {
        QFETCH(QString, event);
        QFETCH(QStringList, notified);
        HomeRig rig;
        HomeViewModel model(*rig.bloc);
        rig.startUp();
        QTRY_COMPARE(model.schedule()->rowCount(), 2);
        // Created once the start-up rows are in, so the signals that led there are not counted.
        NotifySpies spies(model);
        const qsizetype published = rig.states.size();

        if (event == QLatin1String("title")) {
            // Copies the current play info, so that the title is the only difference from the
            // state before.
            rig.bloc->add(HomeEvents::UpdatePlayingInfo{
                rig.bloc->state().playInfo().copyWith({.title = QStringLiteral("Song B")})});
        } else if (event == QLatin1String("play")) {
            QVERIFY(QMetaObject::invokeMethod(&model, "togglePlay"));
        } else if (event == QLatin1String("quality")) {
            QVERIFY(QMetaObject::invokeMethod(&model, "toggleQuality", Q_ARG(bool, false)));
        } else {
            QVERIFY(QMetaObject::invokeMethod(&model, "selectDay", Q_ARG(int, 0)));
            // Choosing a day publishes a loading state first, so the wait for a new state below
            // could end too early on its own. The single row of day 0 shows that loading is over.
            QTRY_COMPARE(rows(model), QStringList{QStringLiteral("07:00 Morning")});
        }
        // Every event here publishes at least one state.
        QTRY_VERIFY(rig.states.size() > published);
        quietFor(50ms); // negative check: nothing more is notified
        // Compares the whole list, so a signal that is not expected fails the test as much as a
        // missing one.
        QCOMPARE(spies.take(), notified);
    }

    void invokablesSendEvents() {
        HomeRig rig;
        HomeViewModel model(*rig.bloc);
        rig.startUp();
        QTRY_COMPARE(model.schedule()->rowCount(), 2);

        // invokeMethod returns false when no invokable has this name and these arguments, so the
        // call itself is checked as well as its effect.
        QVERIFY(QMetaObject::invokeMethod(&model, "togglePlay"));
        QTRY_VERIFY(model.property("isPlaying").toBool());
        QVERIFY(QMetaObject::invokeMethod(&model, "pausePlay"));
        QTRY_VERIFY(!model.property("isPlaying").toBool());

        QVERIFY(QMetaObject::invokeMethod(&model, "toggleQuality", Q_ARG(bool, false)));
        QTRY_VERIFY(!model.property("isBestQuality").toBool());
        // Awaited apart from the property, so the test does not depend on which of the two comes
        // first.
        QTRY_VERIFY(
            rig.audio.calls.contains("loadStream(" + QString::fromUtf8(station::urlLow) + ")"));

        QVERIFY(QMetaObject::invokeMethod(&model, "selectDay", Q_ARG(int, 0)));
        QTRY_COMPARE(model.property("selectedDayIndex").toInt(), 0);
        QTRY_COMPARE(rows(model), QStringList{QStringLiteral("07:00 Morning")});
        QCOMPARE(rig.states.constLast().timelineInfo().selectedDayIndex(), 0);
    }

    // The volume follows the listener's volume control, each property notified only when it
    // changed; its invokables step and mute. Without a control: 100 %, and they do nothing.
    void followsTheVolume() {
        HomeRig rig;
        // Must be there before the VolumeControl is built, which starts from this level.
        rig.audio.volumes << ListenerVolume{40, false};
        VolumeControl volume(rig.audio, *rig.listener, rig.preferences);
        HomeViewModel model(*rig.bloc, &volume);
        QCOMPARE(model.volume(), 40);
        QVERIFY(!model.muted());
        NotifySpies spies(model);
        // A step is 5 points: two of them take 40 to 50.
        model.stepVolume(2);
        QCOMPARE(model.volume(), 50);
        QCOMPARE(spies.take(), QStringList{"volumeChanged x1"});
        model.toggleMute();
        QVERIFY(model.muted());
        QCOMPARE(model.volume(), 50);
        QCOMPARE(spies.take(), QStringList{"mutedChanged x1"});
        // From 50 and muted, one step down gives 45 and sound again, hence two signals from one
        // call.
        model.stepVolume(-1); // unmutes
        QCOMPARE(spies.take(), (QStringList{"mutedChanged x1", "volumeChanged x1"}));
        QCOMPARE(rig.audio.listenerVolume(), (ListenerVolume{45, false}));

        HomeViewModel without(*rig.bloc);
        QCOMPARE(without.volume(), 100);
        without.stepVolume(1);
        without.toggleMute();
        // Had the calls reached this control, the step would have raised it to 50 and the toggle
        // muted it.
        QCOMPARE(volume.volume(), (ListenerVolume{45, false}));
    }

    void offlineShowsNoLinks() {
        HomeRig rig;
        // Stopped before start-up, so the configuration is never received.
        rig.server.stop();
        HomeViewModel model(*rig.bloc);
        // Connected before start-up, so that a links signal sent on the way to offline would be
        // counted.
        QSignalSpy social(&model, &HomeViewModel::socialChanged);
        rig.startUp();
        QTRY_VERIFY(model.property("isOffline").toBool());
        QCOMPARE(model.property("isInited").toBool(), true);
        QCOMPARE(model.property("telegram").toString(), QString());
        QCOMPARE(model.property("dayDates").toStringList(), QStringList());
        // The empty configuration's links are as empty as none.
        QCOMPARE(social.size(), 0);
    }
};

QTEST_MAIN(TestHomeViewModel)
#include "test_home_view_model.moc"
