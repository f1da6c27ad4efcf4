/*
 * Checks how the process's one WrapperState changes tabs: at start-up, after a state is drawn
 * offline or online, and on taps. The object is shared by the cases, so init() resets it before
 * each. Changes due after a frame are first checked not to have happened and then awaited, while
 * selectTab() must act at once.
 */
#include "wrapper/wrapper_state.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class TestWrapperState : public QObject {
    Q_OBJECT
private slots:
    void init() {
        WrapperState::instance()->reset();
        QTest::qWait(1); // let a redraw left over from the last case pass (nothing tells when)
        // The second reset undoes what such a late redraw changed during the wait.
        WrapperState::instance()->reset();
    }

    void startsOnScheduleUnderTheCover() {
        WrapperState* state = WrapperState::instance();
        QCOMPARE(state->currentIndex(), WrapperState::scheduleTab);
        QVERIFY(state->startingUp());
    }

    // After the current frame, once: Home is selected and the cover dropped.
    void updateStateActsAfterTheFrame() {
        WrapperState* state = WrapperState::instance();
        QSignalSpy startingUp(state, &WrapperState::startingUpChanged);
        WrapperState::updateState();
        // Called twice on purpose: the signal count of 1 below shows that two requests before one
        // frame act once.
        WrapperState::updateState();
        // The event loop hasn't run since the calls, so the old state must still stand.
        QVERIFY(state->startingUp());
        QCOMPARE(state->currentIndex(), WrapperState::scheduleTab);
        QTRY_VERIFY(!state->startingUp());
        QCOMPARE(state->currentIndex(), WrapperState::homeTab);
        QCOMPARE(startingUp.size(), 1);

        // Later calls leave the selected tab and the flag alone.
        state->setCurrentIndex(WrapperState::scheduleTab);
        WrapperState::updateState();
        // Made after setCurrentIndex(), so it doesn't count that change.
        QSignalSpy tab(state, &WrapperState::currentIndexChanged);
        QVERIFY(!QTest::qWaitFor([&tab] { return tab.size() > 0; }, 50)); // nothing comes
        QCOMPARE(state->currentIndex(), WrapperState::scheduleTab);
        QCOMPARE(startingUp.size(), 1);
    }

    void offlineStateReturnsToHomeAfterTheFrame_data() {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("expected");
        QTest::newRow("offline") << true << int(WrapperState::homeTab);
        QTest::newRow("online") << false << int(WrapperState::scheduleTab);
    }

    void offlineStateReturnsToHomeAfterTheFrame() {
        QFETCH(bool, offline);
        QFETCH(int, expected);
        WrapperState* state = WrapperState::instance();
        state->setCurrentIndex(WrapperState::scheduleTab);
        state->stateDrawn(offline);
        // Not yet moved, even offline: the change must wait for the frame.
        QCOMPARE(state->currentIndex(), WrapperState::scheduleTab);
        QTRY_COMPARE(state->currentIndex(), expected);
        // The online row expects the tab it already has and passes the retry at once; only this
        // wait would show a late jump to Home.
        QTest::qWait(20); // negative check: it stays there
        QCOMPARE(state->currentIndex(), expected);
    }

    void tapsOnTabs_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("expected");
        // Each row starts on Home, so an expected 0 means the tap changed nothing: Schedule is
        // refused offline, and index 2 is ignored.
        QTest::newRow("Schedule online") << 1 << false << 1;
        QTest::newRow("Schedule offline") << 1 << true << 0;
        QTest::newRow("Home online") << 0 << false << 0;
        QTest::newRow("Home offline") << 0 << true << 0;
        QTest::newRow("no such tab") << 2 << false << 0;
    }

    void tapsOnTabs() {
        QFETCH(int, tab);
        QFETCH(bool, offline);
        QFETCH(int, expected);
        WrapperState* state = WrapperState::instance();
        state->setCurrentIndex(WrapperState::homeTab);
        state->selectTab(tab, offline);
        QCOMPARE(state->currentIndex(), expected);
    }
};

QTEST_MAIN(TestWrapperState)
#include "test_wrapper_state.moc"
