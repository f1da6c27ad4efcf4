#pragma once

// What the station's server may make the player open. The server is outside our trust, so every
// address it names is judged here before anything is requested, played or opened. Pure
// functions: no network, no event loop.
//
// A refusal is a short reason in plain words; the caller logs it (with loggableAddress) and takes
// its ordinary failure path.

#include <QString>
#include <QUrl>
#include <optional>

// "localhost" (any letter case) and the loopback addresses 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QString& host);

// What may be said about an address in a log line: the address without its user name and
// password.
QString loggableAddress(const QUrl& url);

// Why the player must not play `stream`, or nothing when it may: an absolute http or https
// address with a host and no user name or password, and https whenever the station's own base
// address is https (a stream never downgrades the station's security). A plain http stream is
// therefore possible only beside a plain http station, which is a loopback one (the demo station
// and the tests).
std::optional<QString> streamAddressRefusal(const QUrl& stream, const QUrl& stationBase);

// Why a document must not be requested from `address`, or nothing when it may: an http or https
// address with a host, and https whenever the station's base address is https. Documents on
// other hosts are allowed.
std::optional<QString> documentAddressRefusal(const QUrl& address, const QUrl& stationBase);

// Whether a link that the server names may be handed to the system's opener: an absolute http or
// https address with a host, or a tg:, viber: or whatsapp: address. Anything else (a local file,
// a network share, a program) is refused.
bool isAllowedLink(const QUrl& url);
