/*
 * Fetches each kind of server document through HomeApi and hands it on in the shape the home state
 * machine uses. Each coroutine awaits one request and passes the answer to a static parsing step.
 * Where that step counts what it cut, the counts go to the log, which drops a line equal to the
 * one before. Errors thrown by the request or the parsing pass through to the awaiting caller.
 */
#include "home/data_repository.h"

#include "common/log.h"
#include "home/request_address.h"

DataRepository::DataRepository(HomeApi& api, QString baseUrl)
    : api_(api)
    , baseUrl_(std::move(baseUrl)) {}

QCoro::Task<AppConfig> DataRepository::fetchAppConfig() {
    auto request = api_.fetchAppConfig();
    const AppConfig config = co_await std::move(request);
    Cuts cuts;
    AppConfig limited = limitForViews(toModel(config, baseUrl_), &cuts);
    _logCuts(cuts, QStringLiteral("/app-config.php"));
    co_return limited;
}

QCoro::Task<Timeline> DataRepository::fetchMetaFromFile(QString path) {
    auto request = api_.fetchMeta(path);
    const Timeline meta = co_await std::move(request);
    Cuts cuts;
    Timeline limited = limitForViews(meta, &cuts);
    _logCuts(cuts, path);
    co_return limited;
}

QCoro::Task<QList<Timeline>> DataRepository::fetchTimeline(QString url, QString path) {
    // Joined without a separator: `path` "/days/" and `url` "mon.txt" give "/days/mon.txt".
    QString address = path + url;
    auto request = api_.fetchDayTimeline(address);
    const QString body = co_await std::move(request);
    Cuts cuts;
    QList<Timeline> entries = parseDayFile(body, &cuts);
    _logCuts(cuts, address);
    co_return entries;
}

QCoro::Task<QList<Program>> DataRepository::fetchProgram(QString cutOff, QString key,
                                                         QString path) {
    auto request = api_.fetchProgram(std::move(path));
    const std::optional<nlohmann::json> value = co_await std::move(request);
    // An answer without a value arrives here as nullopt, which selectPrograms turns into a
    // FormatError.
    co_return selectPrograms(value, key, cutOff);
}

void DataRepository::_logCuts(const Cuts& cuts, const QString& path) {
    if (!cuts.any())
        return;
    const QString line = QStringLiteral("Cut %1 for the views: %2")
                             .arg(loggableAddress(requestUrl(baseUrl_, path)), cuts.toString());
    // The title is read every few seconds: the same cut is logged once, not at every reading.
    if (line == lastCutLine_)
        return;
    lastCutLine_ = line;
    Log::info(line);
}
