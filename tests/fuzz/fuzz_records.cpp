// Reads arbitrary JSON with each record reader. A reader either rejects the document with a
// FormatError or returns a record whose JSON reads back to an equal record.
#include "common/errors.h"
#include "fuzz_check.h"
#include "home/api.h"

#include <cstdint>
#include <cstdlib>

using Json = nlohmann::json;

namespace {

// Compares the second record with the first, not with the input, so members that a reader ignores
// don't count as a difference. Equal records must also have equal hashes, or they would break
// hashed containers.
template <typename Record>
void roundTrip(const Json& json) {
    const Record record = Record::fromJson(json);
    const Record again = Record::fromJson(record.toJson());
    check(again == record);
    check(qHash(again) == qHash(record));
    check(again.toString() == record.toString());
}

} // namespace

// The first byte chooses the reader by its remainder (8 % 6 = 2 reads a TimelineIndex) and the
// rest is the document. Text that isn't JSON is dropped early, since the readers take parsed
// values only.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const Json json = Json::parse(data + 1, data + size, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return 0;
    try {
        switch (data[0] % 6) {
        case 0: {
            const AppConfig config = AppConfig::fromJson(json);
            const AppConfig again = AppConfig::fromJson(config.toJson());
            check(again.toJson() == config.toJson());
            check(again.toString() == config.toString());
            check(!(again == config)); // a new day list instance
            // Puts the first record's day list into the copy. The two are then equal, which shows
            // that the list instance was the only difference.
            check(AppConfig(again.subPath(), again.urlHi(), again.urlLow(), again.programs(),
                            again.meta(), again.social(), config.timeline(),
                            again.send()) == config);
            break;
        }
        case 1:
            roundTrip<Social>(json);
            break;
        case 2: {
            const TimelineIndex index = TimelineIndex::fromJson(json);
            const TimelineIndex again = TimelineIndex::fromJson(index.toJson());
            // Compared through the elements and the text, without the == and qHash that
            // roundTrip() needs.
            check(again.elements() == index.elements());
            check(again.toString() == index.toString());
            break;
        }
        case 3:
            roundTrip<TimelineDay>(json);
            break;
        case 4:
            roundTrip<Timeline>(json);
            break;
        case 5: {
            roundTrip<Program>(json);
            const Program program = Program::fromJson(json);
            // A Timeline with the same name and times must still differ from the Program.
            check(!(Timeline(program.name(), program.startTime(), program.endTime()) == program));
            break;
        }
        }
    } catch (const FormatError&) {
    }
    return 0;
}
