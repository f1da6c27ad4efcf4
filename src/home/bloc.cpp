#include "home/bloc.h"

#include "audio/audio_repository_impl.h"
#include "common/custom_tray_listener.h"
#include "common/errors.h"
#include "common/log.h"
#include "common/spawn.h"
#include "generated/l10n.h"
#include "home/data_repository.h"

#include <QScopeGuard>
#include <utility>

HomeBloc::HomeBloc(AudioRepositoryImpl& audioRepository, DataRepository& dataRepository,
                   CustomTrayListener& trayListener, HomeBlocTimings timings, QObject* parent)
    : QObject(parent)
    , audioRepository_(audioRepository)
    , dataRepository_(dataRepository)
    , trayListener_(trayListener)
    , timings_(timings)
    , container_(HomeState()) {
    container_.subscribe([this](const HomeState& state) { emit stateChanged(state); });
    // The tray listener lives as long as the program; this state machine may go earlier.
    trayListener_.listen([self = QPointer<HomeBloc>(this)](const QString& key) {
        if (self)
            self->onTrayKey(key);
    });
    container_.setHandler([this](HomeEvent event) { return dispatch(std::move(event)); });
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { add(HomeEvents::Init{}); });
}

HomeBloc::~HomeBloc() {
    close();
}

void HomeBloc::add(HomeEvent event) {
    container_.add(std::move(event));
}

int HomeBloc::subscribe(std::function<void(const HomeState&)> subscriber) {
    return container_.subscribe(std::move(subscriber));
}

void HomeBloc::unsubscribe(int id) {
    container_.unsubscribe(id);
}

void HomeBloc::close() {
    cancelTitlePoll();
    retryTimer_.stop();
    container_.close();
}

const AppConfig& HomeBloc::emptyConfig() {
    // One instance: its day list is what makes two configurations equal.
    static const AppConfig empty(QString(), QString(), QString(), QString(), QString(),
                                 Social(QString(), QString(), QString()),
                                 TimelineIndex(QList<TimelineDay>{}, QString()), QString());
    return empty;
}

void HomeBloc::publishWith(const HomeStateChanges& changes) {
    container_.publish(state().copyWith(changes));
}

QCoro::Task<void> HomeBloc::dispatch(HomeEvent event) {
    using namespace HomeEvents;
    if (std::holds_alternative<Init>(event))
        return _handleInit();
    if (std::holds_alternative<TogglePlay>(event))
        return _handleTogglePlay();
    if (const auto* quality = std::get_if<ToggleQuality>(&event))
        return _handleToggleQuality(quality->isBestQuality);
    if (const auto* day = std::get_if<SelectDay>(&event))
        return _handleSelectDay(day->index, day->timelineFileName);
    return _handleUpdatePlayingInfo(std::get<UpdatePlayingInfo>(event).playingInfo);
}

bool HomeBloc::mayTogglePlay(const HomeState& state, PlaySource source, PlayRequest request) {
    bool reachable = true;
    switch (source) {
    case PlaySource::View:
        break;
    case PlaySource::Tray:
        reachable = !state.isOffline();
        break;
    case PlaySource::MediaControls:
        reachable = state.isInited() && !state.isOffline();
        break;
    }
    if (!reachable)
        return false;
    const bool playing = state.playInfo().isPlaying();
    switch (request) {
    case PlayRequest::Toggle:
        return true;
    case PlayRequest::Play:
        return !playing;
    case PlayRequest::Pause:
        return playing;
    }
    return false;
}

void HomeBloc::requestPlay(PlaySource source, PlayRequest request) {
    if (mayTogglePlay(state(), source, request))
        add(HomeEvents::TogglePlay{});
}

void HomeBloc::onTrayKey(const QString& key) {
    if (key == CustomTrayListener::key(CustomTrayListener::TogglePlay)) {
        requestPlay(PlaySource::Tray, PlayRequest::Toggle);
    } else if (key == CustomTrayListener::key(CustomTrayListener::ToggleQuality)) {
        add(HomeEvents::ToggleQuality{!state().playInfo().isBestQuality()});
    } else if (key == CustomTrayListener::key(CustomTrayListener::HideInTray)) {
        spawn(trayListener_.toggleHideInTray()); // which loads the texts it labels the menu with
    }
    // Every other key is the tray listener's own business.
}

