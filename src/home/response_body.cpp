/*
 * Decides what the bytes of an answer become: no value, text or a parsed JSON value. The content
 * type and length are looked at first, then what the caller expects, and a body still on the JSON
 * path is measured by the depth scan before it is parsed. That order refuses deep nesting before a
 * value is built from it.
 */
#include "home/response_body.h"

#include "common/errors.h"
#include "home/request_address.h"

bool jsonNestsWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped whatever it is: in "a\"[" the inner quote
            // does not end the string and the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closer without an opener leaves the depth at 0, so "]][[" still counts up to 2.
            --depth;
        }
    }
    return true;
}

ResponseBody decodeResponseBody(const QByteArray& bytes, const QByteArray& contentType,
                                ExpectedBody expected, const QString& address, int status) {
    ResponseBody body;
    const bool jsonLabelled = isJsonMediaType(contentType);
    if (jsonLabelled && bytes.size() < 2)
        return body;                      // no value
    body.text = QString::fromUtf8(bytes); // malformed sequences become U+FFFD
    if (expected == ExpectedBody::Text || !jsonLabelled) {
        body.kind = ResponseBody::Kind::Text;
        return body;
    }
    const std::string text = body.text.toStdString();
    body.text.clear();
    if (!jsonNestsWithin(text, kMaxJsonDepth))
        throw TransportError(
            address, status,
            QStringLiteral("the JSON body nests deeper than %1 levels").arg(kMaxJsonDepth));
    try {
        body.json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw TransportError(
            address, status,
            QStringLiteral("the body labelled \"%1\" is not valid JSON: %2")
                .arg(QString::fromLatin1(contentType), QString::fromUtf8(e.what())));
    }
    body.kind = ResponseBody::Kind::Json;
    return body;
}
