#pragma once

#include "common/process_singleton.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

// Work that can wait until the listener sees a page: the first frame drawn after the white
// start-up cover has gone. Starting the media backend costs a few hundred ms on the GUI thread;
// started under the cover, it holds the first page back by as much.
//
// Open unless the program closes it, so tests and anything without a window never wait. The
// program closes it before its window is made; the main frame opens it after the first frame
// without the cover, and `fallback` after closing it opens anyway (an error view, a window that
// is never drawn).
class FirstPageLatch : public QObject, public ProcessSingleton<FirstPageLatch> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    void close(std::chrono::milliseconds fallback);
    // The first page has been drawn (logged when it opens the latch).
    Q_INVOKABLE void open();
    // Resumes once the latch is open: at once if it is.
    QCoro::Task<void> opened();

signals:
    void openedNow();

private:
    friend ProcessSingleton<FirstPageLatch>;
    explicit FirstPageLatch(QObject* parent = nullptr);
    void openFor(const QString& reason); // logs the reason when it opens

    bool open_ = true;
    QTimer fallback_;
};
