/*
 * Puts the player on the D-Bus session bus as an MPRIS media player, so that desktop tools can
 * show and control it. Two adaptors expose the root and player interfaces; their getters read the
 * controls object's current state and their slots pass presses back to it as commands. The
 * constructor exports the object, then claims a service name, and throws if either fails; create
 * turns that into a log line and null. Afterwards publish stores each new state and announces only
 * the properties that changed.
 */
#include "platform/mpris_media_controls.h"

#include "common/errors.h"
#include "common/log.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <exception>

namespace {

// org.mpris.MediaPlayer2: the player as an application.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)

public:
    explicit MprisRootAdaptor(MprisMediaControls* controls)
        : QDBusAbstractAdaptor(controls)
        , controls_(controls) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return controls_->identity(); }
    QString desktopEntry() const { return controls_->desktopEntry(); }
    // Serves both list properties: with no schemes and no MIME types, clients have nothing to
    // offer to OpenUri.
    QStringList none() const { return {}; }

public slots:
    void Raise() { controls_->command(MediaControls::Command::Raise); }
    void Quit() { controls_->command(MediaControls::Command::Quit); }

private:
    // Also the adaptor's QObject parent, which deletes it, so the pointer stays valid for the
    // adaptor's life.
    MprisMediaControls* controls_;
};

// org.mpris.MediaPlayer2.Player: playback of the live stream.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanControl READ yes)

public:
    explicit MprisPlayerAdaptor(MprisMediaControls* controls)
        : QDBusAbstractAdaptor(controls)
        , controls_(controls) {}

    QString playbackStatus() const { return controls_->playbackStatus(); }
    QVariantMap metadata() const { return controls_->metadata(); }
    double one() const { return 1.0; }
    double volume() const { return controls_->state().volume; }
    // Hands the level on without storing it: volume() keeps answering with the published state's
    // level until publish brings another.
    void setVolume(double volume) { controls_->requestVolume(volume); }
    // Fixed at 0, in line with CanSeek being false.
    qlonglong position() const { return 0; }
    bool no() const { return false; }
    bool yes() const { return true; }
    bool canPlay() const { return controls_->state().canPlay; }
    bool canPause() const { return controls_->state().canPause; }

public slots:
    // Presses are passed on without a look at canPlay or canPause; those only tell the desktop
    // what to offer.
    void PlayPause() { controls_->command(MediaControls::Command::PlayPause); }
    void Play() { controls_->command(MediaControls::Command::Play); }
    void Pause() { controls_->command(MediaControls::Command::Pause); }
    void Stop() { controls_->command(MediaControls::Command::Stop); }
    // A live stream has no next or previous track and no position to go to.
    void Next() {}
    void Previous() {}
    void Seek(qlonglong offset) { Q_UNUSED(offset) }
    void SetPosition(const QDBusObjectPath& track, qlonglong position) {
        Q_UNUSED(track)
        Q_UNUSED(position)
    }
    // The player plays its station only (no URI schemes supported).
    void OpenUri(const QString& uri) { Q_UNUSED(uri) }

signals:
    void Seeked(qlonglong position);

private:
    MprisMediaControls* controls_;
};

QString statusName(MediaControlsState::Status status) {
    switch (status) {
    case MediaControlsState::Status::Playing:
        return QStringLiteral("Playing");
    case MediaControlsState::Status::Paused:
        return QStringLiteral("Paused");
    case MediaControlsState::Status::Stopped:
        // Leaves the switch for the return below, which also gives any value outside the
        // enumeration a valid MPRIS status.
        break;
    }
    return QStringLiteral("Stopped");
}

} // namespace

std::unique_ptr<MediaControls> MprisMediaControls::create(QDBusConnection bus,
                                                          const QString& identity,
                                                          const QString& desktopEntry) {
    if (!bus.isConnected()) {
        Log::info(QStringLiteral("Desktop media controls off: no session bus (%1)")
                      .arg(bus.lastError().message()));
        return nullptr;
    }
    // The constructor can only report a refusal by throwing. Catching it here lets the player
    // start without media controls.
    try {
        auto controls = std::make_unique<MprisMediaControls>(bus, identity, desktopEntry);
        Log::info(QStringLiteral("Desktop media controls on the session bus as ") +
                  controls->serviceName());
        return controls;
    } catch (const std::exception& failure) {
        Log::info(QStringLiteral("Desktop media controls off: ") +
                  QString::fromUtf8(failure.what()));
        return nullptr;
    }
}

