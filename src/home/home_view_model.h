#pragma once

#include "home/bloc.h"
#include "home/home_state.h"
#include "home/schedule_list_model.h"
#include "home/volume_control.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the views read of the player's state, and how they send it events. Made by the
// application shell around its HomeBloc. Every property follows the state machine's published
// states, and its notify signal is emitted only when its value changed: a state that changes the
// title alone re-evaluates what depends on the title, never the schedule.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application shell around its state machine.")
    Q_PROPERTY(bool isInited READ isInited NOTIFY isInitedChanged)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY isOfflineChanged)
    Q_PROPERTY(bool isLoadingTimeline READ isLoadingTimeline NOTIFY isLoadingTimelineChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isBestQuality READ isBestQuality NOTIFY isBestQualityChanged)
    // Playing, online, and no sound yet: the player connects or buffers.
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY isConnectingChanged)
    // The messenger links change together, with the configuration.
    Q_PROPERTY(QString telegram READ telegram NOTIFY socialChanged)
    Q_PROPERTY(QString viber READ viber NOTIFY socialChanged)
    Q_PROPERTY(QString whatsapp READ whatsapp NOTIFY socialChanged)
    Q_PROPERTY(QStringList dayDates READ dayDates NOTIFY dayDatesChanged)
    Q_PROPERTY(int selectedDayIndex READ selectedDayIndex NOTIFY selectedDayIndexChanged)
    // The listener's volume, 0 to 100 %, and whether it is muted (the level stays meanwhile).
    Q_PROPERTY(int volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    // The same object for the whole run; it resets itself when the entries change.
    Q_PROPERTY(ScheduleListModel* schedule READ schedule CONSTANT)

public:
    // `bloc` should outlive this object; if it goes first, the properties keep the last state
    // and the invokables do nothing.
    // `volume`, when given, should outlive this object too; without it the volume reads 100 %
    // and its invokables do nothing.
    explicit HomeViewModel(HomeBloc& bloc, QObject* parent = nullptr);
    HomeViewModel(HomeBloc& bloc, VolumeControl* volume, QObject* parent = nullptr);

    bool isInited() const { return shown_.isInited(); }
    bool isOffline() const { return shown_.isOffline(); }
    bool isLoadingTimeline() const { return shown_.isLoadingTimeline(); }
    QString title() const { return shown_.playInfo().title(); }
    bool isPlaying() const { return shown_.playInfo().isPlaying(); }
    bool isBestQuality() const { return shown_.playInfo().isBestQuality(); }
    bool isConnecting() const { return isPlaying() && !isOffline() && waitingForSound_; }
    // The messenger links; empty without a configuration.
    QString telegram() const { return social().telegram(); }
    QString viber() const { return social().viber(); }
    QString whatsapp() const { return social().whatsapp(); }
    // The `date` of each day of the configuration's schedule index, in order; the last one is
    // the current day.
    QStringList dayDates() const { return dayDates_; }
    int selectedDayIndex() const { return shown_.timelineInfo().selectedDayIndex(); }
    // The selected day's entries, latest first; no rows while none were loaded.
    ScheduleListModel* schedule() { return &schedule_; }
    int volume() const { return volume_.percent; }
    bool muted() const { return volume_.muted; }

    // Play or pause from the view, and pause only (the Pause key): HomeBloc::mayTogglePlay
    // decides.
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void pausePlay();
    Q_INVOKABLE void toggleQuality(bool isBestQuality);
    Q_INVOKABLE void selectDay(int index);
    // `notches` steps of 5 %, up for positive; unmutes.
    Q_INVOKABLE void stepVolume(int notches);
    Q_INVOKABLE void toggleMute();

signals:
    void isInitedChanged();
    void isOfflineChanged();
    void isLoadingTimelineChanged();
    void titleChanged();
    void isPlayingChanged();
    void isBestQualityChanged();
    void isConnectingChanged();
    void socialChanged();
    void dayDatesChanged();
    void selectedDayIndexChanged();
    void volumeChanged();
    void mutedChanged();

private:
    void show(const HomeState& state);
    void showVolume(ListenerVolume volume);
    void waitingForSoundChanged();
    Social social() const;

    QPointer<HomeBloc> bloc_;
    HomeState shown_;
    bool waitingForSound_ = false;
    QStringList dayDates_;
    ScheduleListModel schedule_;
    QPointer<VolumeControl> volumeControl_;
    ListenerVolume volume_;
};
