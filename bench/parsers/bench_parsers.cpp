// How long the server documents take to parse: a day schedule file of 10,000 lines, a
// configuration document, a programme list filtered by a cut-off time, and a day line that is
// one wide object of 40,000 keys (about 430 KB), the shape a hostile server can send.
#include "home/api.h"
#include "home/data_repository.h"

#include <benchmark/benchmark.h>
#include <string>

using Json = nlohmann::json;

namespace {

// The chained arg() calls each fill the lowest-numbered marker left, in both places where it
// occurs, so their order must follow the numbering: index, hour, minute.
QString dayFile(int lines) {
    QString body;
    for (int i = 0; i < lines; ++i) {
        const int minute = i % (24 * 60);
        body +=
            QStringLiteral(
                R"({"meta": "Виконавець %1 - Пісня %1", "time": "%2:%3:00", "end": "%2:%3:59"})")
                .arg(i)
                .arg(minute / 60, 2, 10, QLatin1Char('0'))
                .arg(minute % 60, 2, 10, QLatin1Char('0'));
        body += QStringLiteral("\r\n");
    }
    return body;
}

std::string configDocument(int days) {
    Json elements = Json::array();
    // The day number wraps after 28 while the file name does not: index 28 gives "1.03" again, but
    // "day-28.txt".
    for (int i = 0; i < days; ++i)
        elements.push_back({{"date", std::to_string(i % 28 + 1) + ".03"},
                            {"url", "day-" + std::to_string(i) + ".txt"}});
    const Json config = {
        {"sub_path", "radio"},
        {"url_hi", "https://stream.radio.example/hi.mp3"},
        {"url_low", "https://stream.radio.example/low.mp3"},
        {"programs", "https://radio.example/programs.json"},
        {"meta", "/meta/now.json"},
        {"social",
         {{"Telegram", "tg://resolve?domain=radio"},
          {"Viber", "viber://chat?number=%2B380000000000"},
          {"Whatsapp", "https://wa.me/380000000000"}}},
        {"timeline", {{"elements", elements}, {"path", "/schedule/"}}},
        {"send", "studio@radio.example"},
    };
    return config.dump();
}

Json programmeDocument(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        // Hours are written without a leading zero, and the entry starting at 23 ends at "0:00:00"
        // of the same date, before its own start.
        const int start = i % 24;
        list.push_back({{"name", "Programme " + std::to_string(i)},
                        {"start", "2026-03-01 " + std::to_string(start) + ":00:00"},
                        {"end", "2026-03-01 " + std::to_string((start + 1) % 24) + ":00:00"}});
    }
    return Json{{"programs", list}};
}

void parseDayFile(benchmark::State& state) {
    // Built before the loop, so that only the parsing is timed.
    const QString body = dayFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QList<Timeline> entries = DataRepository::parseDayFile(body);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(parseDayFile)->Arg(10'000)->Unit(benchmark::kMillisecond);

// One day line holding a single object with `keys` keys besides the entry's own.
QString wideDayLine(int keys) {
    QString line = QStringLiteral("{");
    // Zero-padding keeps the keys equally wide up to 100,000 of them: each adds 11 characters, so
    // 40,000 give 440,000. Every pair ends in a comma, which is valid only because the entry's own
    // keys follow.
    for (int i = 0; i < keys; ++i)
        line += QStringLiteral("\"k%1\":0,").arg(i, 5, 10, QLatin1Char('0'));
    line += QStringLiteral(R"("meta": "Wide", "time": "08:00:00"})");
    return line + u'\n';
}

void parseWideDayLine(benchmark::State& state) {
    const QString body = wideDayLine(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QList<Timeline> entries = DataRepository::parseDayFile(body);
        benchmark::DoNotOptimize(entries);
    }
    // Counts UTF-8 bytes rather than QString's 16-bit units; the conversion runs after the timed
    // loop.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.toUtf8().size()));
}
BENCHMARK(parseWideDayLine)->Arg(40'000)->Unit(benchmark::kMillisecond);

void parseConfig(benchmark::State& state) {
    const std::string document = configDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Times both steps together, from JSON text to finished configuration.
        AppConfig config = AppConfig::fromJson(Json::parse(document));
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document.size()));
}
// Only the schedule elements grow between the two sizes, so comparing them separates the cost per
// element from the fixed part.
BENCHMARK(parseConfig)->Arg(7)->Arg(365)->Unit(benchmark::kMicrosecond);

void selectPrograms(benchmark::State& state) {
    const std::optional<Json> document = programmeDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QList<Program> programs = DataRepository::selectPrograms(
            document, QStringLiteral("programs"), QStringLiteral("12:30"));
        benchmark::DoNotOptimize(programs);
    }
    // The rate counts the entries offered to the filter, not those it keeps.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(selectPrograms)->Arg(1'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