QCoro::Task<void> HomeBloc::_handleInit() {
    // One run at a time: an `init` that comes while a run is under way, or while the retry of a
    // run that went offline waits, joins that run instead of starting one of its own.
    if (initRunning_ || retryTimer_.isActive())
        co_return;
    initRunning_ = true;
    QPointer<HomeBloc> self(this);
    const auto runOver = qScopeGuard([self] {
        if (self)
            self->initRunning_ = false;
    });

    co_await audioRepository_.pause();
    if (!self)
        co_return;

    bool unreachable = false;
    std::exception_ptr brokenDocument;
    try {
        const AppConfig config = co_await dataRepository_.fetchAppConfig();
        if (!self)
            co_return;
        publishWith({.config = config});

        const AppLocale locale = AppLocalizations::textsLocale();
        const AppLocalizations texts = AppLocalizations::loadNow(locale);

        const QString metaPath = config.meta();
        const Timeline meta = co_await dataRepository_.fetchMetaFromFile(metaPath);
        if (!self)
            co_return;
        const QString title = meta.name().value_or(QString());

        if (!state().playInfo().isPlaying()) {
            add(HomeEvents::UpdatePlayingInfo{PlayInfo(title, false, true)});
            spawn(audioRepository_.play());
            co_await audioRepository_.pause();
            if (!self)
                co_return;
        } else {
            // The stream that played, loaded afresh. Play may have been pressed before any
            // stream was loaded (on the offline face at the first start): then the high-quality
            // one, which this run prepares anyway.
            QString lastUrl;
            try {
                lastUrl = audioRepository_.url();
            } catch (const Error&) {
                lastUrl = config.urlHi();
            }
            co_await audioRepository_.loadStream(lastUrl);
            if (!self)
                co_return;
            spawn(audioRepository_.play());
        }

        const int lastDay = static_cast<int>(config.timeline().elements().size()) - 1;
        add(HomeEvents::SelectDay{lastDay, QString()});
        startTitlePoll();
        spawn(audioRepository_.loadStream(config.urlHi()));
        // Every successful run loads the high-quality stream: the shown quality and the tray's
        // quality entry say so too, also when a switch to low quality came before this run.
        trayListener_.setLabel(CustomTrayListener::ToggleQuality, texts.lowQuality());
        trayListener_.updateMenu();
        brokenDocumentReported_ = false;
        publishWith(
            {.playInfo = state().playInfo().copyWith({.isBestQuality = true}), .isOffline = false});
    } catch (const TransportError& failure) {
        Log::info(QStringLiteral("Server unreachable: ") + QString::fromUtf8(failure.what()));
        unreachable = true;
    } catch (const FormatError&) {
        brokenDocument = std::current_exception();
        unreachable = true;
    }
    if (!self)
        co_return;

    if (brokenDocument) {
        // A document of the wrong shape (a deploy under way, say) is the station's to mend:
        // report it once, then wait for it as for an unreachable server, so that the player,
        // paused by this run, comes back by itself once the document is right again.
        if (!brokenDocumentReported_)
            reportUncaughtFailure(brokenDocument);
        else
            Log::info(QStringLiteral("Server document still broken: ") +
                      describeFailure(brokenDocument).message);
        brokenDocumentReported_ = true;
    }
    if (unreachable) {
        publishWith({.config = emptyConfig()});
        retryTimer_.start(timings_.retryDelay);
        publishWith({.isOffline = true});
    }
    publishWith({.isInited = true});
}

void HomeBloc::startTitlePoll() {
    if (isClosed())
        return;
    cancelTitlePoll();
    auto* poll = new QTimer(this);
    poll->setTimerType(Qt::PreciseTimer);
    connect(poll, &QTimer::timeout, this, [this] {
        // One reading at a time (a server that hangs would otherwise pile them up), and none
        // while offline: the empty configuration names no title file.
        if (titleReadPending_ || state().isOffline())
            return;
        spawn(readTitle());
    });
    poll->start(timings_.titlePollPeriod);
    fetchMetadataFromJsonSubscription_ = poll;
}

void HomeBloc::cancelTitlePoll() {
    if (fetchMetadataFromJsonSubscription_) {
        fetchMetadataFromJsonSubscription_->stop();
        fetchMetadataFromJsonSubscription_->deleteLater();
    }
    fetchMetadataFromJsonSubscription_ = nullptr;
}

