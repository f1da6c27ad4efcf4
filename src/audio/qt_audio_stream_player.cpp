#include "audio/qt_audio_stream_player.h"

#include "build_settings.h"
#include "common/address_rules.h"
#include "common/await_signal.h"
#include "common/errors.h"
#include "common/first_page_latch.h"
#include "common/log.h"
#include "platform/crash_reporter.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#if defined(Q_OS_LINUX)
#include <link.h>
#elif defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

using namespace std::chrono_literals;

namespace {
bool loadIsSettled(QMediaPlayer::MediaStatus status) {
    return status == QMediaPlayer::BufferingMedia || status == QMediaPlayer::LoadedMedia ||
           status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::InvalidMedia;
}
} // namespace

// The transitions of the source state, all of them.

void QtAudioStreamPlayer::SourceState::startOver(Restart why) {
    switch (why) {
    case Restart::newAddress:
        ++load_;
        failure_.reset();
        stage_ = Stage::opening;
        played_ = false;
        return;
    case Restart::reconnection:
        stage_ = Stage::opening;
        played_ = true; // a reconnection plays at once
        return;
    case Restart::release:
        stage_ = Stage::released;
        played_ = false;
        return;
    case Restart::timeout:
        stage_ = Stage::ended;
        played_ = false;
        return;
    }
}

void QtAudioStreamPlayer::SourceState::reported(QMediaPlayer::MediaStatus status,
                                                const QString& error) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        if (stage_ == Stage::opening)
            stage_ = Stage::loaded;
        return;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
        if (stage_ == Stage::loaded)
            stage_ = Stage::opening; // loading again: not loaded until it says so
        return;
    case QMediaPlayer::InvalidMedia:
        if (!failure_)
            failure_ = error.isEmpty() ? QStringLiteral("invalid media") : error;
        [[fallthrough]];
    case QMediaPlayer::EndOfMedia:
        // Ended for good, whatever it reports next (a pause turns EndOfMedia into LoadedMedia).
        if (stage_ == Stage::opening || stage_ == Stage::loaded)
            stage_ = Stage::ended;
        return;
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
        return;
    }
}

QtAudioStreamPlayer::QtAudioStreamPlayer(std::chrono::milliseconds loadTimeout,
                                         std::chrono::milliseconds stallLimit,
                                         MediaMessagePump::Beats beats, QObject* parent)
    : AudioStreamPlayer(parent)
    , pump_(beats)
    , stationBase_(QString::fromUtf8(build_settings::kStationBaseUrl), QUrl::StrictMode)
    , loadTimeout_(loadTimeout)
    , stallLimit_(stallLimit) {
    stallCheck_.setInterval(std::min<std::chrono::milliseconds>(stallLimit_ / 4, 1s));
    connect(&stallCheck_, &QTimer::timeout, this, &QtAudioStreamPlayer::watchProgress);
    releaseLater_.setSingleShot(true);
    releaseLater_.setInterval(250ms);
    connect(&releaseLater_, &QTimer::timeout, this, [this] {
        if (!playing_ && !sourceState_.played() && player_ && !player_->source().isEmpty())
            release();
    });
}

void QtAudioStreamPlayer::startBackend() {
    if (player_)
        return;
    pump_.adopt([this] {
        output_ = std::make_unique<QAudioOutput>();
        player_ = std::make_unique<QMediaPlayer>();
    });
    player_->setAudioOutput(output_.get());
    output_->setVolume(float(volume_));
    connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (player_->source().isEmpty() && status != QMediaPlayer::NoMedia)
                    return; // a late report on a source already let go
                sourceState_.reported(status, player_->errorString());
                notifyIfChanged();
                if (loadIsSettled(status))
                    emit loadSettled();
            });
    connect(player_.get(), &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (playing_ && !sounding_ && position > silentAt_)
            setSounding(true);
    });
    connect(player_.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error == QMediaPlayer::NoError)
                    return;
                sourceState_.failed(
                    text.isEmpty() ? QStringLiteral("media error %1").arg(int(error)) : text);
                emit loadSettled();
            });
    const QString backend = loadedMediaBackend();
    Log::info(QStringLiteral("Media backend: %1").arg(backend));
    CrashReporter::setTag(QStringLiteral("media_backend"), backend);
}

QtAudioStreamPlayer::~QtAudioStreamPlayer() {
    if (!player_)
        return;
    // The player must let go of the output before the output goes.
    player_->stop();
    player_->setAudioOutput(nullptr);
}

