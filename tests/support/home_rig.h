#pragma once

#include "audio/audio_repository_windows.h"
#include "common/custom_tray_listener.h"
#include "generated/l10n.h"
#include "home/bloc.h"
#include "home/data_repository.h"
#include "home/home_api.h"
#include "support/fake_audio_repository.h"
#include "support/fake_audio_stream_player.h"
#include "support/fake_services.h"
#include "support/http_test_server.h"
#include "support/tray_listener_rig.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

// The window of a negative check: turns the event loop for `ms`, so that whatever would still
// come (a state, an audio call, a request) has come; what the test asserts next proves that none
// did. Never a wait for something that must happen: wait on that with QTRY_*.
inline void quietFor(std::chrono::milliseconds ms) {
    QTest::qWait(int(ms.count()));
}

// The station as the tests serve it: a configuration with two days (the second, the current one,
// holding two entries), a title file and the day files. Tests change answers as they go.
namespace station {

inline const QByteArray urlHi = "http://127.0.0.1:9/hi.mp3";
inline const QByteArray urlLow = "http://127.0.0.1:9/low.mp3";

inline QByteArray config(const QByteArray& elements = R"([{"date": "14.12", "url": "day1.txt"},
                                                          {"date": "15.12", "url": "day2.txt"}])") {
    return R"({"sub_path": "sub", "url_hi": ")" + urlHi + R"(", "url_low": ")" + urlLow +
           R"(", "programs": "/programs.json", "meta": "/meta.json",
              "social": {"Telegram": "tg://resolve?domain=velmora", "Viber": "viber://chat?number=1",
                         "Whatsapp": "https://wa.me/1"},
              "timeline": {"elements": )" +
           elements + R"(, "path": "/days/"}, "send": "send"})";
}

inline QByteArray title(const QByteArray& name) {
    return R"({"meta": ")" + name + R"(", "time": "10:00:00"})";
}

inline const QByteArray day1 = "{\"meta\": \"Morning\", \"time\": \"07:00:00\"}\n";
inline const QByteArray day2 = "{\"meta\": \"News\", \"time\": \"08:00:00\"}\n"
                               "{\"meta\": \"Jazz\", \"time\": \"09:30:00\", \"end\": \"10:00\"}\n";

} // namespace station

inline QStringList describeChanges(const QList<HomeState>& states, HomeState start = HomeState());

// A HomeBloc over the real DataRepository talking to a test server on loopback, a recording
// audio repository (or, given its timings, the real one over a recording player) and the real
// tray listener over recording platform services. Every published state is kept in `states`.
class HomeRig : public TrayListenerRig {
public:
    explicit HomeRig(HomeBlocTimings timings = {60s, 60s},
                     std::optional<AudioRepositoryTimings> realAudio = std::nullopt,
                     std::chrono::milliseconds transferTimeout = 5s) {
        QVERIFY(server.listen());
        server.setAnswer("/app-config.php", HttpAnswer::json(station::config()));
        server.setAnswer("/meta.json", HttpAnswer::json(station::title("Song A")));
        server.setAnswer("/days/day1.txt", HttpAnswer::text(station::day1));
        server.setAnswer("/days/day2.txt", HttpAnswer::text(station::day2));
        api = std::make_unique<HomeApi>(network, server.baseUrl(), transferTimeout);
        data = std::make_unique<DataRepository>(*api, server.baseUrl());
        AudioRepositoryImpl* audioRepository = &audio;
        if (realAudio) {
            auto ownPlayer = std::make_unique<FakeAudioStreamPlayer>();
            player = ownPlayer.get();
            windowsAudio =
                std::make_unique<AudioRepositoryWindows>(std::move(ownPlayer), *realAudio);
            audioRepository = windowsAudio.get();
        }
        bloc = std::make_unique<HomeBloc>(*audioRepository, *data, *listener, timings);
        bloc->subscribe([this](const HomeState& s) { states.append(s); });
    }

