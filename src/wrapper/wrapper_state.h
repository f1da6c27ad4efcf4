#pragma once

#include "common/process_singleton.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The state of the main frame: the selected tab (0 Home, 1 Schedule) and the start-up flag under
// which the frame stays covered in white. There is one main frame per run, so one state; the
// schedule panel reaches it through `updateState`.
//
// At start Schedule is selected, so that the schedule list is laid out first; its first layout
// calls `updateState`, which selects Home and drops the cover after that frame.
class WrapperState : public QObject, public ProcessSingleton<WrapperState> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool startingUp READ startingUp NOTIFY startingUpChanged)

public:
    static constexpr int homeTab = 0;
    static constexpr int scheduleTab = 1;

    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);
    bool startingUp() const { return startingUp_; }

    // After the current frame: if the start-up flag is still set, select Home and clear the flag.
    // Calls before that coalesce into one.
    Q_INVOKABLE static void updateState();

    // The frame drew a state: after that frame, an offline state sends the frame back to Home.
    Q_INVOKABLE void stateDrawn(bool isOffline);

    // A tap on a tab: selects it; while offline Home is selected again at once, so the Schedule
    // tab can't be opened offline.
    Q_INVOKABLE void selectTab(int index, bool isOffline);

    // Back to the state of a new frame (tests).
    Q_INVOKABLE void reset();

signals:
    void currentIndexChanged();
    void startingUpChanged();

private:
    friend ProcessSingleton<WrapperState>;
    explicit WrapperState(QObject* parent = nullptr);
    void redraw();

    int currentIndex_ = scheduleTab;
    bool startingUp_ = true;
    bool redrawPending_ = false;
};
