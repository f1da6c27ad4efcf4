#pragma once

// How a request address is built from the station's base address and a request path, and how
// an answer's media type is judged. Pure functions: no network, no event loop.

#include "common/address_rules.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// The address text for `path` against `baseUrl`:
//  1. a path beginning with "http:" or "https:" (lower case) stands for itself; any other path
//     is appended to the base address as text, with no separator added ("x.json" is glued
//     directly to the host);
//  2. when ":/" occurs exactly once in that text, every "//" after it becomes "/" (so a doubled
//     slash between two joined pieces collapses while the one after the scheme stays);
//  3. the dot segments ("." and "..") of the path are resolved; the query and fragment are left
//     as they are and nothing is added.
// Rules 2 and 3 apply to a full-address path as well as to a joined one.
QString joinRequestAddress(const QString& baseUrl, const QString& path);

// The dot-segment removal of rule 3 on a path alone ("/a/./b/../c" -> "/a/c").
QString removeDotSegments(const QString& path);

// The address to request, as a URL (invalid when the text is not a usable address).
QUrl requestUrl(const QString& baseUrl, const QString& path);

// True when a Content-Type value names JSON: "application/json", "text/json" or a type ending
// in "+json" (parameters such as "; charset=utf-8" and letter case do not matter).
bool isJsonMediaType(const QByteArray& contentType);
