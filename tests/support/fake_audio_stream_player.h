#pragma once

#include "audio/audio_stream_player.h"
#include "common/await_signal.h"
#include "common/errors.h"

#include <QSet>
#include <QStringList>

// A recording audio stream player for the repository's timing rules. Calls are recorded in
// order ("pause", "play", "setUrl ADDRESS", "volume 0", "volume 1"); the test reports processing
// states; notifications follow the real adapter's rules (one per change of the pair, posted).
class FakeAudioStreamPlayer : public AudioStreamPlayer {
    Q_OBJECT
public:
    QStringList calls;
    double volume = 1.0;
    QSet<QString> failingUrls; // setUrl of these fails
    bool holdLoads = false;    // setUrl waits for releaseLoads()
    bool failPause = false;

    bool playing() const override { return playing_; }
    ProcessingState processingState() const override { return state_; }

    QCoro::Task<void> setUrl(QString url) override {
        calls << QStringLiteral("setUrl ") + url;
        change(playing_, ProcessingState::loading);
        if (holdLoads)
            co_await awaitSignal(this, &FakeAudioStreamPlayer::loadsReleased);
        if (failingUrls.contains(url)) {
            change(playing_, ProcessingState::idle);
            throw Error(QStringLiteral("cannot load ") + url);
        }
        change(playing_, ProcessingState::buffering);
    }
    QCoro::Task<void> play() override {
        calls << QStringLiteral("play");
        change(true, state_);
        co_return;
    }
    QCoro::Task<void> pause() override {
        calls << QStringLiteral("pause");
        if (failPause)
            throw Error(QStringLiteral("pause failed"));
        change(false, state_);
        co_return;
    }
    void setVolume(double v) override {
        volume = v;
        calls << QStringLiteral("volume %1").arg(v);
    }

    // What the platform player reports on its own.
    void report(ProcessingState state) { change(playing_, state); }
    void forcePlaying(bool playing) { change(playing, state_); }
    void releaseLoads() { emit loadsReleased(); }

    int count(const QString& call) const { return int(calls.count(call)); }
    int countStartingWith(const QString& prefix) const {
        int n = 0;
        for (const auto& c : calls)
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }

signals:
    void loadsReleased();

private:
    void change(bool playing, ProcessingState state) {
        if (playing == playing_ && state == state_)
            return;
        playing_ = playing;
        state_ = state;
        QMetaObject::invokeMethod(
            this, [this, playing, state] { emit stateChanged(playing, state); },
            Qt::QueuedConnection);
    }

    bool playing_ = false;
    ProcessingState state_ = ProcessingState::idle;
};
