// Decodes arbitrary bytes as an answer's body. Input: one byte choosing text or JSON, a media type
// up to the first line feed, then the body. A body is either refused with a TransportError or
// delivered as the media type says; a JSON value delivered nests within the limit and can be
// copied and written out (both recurse once per level).
#include "common/errors.h"
#include "fuzz_check.h"
#include "home/request_address.h"
#include "home/response_body.h"

#include <cstdint>
#include <cstdlib>

namespace {

int depthOf(const nlohmann::json& value) {
    int deepest = 0;
    if (value.is_structured()) {
        for (const auto& item : value)
            deepest = std::max(deepest, depthOf(item));
        return deepest + 1;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const ExpectedBody expected = data[0] % 2 ? ExpectedBody::Text : ExpectedBody::Json;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    const qsizetype split = rest.indexOf('\n');
    const QByteArray type = split < 0 ? rest : rest.left(split);
    const QByteArray bytes = split < 0 ? QByteArray() : rest.mid(split + 1);
    const bool labelled = isJsonMediaType(type);
    try {
        const ResponseBody body =
            decodeResponseBody(bytes, type, expected, QStringLiteral("http://s/x"), 200);
        if (labelled && bytes.size() < 2) {
            check(body.kind == ResponseBody::Kind::None);
        } else if (expected == ExpectedBody::Text || !labelled) {
            check(body.kind == ResponseBody::Kind::Text);
            check(body.text == QString::fromUtf8(bytes));
        } else {
            check(body.kind == ResponseBody::Kind::Json);
            check(depthOf(body.json) <= kMaxJsonDepth);
            const nlohmann::json copy = body.json;
            check(copy == body.json);
            (void)copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    } catch (const TransportError&) {
        check(labelled && expected == ExpectedBody::Json && bytes.size() >= 2);
    }
    return 0;
}
