#include "home/home_view_model.h"
#include "support/home_rig.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

namespace {

QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [key, value] : entries)
        m.insert(key, value);
    return m;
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
        QCOMPARE(model.property("isBestQuality").toBool(), true);
        QCOMPARE(model.property("telegram").toString(), QString());
        QCOMPARE(model.property("viber").toString(), QString());
        QCOMPARE(model.property("whatsapp").toString(), QString());
        QCOMPARE(model.property("days").toList(), QVariantList());
        QCOMPARE(model.property("selectedDayIndex").toInt(), 0);
        QCOMPARE(model.property("hasTimeline").toBool(), false);
        QCOMPARE(model.property("timeline").toList(), QVariantList());
    }

    void followsThePublishedStates() {
        HomeRig rig;
        rig.server.setAnswer(
            "/days/day2.txt",
            HttpAnswer::text("{\"meta\": null, \"time\": \"06:00\"}\n" + station::day2));
        HomeViewModel model(*rig.bloc);
        QSignalSpy changed(&model, &HomeViewModel::changed);
        rig.startUp();
        QTRY_VERIFY(model.property("hasTimeline").toBool());
        // One notification per published state.
        QCOMPARE(changed.size(), rig.states.size());

        QCOMPARE(model.property("isInited").toBool(), true);
        QCOMPARE(model.property("isOffline").toBool(), false);
        QCOMPARE(model.property("isLoadingTimeline").toBool(), false);
        QCOMPARE(model.property("title").toString(), QStringLiteral("Song A"));
        QCOMPARE(model.property("telegram").toString(),
                 QStringLiteral("tg://resolve?domain=velmora"));
        QCOMPARE(model.property("viber").toString(), QStringLiteral("viber://chat?number=1"));
        QCOMPARE(model.property("whatsapp").toString(), QStringLiteral("https://wa.me/1"));
        QCOMPARE(model.property("days").toList(),
                 (QVariantList{map({{"date", "14.12"}, {"url", "day1.txt"}}),
                               map({{"date", "15.12"}, {"url", "day2.txt"}})}));
        QCOMPARE(model.property("selectedDayIndex").toInt(), 1);
        QCOMPARE(model.property("timeline").toList(),
                 (QVariantList{map({{"name", ""}, {"startTime", "06:00"}}),
                               map({{"name", "News"}, {"startTime", "08:00"}}),
                               map({{"name", "Jazz"}, {"startTime", "09:30"}})}));
    }

    void invokablesSendEvents() {
        HomeRig rig;
        HomeViewModel model(*rig.bloc);
        rig.startUp();
        QTRY_VERIFY(model.property("hasTimeline").toBool());

        QVERIFY(QMetaObject::invokeMethod(&model, "togglePlay"));
        QTRY_VERIFY(model.property("isPlaying").toBool());

        QVERIFY(QMetaObject::invokeMethod(&model, "toggleQuality", Q_ARG(bool, false)));
        QTRY_VERIFY(!model.property("isBestQuality").toBool());
        QTRY_VERIFY(
            rig.audio.calls.contains("loadStream(" + QString::fromUtf8(station::urlLow) + ")"));

        QVERIFY(QMetaObject::invokeMethod(&model, "selectDay", Q_ARG(int, 0)));
        QTRY_COMPARE(model.property("selectedDayIndex").toInt(), 0);
        QTRY_COMPARE(model.property("timeline").toList(),
                     (QVariantList{map({{"name", "Morning"}, {"startTime", "07:00"}})}));
        QCOMPARE(rig.states.constLast().timelineInfo().selectedDayIndex(), 0);
    }

    void offlineShowsNoLinks() {
        HomeRig rig;
        rig.server.stop();
        HomeViewModel model(*rig.bloc);
        rig.startUp();
        QTRY_VERIFY(model.property("isOffline").toBool());
        QCOMPARE(model.property("isInited").toBool(), true);
        QCOMPARE(model.property("telegram").toString(), QString());
        QCOMPARE(model.property("days").toList(), QVariantList());
    }
};

QTEST_MAIN(TestHomeViewModel)
#include "test_home_view_model.moc"
