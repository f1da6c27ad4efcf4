/*
 * Records one start-up run: beginning clears the previous run, steps append spans, and finishing
 * stores end time and result before signalling.
 */
#include "common/startup_trace.h"

void StartupTrace::begin() {
    started_ = QDateTime::currentDateTimeUtc();
    ended_ = {};
    spans_.clear();
    ok_ = false;
}

void StartupTrace::step(const QString& description, const QDateTime& start, const QDateTime& end) {
    spans_.append({description, start, end});
}

void StartupTrace::finish(bool ok) {
    ended_ = QDateTime::currentDateTimeUtc();
    ok_ = ok;
    emit finished();
}
