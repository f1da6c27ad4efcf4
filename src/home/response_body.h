#pragma once

// How the HTTP client turns the bytes of a finished answer into what an operation receives.
// Pure functions: no network, no event loop.

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string_view>

// The deepest nesting of arrays and objects that a JSON body may have. The station's documents
// nest three levels; copying, comparing or printing a JSON value recurses once per level, so a
// body nested 100,000 deep would overflow the stack of whoever touched it.
inline constexpr int kMaxJsonDepth = 64;

// What an answer delivered.
struct ResponseBody {
    enum class Kind {
        None, // a JSON-labelled body shorter than 2 bytes
        Json, // a JSON-labelled body, parsed
        Text, // any other body, or any body where text was asked for
    };
    Kind kind = Kind::None;
    nlohmann::json json;
    QString text;
};

enum class ExpectedBody { Json, Text };

// Decodes a body: UTF-8 with malformed sequences replaced; a body labelled with a JSON media type
// (isJsonMediaType) and shorter than 2 bytes is no value; when text is expected, or the body is
// not labelled as JSON, it is text; otherwise it is parsed as JSON. Throws TransportError (naming
// `address` and `status`) for a JSON-labelled body that is not valid JSON or nests deeper than
// kMaxJsonDepth.
ResponseBody decodeResponseBody(const QByteArray& bytes, const QByteArray& contentType,
                                ExpectedBody expected, const QString& address, int status);

// Whether the arrays and objects of a JSON text (outside its strings) nest no deeper than
// `limit`. Says nothing else about the text's validity.
bool jsonNestsWithin(std::string_view text, int limit);
