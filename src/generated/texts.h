#pragma once

#include "generated/l10n.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The interface texts for the views: one read-only property per text, all re-notified when a
// load changes the current locale.
//
//     Text { text: Texts.nowPlaying }
class Texts : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON
    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    Q_PROPERTY(QString dailySchedule READ dailySchedule NOTIFY changed)
    Q_PROPERTY(QString dontHideInTray READ dontHideInTray NOTIFY changed)
    Q_PROPERTY(QString exit READ exit NOTIFY changed)
    Q_PROPERTY(QString hideInTray READ hideInTray NOTIFY changed)
    Q_PROPERTY(QString highQuality READ highQuality NOTIFY changed)
    Q_PROPERTY(QString home READ home NOTIFY changed)
    Q_PROPERTY(QString lowQuality READ lowQuality NOTIFY changed)
    Q_PROPERTY(QString mediaItemAlbum READ mediaItemAlbum NOTIFY changed)
    Q_PROPERTY(QString notificationTitle READ notificationTitle NOTIFY changed)
    Q_PROPERTY(
        QString notificationsChannelDescription READ notificationsChannelDescription NOTIFY changed)
    Q_PROPERTY(QString nowPlaying READ nowPlaying NOTIFY changed)
    Q_PROPERTY(QString pause READ pause NOTIFY changed)
    Q_PROPERTY(QString play READ play NOTIFY changed)
    Q_PROPERTY(QString playlist READ playlist NOTIFY changed)
    Q_PROPERTY(QString radio READ radio NOTIFY changed)
    Q_PROPERTY(QString showWindow READ showWindow NOTIFY changed)
    Q_PROPERTY(QString today READ today NOTIFY changed)
    Q_PROPERTY(QString writeTo READ writeTo NOTIFY changed)

public:
    explicit Texts(QObject* parent = nullptr);
    ~Texts() override;

    QString appName() const { return texts_.appName(); }
    QString dailySchedule() const { return texts_.dailySchedule(); }
    QString dontHideInTray() const { return texts_.dontHideInTray(); }
    QString exit() const { return texts_.exit(); }
    QString hideInTray() const { return texts_.hideInTray(); }
    QString highQuality() const { return texts_.highQuality(); }
    QString home() const { return texts_.home(); }
    QString lowQuality() const { return texts_.lowQuality(); }
    QString mediaItemAlbum() const { return texts_.mediaItemAlbum(); }
    QString notificationTitle() const { return texts_.notificationTitle(); }
    QString notificationsChannelDescription() const {
        return texts_.notificationsChannelDescription();
    }
    QString nowPlaying() const { return texts_.nowPlaying(); }
    QString pause() const { return texts_.pause(); }
    QString play() const { return texts_.play(); }
    QString playlist() const { return texts_.playlist(); }
    QString radio() const { return texts_.radio(); }
    QString showWindow() const { return texts_.showWindow(); }
    QString today() const { return texts_.today(); }
    QString writeTo() const { return texts_.writeTo(); }

signals:
    void changed();

private:
    AppLocalizations texts_;
    int listenerId_;
};
