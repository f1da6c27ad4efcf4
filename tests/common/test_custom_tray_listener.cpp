#include "common/custom_tray_listener.h"
#include "common/errors.h"
#include "common/spawn.h"
#include "generated/l10n.h"
#include "support/fake_services.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "support/tray_listener_rig.h"

#include <QTest>
#include <memory>

namespace {

const QString showWindowLabel = QStringLiteral("Показати вікно");
const QString playLabel = QStringLiteral("Грати");
const QString lowQualityLabel = QStringLiteral("Низька якість");
const QString hideInTrayLabel = QStringLiteral("Згортати в трей");
const QString dontHideInTrayLabel = QStringLiteral("Не згортати в трей");
const QString exitLabel = QStringLiteral("Вийти");

QStringList labelsOf(const QList<TrayMenuItem>& menu) {
    QStringList labels;
    for (const TrayMenuItem& item : menu)
        labels.append(item.label.value_or(QStringLiteral("<none>")));
    return labels;
}

bool toggle(CustomTrayListener& listener) {
    return runTask(listener.toggleHideInTray()).succeeded();
}

} // namespace

class TestCustomTrayListener : public QObject {
    Q_OBJECT
private slots:
    void init() { useTestStandardPaths(); }

    void buildsTheSixEntryMenu_data() {
        QTest::addColumn<bool>("hideInTray");
        QTest::addColumn<QString>("loadedBefore");
        QTest::addColumn<QString>("position3");
        QTest::addColumn<QStringList>("windowCalls");
        QTest::newRow("hiding off") << false << "uk" << hideInTrayLabel << QStringList{};
        QTest::newRow("hiding on") << true << "uk" << dontHideInTrayLabel
                                   << QStringList{QStringLiteral("setPreventClose(true)")};
        QTest::newRow("Russian loaded last") << false << "ru" << hideInTrayLabel << QStringList{};
    }
    void buildsTheSixEntryMenu() {
        QFETCH(bool, hideInTray);
        QFETCH(QString, loadedBefore);
        QFETCH(QString, position3);
        QFETCH(QStringList, windowCalls);

        TrayListenerRig f(hideInTray, AppLocale::fromName(loadedBefore));
        const QList<TrayMenuItem>& menu = f.listener->menu();
        QCOMPARE(menu.size(), 6);

        const QList<std::optional<QString>> keys = {QStringLiteral("show_window"),
                                                    QStringLiteral("toggle_play"),
                                                    QStringLiteral("toggle_quality"),
                                                    QStringLiteral("hide_in_tray"),
                                                    std::nullopt,
                                                    QStringLiteral("exit_app")};
        for (int i = 0; i < menu.size(); ++i) {
            QCOMPARE(menu[i].key, keys[i]);
            QCOMPARE(menu[i].kind,
                     i == 4 ? TrayMenuItem::Kind::Separator : TrayMenuItem::Kind::Normal);
            QCOMPARE(menu[i].enabled, i != 4);
            for (int j = 0; j < i; ++j)
                QVERIFY(menu[i].id != menu[j].id);
        }
        QCOMPARE(labelsOf(menu), (QStringList{showWindowLabel, playLabel, lowQualityLabel,
                                              position3, QStringLiteral("<none>"), exitLabel}));
        QCOMPARE(f.listener->label(CustomTrayListener::HideInTray), position3);

        // Installed once as the context menu; the window is only touched for the flag.
        QCOMPARE(f.tray.calls, QStringList{QStringLiteral("setContextMenu")});
        QCOMPARE(f.tray.installedMenu, menu);
        QCOMPARE(f.window.calls, windowCalls);
        QCOMPARE(f.window.preventClose, hideInTray);
    }

    void keysWaitForTheSubscriberAndArriveLater() {
        TrayListenerRig f(false);
        f.tray.clickKey(QStringLiteral("toggle_play"));
        f.tray.clickKey(QStringLiteral("toggle_quality"));
        QCoreApplication::processEvents();

        QStringList received;
        f.listener->listen([&received](const QString& key) { received.append(key); });
        QVERIFY(received.isEmpty()); // not inside listen()
        f.tray.clickKey(QStringLiteral("hide_in_tray"));
        QVERIFY(received.isEmpty()); // not inside the click either
        QTRY_COMPARE(received,
                     (QStringList{QStringLiteral("toggle_play"), QStringLiteral("toggle_quality"),
                                  QStringLiteral("hide_in_tray")}));

        f.tray.clickKey(QStringLiteral("exit_app"));
        QTRY_COMPARE(received.size(), 4);
        QCOMPARE(received.last(), QStringLiteral("exit_app"));
    }

