#pragma once

#include "common/process_singleton.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// What the start-up run took, step by step, for the crash reporter's performance trace. The
// start-up executor writes it; whoever wants it listens for `finished`. Nothing here costs more
// than two clock readings a step.
class StartupTrace : public QObject, public ProcessSingleton<StartupTrace> {
    Q_OBJECT
public:
    struct Span {
        QString description; // the step's result type ("CustomTrayListener")
        QDateTime start, end;
    };

    // A run starts: what an earlier run noted is forgotten.
    void begin();
    void step(const QString& description, const QDateTime& start, const QDateTime& end);
    // The run has ended, its steps done (`ok`) or not.
    void finish(bool ok);

    const QDateTime& started() const { return started_; }
    const QDateTime& ended() const { return ended_; }
    const QList<Span>& spans() const { return spans_; }
    bool ok() const { return ok_; }

signals:
    void finished();

private:
    friend ProcessSingleton<StartupTrace>;
    using QObject::QObject;
    QDateTime started_, ended_;
    QList<Span> spans_;
    bool ok_ = false;
};
