#pragma once

#include "platform/media_controls.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>
#include <memory>

// The player on the D-Bus session bus as a freedesktop media player (the interfaces
// org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player at /org/mpris/MediaPlayer2), which is
// how Linux desktops reach media keys, lock screens, sound menus and command-line controllers.
//
// What it offers: Identity and DesktopEntry, Raise and Quit; PlaybackStatus, Metadata
// (mpris:trackid, xesam:title, the station as xesam:artist and xesam:album), CanPlay and
// CanPause as published; CanControl true; no seeking, no next or previous track, no URIs to
// open (those calls do nothing, as the interface asks of a player that can't). Rate reads 1.0.
// Volume reads the published level (0.0 while muted); setting it emits `volumeRequested`, and
// what the player makes of it comes back through `publish`.
// Every change of a published property is announced with PropertiesChanged.
//
// Method calls only emit `commandReceived`; nothing is decided here.
class MprisMediaControls : public MediaControls {
    Q_OBJECT
public:
    static constexpr const char* objectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* rootInterface = "org.mpris.MediaPlayer2";
    static constexpr const char* playerInterface = "org.mpris.MediaPlayer2.Player";

    // The controls on `bus`, or null when the bus isn't connected or refuses them; one info
    // line says which.
    static std::unique_ptr<MediaControls> create(QDBusConnection bus, const QString& identity,
                                                 const QString& desktopEntry);

    // Registers on `bus` as "org.mpris.MediaPlayer2.velmora", or with ".instance" and the
    // process id appended when another process holds that name. Throws Error when the bus
    // refuses the object or both names.
    MprisMediaControls(QDBusConnection bus, QString identity, QString desktopEntry,
                       QObject* parent = nullptr);
    ~MprisMediaControls() override;

    void publish(const MediaControlsState& state) override;

    // The bus name it holds.
    QString serviceName() const { return serviceName_; }

    // Read by the two interfaces.
    const MediaControlsState& state() const { return state_; }
    const QString& identity() const { return identity_; }
    const QString& desktopEntry() const { return desktopEntry_; }
    QString playbackStatus() const;
    QVariantMap metadata() const;
    void command(Command command) { emit commandReceived(command); }
    void requestVolume(double volume) { emit volumeRequested(volume); }

private:
    void announce(const QVariantMap& changed);

    QDBusConnection bus_;
    QString identity_;
    QString desktopEntry_;
    QString serviceName_;
    MediaControlsState state_;
    // Counts the titles shown, so that each gets a track id of its own.
    int track_ = 0;
};
