// Filters an arbitrary programme document. Input: the cut-off time, a line feed, the list key,
// a line feed, then the document (not JSON at all stands for "no value"). Either the document
// is rejected with a FormatError or every selected programme has times without blanks.
#include "common/errors.h"
#include "fuzz_check.h"
#include "home/data_repository.h"

#include <cstdint>
#include <cstdlib>

using Json = nlohmann::json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype first = input.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : input.indexOf('\n', first + 1);
    if (second < 0)
        return 0;
    const QString cutOff = QString::fromUtf8(input.left(first));
    const QString key = QString::fromUtf8(input.mid(first + 1, second - first - 1));
    const QByteArray document = input.mid(second + 1);

    std::optional<Json> value;
    Json parsed = Json::parse(document.constBegin(), document.constEnd(), nullptr, false);
    if (!parsed.is_discarded())
        value = std::move(parsed);

    try {
        const QList<Program> programs = DataRepository::selectPrograms(value, key, cutOff);
        for (const Program& program : programs) {
            check(program.kind() == Timeline::Kind::Program);
            check(program.startTime() && !program.startTime()->contains(u' '));
            check(program.endTime() && !program.endTime()->contains(u' '));
        }
    } catch (const FormatError&) {
    }

    // The cut-off rule on its own, with the three texts taken from the document's first line.
    const QStringList times = QString::fromUtf8(document.left(document.indexOf('\n'))).split(u' ');
    if (times.size() >= 3) {
        try {
            (void)DataRepository::_isProgramNotEnded(times.at(0), times.at(1), times.at(2));
        } catch (const FormatError&) {
        }
    }
    return 0;
}
