#pragma once

#include "audio/audio_repository_impl.h"
#include "common/await_signal.h"
#include "common/errors.h"

#include <QSet>
#include <QStringList>
#include <chrono>
#include <optional>

// An audio repository that records its calls ("pause", "play", "loadStream(URL)") and completes
// each one after a short wait on the event loop, as the real player does. An operation named in
// `failing` is recorded, then throws `Error` after its wait. `url()` throws before the first
// `loadStream`, like the real one.
class FakeAudioRepository : public AudioRepositoryImpl {
public:
    QString url() const override {
        if (!loaded)
            throw Error(std::string("no stream was loaded"));
        return *loaded;
    }

    QCoro::Task<void> loadStream(QString url) override {
        loaded = url;
        calls << QStringLiteral("loadStream(") + url + QStringLiteral(")");
        co_await delayFor(wait);
    }

    QCoro::Task<void> play() override {
        calls << QStringLiteral("play");
        co_await delayFor(wait);
        if (failing.contains(QStringLiteral("play")))
            throw Error(std::string("play failed"));
    }

    QCoro::Task<void> pause() override {
        calls << QStringLiteral("pause");
        co_await delayFor(wait);
        if (failing.contains(QStringLiteral("pause")))
            throw Error(std::string("pause failed"));
    }

    void setListenerVolume(ListenerVolume v) override { volumes << v; }
    ListenerVolume listenerVolume() const override {
        return volumes.isEmpty() ? ListenerVolume{} : volumes.last();
    }

    QStringList calls;
    QList<ListenerVolume> volumes; // every volume set, in order
    QSet<QString> failing;
    std::optional<QString> loaded;
    std::chrono::milliseconds wait{2};
};