    void keyStreamHasOneSubscriber() {
        TrayListenerRig f(false);
        f.listener->listen([](const QString&) {});
        QVERIFY_THROWS_EXCEPTION(Error, f.listener->listen([](const QString&) {}));
    }

    void clickSteps_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("windowCalls");
        QTest::newRow("show_window") << "show_window" << QStringList{QStringLiteral("show")};
        QTest::newRow("exit_app") << "exit_app" << QStringList{QStringLiteral("destroy")};
        QTest::newRow("toggle_play") << "toggle_play" << QStringList{};
        QTest::newRow("toggle_quality") << "toggle_quality" << QStringList{};
        // The toggle itself is run by the subscriber, not by the click.
        QTest::newRow("hide_in_tray") << "hide_in_tray" << QStringList{};
    }
    void clickSteps() {
        QFETCH(QString, key);
        QFETCH(QStringList, windowCalls);
        TrayListenerRig f(false);
        // What the window and the tray had seen when the subscriber got the key.
        QStringList windowCallsSeen;
        int installsSeen = -1;
        QStringList received;
        f.listener->listen([&](const QString& k) {
            received.append(k);
            windowCallsSeen = f.window.calls;
            installsSeen = f.tray.menuInstallCount;
        });
        f.tray.clickKey(key);
        QTRY_COMPARE(received, QStringList{key});
        QCOMPARE(f.window.calls, windowCalls);
        QCOMPARE(windowCallsSeen, windowCalls);
        QCOMPARE(installsSeen, 2); // reinstalled by the click, before the key arrived
        QCOMPARE(f.tray.calls.count(QStringLiteral("popUpContextMenu")), 0);
    }

    void showWindowWhileVisibleKeepsItVisible() {
        TrayListenerRig f(false);
        f.window.visible = true;
        QStringList received;
        f.listener->listen([&received](const QString& k) { received.append(k); });
        f.tray.clickKey(QStringLiteral("show_window"));
        QTRY_COMPARE(received, QStringList{QStringLiteral("show_window")});
        QVERIFY(f.window.visible);
        QVERIFY(!f.window.calls.contains(QStringLiteral("hide")));
    }

    void clickOnTheSeparatorPassesTheEmptyKey() {
        TrayListenerRig f(false);
        QStringList received;
        f.listener->listen([&received](const QString& k) { received.append(k); });
        emit f.tray.menuItemClicked(f.listener->menu()[CustomTrayListener::Separator].id);
        QTRY_COMPARE(received, QStringList{QString()});
        QVERIFY(f.window.calls.isEmpty());
    }

    void iconPresses_data() {
        QTest::addColumn<int>("button"); // 0 left, 1 right, 2 release
        QTest::addColumn<QStringList>("windowCalls");
        QTest::addColumn<QStringList>("trayCalls");
        QTest::newRow("left") << 0 << QStringList{QStringLiteral("show")} << QStringList{};
        QTest::newRow("right") << 1 << QStringList{}
                               << QStringList{QStringLiteral("popUpContextMenu")};
        QTest::newRow("release") << 2 << QStringList{} << QStringList{};
    }
    void iconPresses() {
        QFETCH(int, button);
        QFETCH(QStringList, windowCalls);
        QFETCH(QStringList, trayCalls);
        TrayListenerRig f(false);
        f.tray.calls.clear();
        QStringList received;
        f.listener->listen([&received](const QString& k) { received.append(k); });
        if (button == 0)
            f.tray.pressLeft();
        else if (button == 1)
            f.tray.pressRight();
        else
            f.tray.release();
        QCoreApplication::processEvents();
        QCOMPARE(f.window.calls, windowCalls);
        QCOMPARE(f.tray.calls, trayCalls);
        QVERIFY(received.isEmpty()); // presses put nothing on the key stream
    }

    void closeRequest_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<QStringList>("windowCalls");
        QTest::newRow("tray shown") << true << QStringList{QStringLiteral("hide")};
        // Without a tray the hidden window could never come back: closing ends the program.
        QTest::newRow("no tray") << false << QStringList{QStringLiteral("destroy")};
    }
    void closeRequest() {
        QFETCH(bool, trayAvailable);
        QFETCH(QStringList, windowCalls);
        TrayListenerRig f(true);
        f.tray.available = trayAvailable;
        f.window.visible = true;
        f.window.calls.clear();
        f.window.requestClose();
        QCOMPARE(f.window.calls, windowCalls);
        QVERIFY(!f.window.visible);
    }

    void closeWithHidingOffEndsWithoutTheListener() {
        TrayListenerRig f(false);
        f.window.visible = true;
        f.window.requestClose();
        QVERIFY(f.window.destroyed);
        QVERIFY(f.window.calls.isEmpty());
    }

    void toggleTwiceReturnsToTheFirstState_data() {
        QTest::addColumn<bool>("start");
        QTest::newRow("from off") << false;
        QTest::newRow("from on") << true;
    }
    void toggleTwiceReturnsToTheFirstState() {
        QFETCH(bool, start);
        TrayListenerRig f(start);
        f.preferences.values.insert(QStringLiteral("hide_in_tray"), start);
        f.window.calls.clear();
        f.tray.calls.clear();

        const QString onText = QStringLiteral("true");
        const QString offText = QStringLiteral("false");
        const QString flipped = start ? offText : onText;
        QVERIFY(toggle(*f.listener));
        QCOMPARE(f.window.calls, (QStringList{QStringLiteral("isPreventClose"),
                                              QStringLiteral("setPreventClose(%1)").arg(flipped)}));
        QCOMPARE(f.window.preventClose, !start);
        QCOMPARE(f.preferences.calls,
                 QStringList{QStringLiteral("setBool(hide_in_tray, %1)").arg(flipped)});
        QCOMPARE(f.listener->label(CustomTrayListener::HideInTray),
                 start ? hideInTrayLabel : dontHideInTrayLabel);
        QCOMPARE(f.tray.calls, QStringList{QStringLiteral("setContextMenu")});
        QCOMPARE(f.tray.installedMenu[CustomTrayListener::HideInTray].label,
                 f.listener->label(CustomTrayListener::HideInTray));

        QVERIFY(toggle(*f.listener));
        QCOMPARE(f.window.preventClose, start);
        QCOMPARE(f.preferences.calls.size(), 2);
        QCOMPARE(f.preferences.values.value(QStringLiteral("hide_in_tray")), start);
        QCOMPARE(f.listener->label(CustomTrayListener::HideInTray),
                 start ? dontHideInTrayLabel : hideInTrayLabel);
        QCOMPARE(f.tray.installedMenu[CustomTrayListener::HideInTray].label,
                 f.listener->label(CustomTrayListener::HideInTray));
    }

    void toggleLabelsInUkrainianAfterAnotherLoad() {
        TrayListenerRig f(false);
        AppLocalizations::loadNow(AppLocale::fromName(QStringLiteral("ru")));
        QVERIFY(toggle(*f.listener));
        QCOMPARE(f.listener->label(CustomTrayListener::HideInTray), dontHideInTrayLabel);
    }

    void toggleStopsAtTheFailingStep_data() {
        QTest::addColumn<QString>("failingWindowOp");
        QTest::addColumn<QString>("failingPreferenceOp");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("writes");
        QTest::newRow("flag query") << "isPreventClose"
                                    << "" << hideInTrayLabel << false << 0;
        QTest::newRow("flag change") << "setPreventClose"
                                     << "" << dontHideInTrayLabel << false << 0;
        QTest::newRow("preference write") << ""
                                          << "setBool" << dontHideInTrayLabel << true << 1;
    }
    void toggleStopsAtTheFailingStep() {
        QFETCH(QString, failingWindowOp);
        QFETCH(QString, failingPreferenceOp);
        QFETCH(QString, label);
        QFETCH(bool, flag);
        QFETCH(int, writes);
        TrayListenerRig f(false);
        f.tray.calls.clear();
        f.window.failing.insert(failingWindowOp);
        f.preferences.failing.insert(failingPreferenceOp);

        const auto outcome = startTask(f.listener->toggleHideInTray());
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->failure);
        QVERIFY_THROWS_EXCEPTION(Error, std::rethrow_exception(outcome->failure));
        QCOMPARE(f.listener->label(CustomTrayListener::HideInTray), label);
        QCOMPARE(f.window.preventClose, flag);
        QCOMPARE(f.preferences.calls.size(), writes);
        QVERIFY(f.tray.calls.isEmpty()); // the menu was not reinstalled
    }

    void relabelShowsAfterUpdateMenu() {
        TrayListenerRig f(false);
        f.listener->setLabel(CustomTrayListener::TogglePlay, QStringLiteral("Пауза"));
        QCOMPARE(f.tray.installedMenu[CustomTrayListener::TogglePlay].label, playLabel);
        f.listener->updateMenu();
        QCOMPARE(f.tray.installedMenu[CustomTrayListener::TogglePlay].label,
                 QStringLiteral("Пауза"));
        QCOMPARE(f.tray.installedMenu[CustomTrayListener::TogglePlay].id,
                 f.listener->menu()[CustomTrayListener::TogglePlay].id);
    }
};

QTEST_MAIN(TestCustomTrayListener)
#include "test_custom_tray_listener.moc"