AudioStreamPlayer::ProcessingState
QtAudioStreamPlayer::stateOf(QMediaPlayer::MediaStatus status) const {
    switch (status) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        return ProcessingState::idle;
    case QMediaPlayer::LoadingMedia:
        return ProcessingState::loading;
    case QMediaPlayer::StalledMedia:
        return ProcessingState::buffering;
    case QMediaPlayer::BufferingMedia:
        return sourceState_.stage() == SourceState::Stage::loaded ? ProcessingState::ready
                                                                  : ProcessingState::buffering;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        return ProcessingState::ready;
    case QMediaPlayer::EndOfMedia:
        return ProcessingState::completed;
    }
    return ProcessingState::idle;
}

AudioStreamPlayer::ProcessingState QtAudioStreamPlayer::processingState() const {
    // Without a source the player is idle, whatever late report Qt has applied since.
    if (!player_ || player_->source().isEmpty())
        return ProcessingState::idle;
    return stateOf(player_->mediaStatus());
}

void QtAudioStreamPlayer::notifyIfChanged() {
    const std::pair<bool, ProcessingState> now{playing_, processingState()};
    if (now == notified_)
        return;
    notified_ = now;
    // Posted, so that listeners never run inside the call that caused the change, and in order.
    QMetaObject::invokeMethod(
        this, [this, now] { emit stateChanged(now.first, now.second); }, Qt::QueuedConnection);
}

void QtAudioStreamPlayer::setSounding(bool sounding) {
    sounding_ = sounding;
    if (!sounding)
        silentAt_ = player_ ? player_->position() : 0;
    notifyWaitingIfChanged();
}

void QtAudioStreamPlayer::notifyWaitingIfChanged() {
    const bool now = waitingForSound();
    if (now == waitingNotified_)
        return;
    waitingNotified_ = now;
    // Posted, in order with stateChanged, never inside the call that caused the change.
    QMetaObject::invokeMethod(
        this, [this, now] { emit waitingForSoundChanged(now); }, Qt::QueuedConnection);
}

void QtAudioStreamPlayer::progressMade() {
    lastPosition_ = player_ ? player_->position() : -1;
    sinceProgress_.start();
}

// Runs only while the listener wants sound: play() starts it and pause() stops it.
void QtAudioStreamPlayer::watchProgress() {
    if (!player_)
        return; // no source yet
    if (player_->position() != lastPosition_) {
        progressMade();
        if (!sounding_ && player_->position() > silentAt_)
            setSounding(true);
        return;
    }
    // Standing still: waiting for sound again, shown well before the guard reconnects.
    if (sounding_ && sinceProgress_.elapsed() >= stallLimit_.count() / 5)
        setSounding(false);
    if (sinceProgress_.elapsed() < stallLimit_.count() || source_.isEmpty())
        return;
    Log::info(QStringLiteral("No sound for %1 s while playing: connecting to %2 again")
                  .arg(sinceProgress_.elapsed() / 1000)
                  .arg(loggableAddress(source_)));
    reconnect();
}

void QtAudioStreamPlayer::resetSource(SourceState::Restart why) {
    player_->setSource(QUrl());
    sourceState_.startOver(why);
    if (why == SourceState::Restart::newAddress || why == SourceState::Restart::reconnection)
        player_->setSource(source_);
}

void QtAudioStreamPlayer::reconnect() {
    pump_.hurry();
    resetSource(SourceState::Restart::reconnection);
    player_->play();
    progressMade();
    notifyIfChanged();
    setSounding(false);
    silentAt_ = 0; // the new connection starts at 0
}

void QtAudioStreamPlayer::release() {
    resetSource(SourceState::Restart::release);
    emit loadSettled(); // a load in progress ends here
}

