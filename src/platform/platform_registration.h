#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <vector>

// The platform-side services, registered once before `main` runs.
//
// Qt links these services into the program: there is no plugin loader to hand them to. Here,
// registering a service means checking that what it needs from the platform is present and
// entering it in the list of registered services. Each registration is tried on its own; one
// that fails prints a line to standard output (the logger doesn't exist yet) and the next one
// is still tried. The start-up run later logs which services are missing.
struct PlatformRegistration {
    QString service;
    std::function<void()> registerService; // throws when the service can't be registered
};

// The five registrations, in order: package information, standard file-system locations,
// sharing, the preference store, the URL opener.
std::vector<PlatformRegistration> desktopPlatformRegistrations();

// Runs the registrations in order; returns the services that registered.
QStringList registerPlatformServices(const std::vector<PlatformRegistration>& registrations,
                                     std::FILE* out = stdout);

// The services registered before `main`.
const QStringList& registeredPlatformServices();
// The services that failed to register before `main`.
QStringList unregisteredPlatformServices();
