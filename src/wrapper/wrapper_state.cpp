/*
 * Keeps the selected tab and the start-up cover in step, with each selection going through one
 * setter that ignores unknown or unchanged indexes. Requests made during layout or drawing wait on
 * zero-delay timers, so they take effect in a later event loop turn.
 */
#include "wrapper/wrapper_state.h"

#include <QTimer>

WrapperState::WrapperState(QObject* parent)
    : QObject(parent) {}

void WrapperState::setCurrentIndex(int index) {
    if (index == currentIndex_ || (index != homeTab && index != scheduleTab))
        return;
    currentIndex_ = index;
    emit currentIndexChanged();
}

void WrapperState::updateState() {
    WrapperState* state = instance();
    if (state->redrawPending_)
        return;
    state->redrawPending_ = true;
    QTimer::singleShot(0, state, &WrapperState::redraw);
}

void WrapperState::redraw() {
    redrawPending_ = false;
    if (startingUp_) {
        // Home is selected before the flag drops, so handlers of startingUpChanged already see
        // index 0.
        setCurrentIndex(homeTab);
        startingUp_ = false;
        emit startingUpChanged();
    }
}

void WrapperState::stateDrawn(bool isOffline) {
    if (!isOffline)
        return;
    QTimer::singleShot(0, this, [this] { setCurrentIndex(homeTab); });
}

void WrapperState::selectTab(int index, bool isOffline) {
    setCurrentIndex(index);
    // Offline at Home, a tap on tab 1 takes the index 0, 1, 0 and signals twice.
    if (isOffline)
        setCurrentIndex(homeTab);
}

void WrapperState::reset() {
    redrawPending_ = false;
    setCurrentIndex(scheduleTab);
    if (!startingUp_) {
        startingUp_ = true;
        emit startingUpChanged();
    }
}