    ~HomeRig() {
        // Let requests and audio calls in flight finish before their owners go (nothing tells
        // when they have).
        if (bloc)
            bloc->close();
        QTest::qWait(50);
        bloc.reset();
    }

    // What a start-up against the healthy station publishes: the configuration, the title,
    // `isInited`, the day loading and the day loaded.
    static constexpr qsizetype kStartUpStates = 5;
    // Generous: a loaded machine.
    static constexpr int kSettleWithinMs = 20000;

    // Sends `init` and waits until the run has published `isInited`.
    void startUp() {
        bloc->add(HomeEvents::Init{});
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().isInited(), kSettleWithinMs);
    }

    // Sends `init` and waits until the start-up has published its states. False (the states
    // seen are logged) when they did not all come, or more came.
    [[nodiscard]] bool startUpAndSettle() {
        bloc->add(HomeEvents::Init{});
        return settledAfterStartUp();
    }
    // Waits until the states of one start-up are published (for a test that sent `init` itself).
    [[nodiscard]] bool settledAfterStartUp() {
        (void)QTest::qWaitFor([this] { return states.size() >= kStartUpStates; }, kSettleWithinMs);
        if (states.size() == kStartUpStates)
            return true;
        qWarning("start-up published %d states: %s", int(states.size()),
                 qPrintable(describeChanges(states).join(QStringLiteral(" | "))));
        return false;
    }

    // Requests the server received for `target`.
    int requestsFor(const QByteArray& target) const {
        return static_cast<int>(server.requestedTargets().count(target));
    }

    HttpTestServer server;
    QNetworkAccessManager network;
    std::unique_ptr<HomeApi> api;
    std::unique_ptr<DataRepository> data;
    FakeAudioRepository audio;
    std::unique_ptr<AudioRepositoryWindows> windowsAudio;
    FakeAudioStreamPlayer* player = nullptr; // windowsAudio's
    std::unique_ptr<HomeBloc> bloc;
    QList<HomeState> states;
};

// What changed from one state to the next, in a compact form:
//   config:hi|empty|none  play:TITLE/paused|playing/hi|low  loading:true|false  inited:true
//   offline:true|false  day:N/entries:none|COUNT
inline QString describeChange(const HomeState& before, const HomeState& after) {
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    QStringList parts;
    if (before.config() != after.config()) {
        if (!after.config())
            parts << QStringLiteral("config:none");
        else if (after.config()->urlHi().isEmpty())
            parts << QStringLiteral("config:empty");
        else
            parts << QStringLiteral("config:hi");
    }
    if (before.playInfo() != after.playInfo()) {
        const PlayInfo& p = after.playInfo();
        parts << QStringLiteral("play:%1/%2/%3")
                     .arg(p.title(),
                          p.isPlaying() ? QStringLiteral("playing") : QStringLiteral("paused"),
                          p.isBestQuality() ? QStringLiteral("hi") : QStringLiteral("low"));
    }
    if (before.isLoadingTimeline() != after.isLoadingTimeline())
        parts << QStringLiteral("loading:") + flag(after.isLoadingTimeline());
    if (before.isInited() != after.isInited())
        parts << QStringLiteral("inited:") + flag(after.isInited());
    if (before.isOffline() != after.isOffline())
        parts << QStringLiteral("offline:") + flag(after.isOffline());
    if (before.timelineInfo() != after.timelineInfo()) {
        const TimelineInfo& t = after.timelineInfo();
        parts << QStringLiteral("day:%1/entries:%2")
                     .arg(t.selectedDayIndex())
                     .arg(t.timeline() ? QString::number(t.timeline()->size())
                                       : QStringLiteral("none"));
    }
    return parts.join(QLatin1Char(' '));
}

// The changes of a run of published states, starting from `start`.
inline QStringList describeChanges(const QList<HomeState>& states, HomeState start) {
    QStringList out;
    for (const HomeState& s : states) {
        out << describeChange(start, s);
        start = s;
    }
    return out;
}
