#pragma once

#include "home/bloc.h"
#include "home/home_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the views read of the player's state, and how they send it events. Made by the
// application shell around its HomeBloc; every property follows the state machine's published
// states and is re-notified through `changed()` on each of them.
class HomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application shell around its state machine.")
    Q_PROPERTY(bool isInited READ isInited NOTIFY changed)
    Q_PROPERTY(bool isOffline READ isOffline NOTIFY changed)
    Q_PROPERTY(bool isLoadingTimeline READ isLoadingTimeline NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool isBestQuality READ isBestQuality NOTIFY changed)
    Q_PROPERTY(QString telegram READ telegram NOTIFY changed)
    Q_PROPERTY(QString viber READ viber NOTIFY changed)
    Q_PROPERTY(QString whatsapp READ whatsapp NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(int selectedDayIndex READ selectedDayIndex NOTIFY changed)
    Q_PROPERTY(bool hasTimeline READ hasTimeline NOTIFY changed)
    Q_PROPERTY(QVariantList timeline READ timeline NOTIFY changed)

public:
    // `bloc` should outlive this object; if it goes first, the properties read as the initial
    // state and the invokables do nothing.
    explicit HomeViewModel(HomeBloc& bloc, QObject* parent = nullptr);

    // No caller in the program; tests use it.
    HomeBloc* bloc() const { return bloc_; }

    bool isInited() const { return current().isInited(); }
    bool isOffline() const { return current().isOffline(); }
    bool isLoadingTimeline() const { return current().isLoadingTimeline(); }
    QString title() const { return current().playInfo().title(); }
    bool isPlaying() const { return current().playInfo().isPlaying(); }
    bool isBestQuality() const { return current().playInfo().isBestQuality(); }
    // The messenger links; empty without a configuration.
    QString telegram() const;
    QString viber() const;
    QString whatsapp() const;
    // One {date, url} map per day of the configuration's schedule index, in order.
    QVariantList days() const;
    int selectedDayIndex() const { return current().timelineInfo().selectedDayIndex(); }
    // Whether the selected day's entries were loaded (possibly none).
    bool hasTimeline() const { return current().timelineInfo().timeline() != nullptr; }
    // One {name, startTime} map per entry of the selected day, in file order; an absent text
    // reads as empty. Empty when nothing was loaded.
    QVariantList timeline() const;

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void toggleQuality(bool isBestQuality);
    Q_INVOKABLE void selectDay(int index);

signals:
    void changed();

private:
    const HomeState& current() const;

    QPointer<HomeBloc> bloc_;
};
