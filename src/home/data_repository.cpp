#include "home/data_repository.h"

DataRepository::DataRepository(HomeApi& api, QString baseUrl)
    : api_(api)
    , baseUrl_(std::move(baseUrl)) {}

QCoro::Task<AppConfig> DataRepository::fetchAppConfig() {
    auto request = api_.fetchAppConfig();
    const AppConfig config = co_await std::move(request);
    co_return toModel(config, baseUrl_);
}

QCoro::Task<Timeline> DataRepository::fetchMetaFromFile(QString path) {
    auto request = api_.fetchMeta(std::move(path));
    co_return co_await std::move(request);
}

QCoro::Task<QList<Timeline>> DataRepository::fetchTimeline(QString url, QString path) {
    QString address = path + url;
    auto request = api_.fetchDayTimeline(std::move(address));
    const QString body = co_await std::move(request);
    co_return parseDayFile(body);
}

QCoro::Task<QList<Program>> DataRepository::fetchProgram(QString cutOff, QString key,
                                                         QString path) {
    auto request = api_.fetchProgram(std::move(path));
    const std::optional<nlohmann::ordered_json> value = co_await std::move(request);
    co_return selectPrograms(value, key, cutOff);
}
