// Parses arbitrary bytes as a day schedule file. Either the whole file is rejected with a
// FormatError, or every entry has a start time of at most five characters and no end time.
#include "common/errors.h"
#include "fuzz_check.h"
#include "home/data_repository.h"

#include <QTextBoundaryFinder>
#include <cstdint>
#include <cstdlib>

namespace {

int graphemes(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString body =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QList<Timeline> entries = DataRepository::parseDayFile(body);
        check(entries.size() <= body.count(u'\n'));
        for (const Timeline& entry : entries) {
            check(entry.kind() == Timeline::Kind::Timeline);
            check(entry.startTime().has_value());
            check(!entry.endTime().has_value());
            check(graphemes(*entry.startTime()) <= 5);
        }
    } catch (const FormatError&) {
    }
    return 0;
}