QCoro::Task<void> HomeBloc::readTitle() {
    QPointer<HomeBloc> self(this);
    titleReadPending_ = true;
    const auto readingOver = qScopeGuard([self] {
        if (self)
            self->titleReadPending_ = false;
    });
    bool read = false;
    if (state().config()) {
        try {
            const QString metaPath = state().config()->meta();
            const Timeline meta = co_await dataRepository_.fetchMetaFromFile(metaPath);
            if (!self)
                co_return;
            const QString title = meta.name().value_or(QString());
            add(HomeEvents::UpdatePlayingInfo{state().playInfo().copyWith({.title = title})});
            read = true;
        } catch (...) {
            // Any failure of the reading counts as no reading; its reason goes to the log
            // (bounded there, as every line that may quote the server).
            Log::info(QStringLiteral("Title not read: ") +
                      describeFailure(std::current_exception()).line());
        }
    }
    // No reading (a failure, or no configuration to read from): start up again, unless the last
    // start-up found the server unreachable (its own retries are under way).
    if (!read && self && !state().isOffline())
        add(HomeEvents::Init{});
}

QCoro::Task<void> HomeBloc::_handleTogglePlay() {
    QPointer<HomeBloc> self(this);
    // Looks odd, keep it: log readers and test_home_bloc take this bare "1" as the mark of a
    // play/pause press.
    print(QStringLiteral("1"));
    // What the listener asked for last: the shown state, flipped once for every press that is
    // still under way. (Read after the waits, two quick presses would both play.)
    const bool askedPlaying = state().playInfo().isPlaying() != (togglesUnderWay_ % 2 == 1);
    const bool play = !askedPlaying;
    ++togglesUnderWay_;
    const AppLocale locale = AppLocalizations::textsLocale();
    const AppLocalizations texts = AppLocalizations::loadNow(locale);
    try {
        if (play)
            co_await audioRepository_.play();
        else
            co_await audioRepository_.pause();
    } catch (...) {
        if (self)
            --self->togglesUnderWay_; // nothing changed: the shown state stands
        throw;
    }
    if (!self)
        co_return;
    --togglesUnderWay_;
    trayListener_.setLabel(CustomTrayListener::TogglePlay, play ? texts.pause() : texts.play());
    trayListener_.updateMenu();
    publishWith({.playInfo = state().playInfo().copyWith({.isPlaying = play})});
}

QCoro::Task<void> HomeBloc::_handleToggleQuality(bool isBestQuality) {
    if (!state().config())
        throw Error(std::string("no configuration to switch the stream quality"));
    const QString url = isBestQuality ? state().config()->urlHi() : state().config()->urlLow();
    const AppLocale locale = AppLocalizations::textsLocale();
    const AppLocalizations texts = AppLocalizations::loadNow(locale);
    trayListener_.setLabel(CustomTrayListener::ToggleQuality,
                           isBestQuality ? texts.lowQuality() : texts.highQuality());
    trayListener_.updateMenu();
    publishWith({.playInfo = state().playInfo().copyWith({.isBestQuality = isBestQuality})});
    spawn(audioRepository_.loadStream(url));
    co_return;
}

QCoro::Task<void> HomeBloc::_handleSelectDay(int index, QString timelineFileName) {
    Q_UNUSED(timelineFileName) // the day's file is found by its index
    QPointer<HomeBloc> self(this);
    publishWith({.isLoadingTimeline = true, .timelineInfo = TimelineInfo(index, 0, std::nullopt)});
    try {
        const std::optional<AppConfig> config = state().config();
        if (!config)
            co_return;
        const int selected = state().timelineInfo().selectedDayIndex();
        const QList<TimelineDay>& days = config->timeline().elements();
        if (selected < 0 || selected >= days.size())
            co_return;
        const QString url = days.at(selected).url();
        const QString path = config->timeline().path();
        QList<Timeline> entries = co_await dataRepository_.fetchTimeline(url, path);
        if (!self)
            co_return;
        // A later selection of another day owns the view now: these entries belong to a day
        // that is no longer shown.
        if (state().timelineInfo().selectedDayIndex() != selected)
            co_return;
        publishWith({.isLoadingTimeline = false,
                     .timelineInfo = state().timelineInfo().copyWith({.timeline = entries})});
    } catch (...) {
        // A day whose schedule can't be read stays in its loading state until the next
        // selection; its reason goes to the log (bounded there, as every line that may quote
        // the server).
        Log::info(QStringLiteral("Schedule of day %1 not loaded: ").arg(index) +
                  describeFailure(std::current_exception()).line());
    }
}

QCoro::Task<void> HomeBloc::_handleUpdatePlayingInfo(PlayInfo playingInfo) {
    publishWith({.playInfo = playingInfo});
    co_return;
}