QCoro::Task<void> QtAudioStreamPlayer::setUrl(QString url) {
    const QUrl address(url, QUrl::StrictMode);
    // The address comes from the station's server: the media player never sees one it may not
    // open (a file: address on Windows may be a network share that is handed the user's
    // credentials).
    if (const auto refusal = streamAddressRefusal(address, stationBase_)) {
        const QString shown =
            address.isValid() ? loggableAddress(address) : QStringLiteral("(not a valid address)");
        Log::warning(QStringLiteral("Refused the stream address %1: %2").arg(shown, *refusal));
        throw Error(QStringLiteral("Refused the stream address %1: %2").arg(shown, *refusal));
    }

    QPointer<QtAudioStreamPlayer> self(this);
    if (!player_) {
        // The backend starts once the listener sees the first page, not under the start-up
        // cover (common/first_page_latch.h).
        co_await FirstPageLatch::instance()->opened();
        if (!self)
            throw Error(QStringLiteral("The player went away while loading %1").arg(url));
    }
    startBackend();
    pump_.hurry();
    source_ = address;
    resetSource(SourceState::Restart::newAddress);
    const quint64 load = sourceState_.load();
    progressMade(); // a new source gets the whole time to start
    notifyIfChanged();
    setSounding(false);
    silentAt_ = 0; // a new source starts at 0

    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (load != sourceState_.load())
            throw Error(QStringLiteral("Loading %1 was superseded by another address").arg(url));
        if (const auto& failure = sourceState_.failure())
            throw Error(QStringLiteral("Can't load %1: %2").arg(url, *failure));
        if (sourceState_.stage() == SourceState::Stage::released)
            co_return; // paused while loading: play() connects
        if (loadIsSettled(player_->mediaStatus()))
            co_return;
        const auto left = loadTimeout_ - std::chrono::milliseconds(waited.elapsed());
        if (left.count() <= 0) {
            resetSource(SourceState::Restart::timeout); // play() tries the address afresh
            notifyIfChanged();
            throw Error(QStringLiteral("Can't load %1: no answer within %2 ms")
                            .arg(url)
                            .arg(loadTimeout_.count()));
        }
        co_await awaitSignal(this, &QtAudioStreamPlayer::loadSettled, left);
        if (!self)
            throw Error(QStringLiteral("The player went away while loading %1").arg(url));
    }
}

QCoro::Task<void> QtAudioStreamPlayer::play() {
    playing_ = true;
    releaseLater_.stop();
    if (!player_) {
        // No source yet: nothing to start.
    } else if (sourceState_.needsNewConnection() && !source_.isEmpty()) {
        // A finished or failed source plays nothing, and a released one has no connection:
        // start it afresh.
        reconnect();
    } else {
        pump_.hurry();
        player_->play();
        if (!player_->source().isEmpty())
            sourceState_.playRequested();
        progressMade();
        notifyIfChanged();
        setSounding(false); // until it moves on from where it stands
    }
    if (!player_)
        setSounding(false);
    stallCheck_.start();
    co_return;
}

QCoro::Task<void> QtAudioStreamPlayer::pause() {
    playing_ = false;
    stallCheck_.stop();
    if (player_ && !player_->source().isEmpty()) {
        pump_.hurry();
        if (player_->isSeekable() || sourceState_.played())
            player_->pause();
        else
            releaseLater_.start(); // prepared, never played: see the header
    }
    notifyIfChanged();
    notifyWaitingIfChanged();
    co_return;
}

void QtAudioStreamPlayer::setVolume(double volume) {
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (output_)
        output_->setVolume(float(volume_));
}

double QtAudioStreamPlayer::volume() const {
    return volume_;
}

QString QtAudioStreamPlayer::loadedMediaBackend() {
#ifdef Q_OS_LINUX
    // Qt loads its backend as a plugin from plugins/multimedia: name it by its file.
    QStringList found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            if (path.contains(QStringLiteral("/multimedia/")) &&
                path.endsWith(QStringLiteral("mediaplugin.so"))) {
                QString name = QFileInfo(path).fileName();
                name.remove(0, 3).chop(int(qstrlen("mediaplugin.so"))); // lib...mediaplugin.so
                static_cast<QStringList*>(data)->append(name);
            }
            return 0;
        },
        &found);
    if (!found.isEmpty())
        return found.join(QStringLiteral(", "));
#elif defined(Q_OS_WIN)
    // Qt loads its backend as a plugin from plugins\multimedia: look for the ones it ships
    // (a debug build's carry a "d").
    QStringList found;
    for (const QString& backend : {QStringLiteral("windows"), QStringLiteral("ffmpeg")})
        for (const QString& suffix : {QStringLiteral(".dll"), QStringLiteral("d.dll")})
            if (::GetModuleHandleW(
                    qUtf16Printable(backend + QStringLiteral("mediaplugin") + suffix)) != nullptr)
                found.append(backend);
    if (!found.isEmpty())
        return found.join(QStringLiteral(", "));
#endif
    const QByteArray chosen = qgetenv("QT_MEDIA_BACKEND");
    return chosen.isEmpty() ? QStringLiteral("the platform's default (not identified)")
                            : QString::fromLocal8Bit(chosen);
}