MprisMediaControls::MprisMediaControls(QDBusConnection bus, QString identity, QString desktopEntry,
                                       QObject* parent)
    : MediaControls(parent)
    , bus_(std::move(bus))
    , identity_(std::move(identity))
    , desktopEntry_(std::move(desktopEntry)) {
    // As children of this object, the adaptors are what ExportAdaptors puts on the bus; the
    // QObject tree deletes them.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    // The object is exported before a name is claimed, so a client that reacts to the new name
    // already finds the interfaces behind it.
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this,
                             QDBusConnection::ExportAdaptors))
        throw Error(QStringLiteral("the session bus refused the media player object: ") +
                    bus_.lastError().message());
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.velmora");
    // The process id keeps a second running player apart: with pid 4321 it becomes
    // org.mpris.MediaPlayer2.velmora.instance4321.
    const QString ownName =
        name + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    // The plain name comes first; the one with the pid is tried only when that is refused, for
    // example because another instance holds it. The name obtained is kept for the destructor to
    // release.
    for (const QString& candidate : {name, ownName}) {
        if (bus_.registerService(candidate)) {
            serviceName_ = candidate;
            return;
        }
    }
    // Read before the next bus call, which could replace the last error. The object must be
    // unregistered here because a constructor that throws never gets its destructor run.
    const QString reason = bus_.lastError().message();
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    throw Error(QStringLiteral("the session bus refused the media player's name: ") + reason);
}

MprisMediaControls::~MprisMediaControls() {
    // A lost connection has no name or object left to withdraw.
    if (!bus_.isConnected())
        return;
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(QString::fromLatin1(objectPath));
}

QString MprisMediaControls::playbackStatus() const {
    return statusName(state_.status);
}

QVariantMap MprisMediaControls::metadata() const {
    QVariantMap map;
    // The track id is present even with no title or station, and must be a D-Bus object path
    // rather than a plain string. With track_ at 5 it ends in /OnAir/5.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(
                   QDBusObjectPath(QStringLiteral("/org/velmora/Velmora/OnAir/%1").arg(track_))));
    // Unknown texts are left out of the map instead of being sent as empty strings.
    if (!state_.title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), state_.title);
    if (!state_.station.isEmpty()) {
        // MPRIS defines the artist as a list of strings but the album as a single string, hence
        // the different types for the same station name.
        map.insert(QStringLiteral("xesam:artist"), QStringList{state_.station});
        map.insert(QStringLiteral("xesam:album"), state_.station);
    }
    return map;
}

void MprisMediaControls::publish(const MediaControlsState& state) {
    const MediaControlsState before = state_;
    // Stored before the comparisons, because playbackStatus() and metadata() below read state_ and
    // would otherwise announce the old values.
    state_ = state;
    QVariantMap changed;
    if (state.status != before.status)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    if (state.title != before.title || state.station != before.station) {
        // A new title counts as a new track, so the id moves on before metadata() builds its path:
        // from 4 to 5, say. A change of station alone sends new metadata under the same id.
        if (state.title != before.title)
            ++track_;
        changed.insert(QStringLiteral("Metadata"), metadata());
    }
    if (state.canPlay != before.canPlay)
        changed.insert(QStringLiteral("CanPlay"), state.canPlay);
    if (state.canPause != before.canPause)
        changed.insert(QStringLiteral("CanPause"), state.canPause);
    if (state.volume != before.volume)
        changed.insert(QStringLiteral("Volume"), state.volume);
    // Publishing an equal state puts no signal on the bus.
    if (!changed.isEmpty())
        announce(changed);
}

// Qt doesn't send PropertiesChanged for an adaptor's properties by itself, so the signal is built
// by hand. Without it, clients that cache properties would keep showing old values.
void MprisMediaControls::announce(const QVariantMap& changed) {
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The arguments follow the signal's signature: interface, changed values, then names of
    // properties invalidated without a value. The last list is empty because each change carries
    // its value. Everything publish announces belongs to the player interface.
    signal << QString::fromLatin1(playerInterface) << changed << QStringList();
    bus_.send(signal);
}

#include "mpris_media_controls.moc"
