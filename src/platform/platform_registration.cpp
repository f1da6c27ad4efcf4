/*
 * Checks during static initialisation that what the program needs from the desktop is present, and
 * remembers which checks passed. The result sits in a local static of registeredBeforeMain(), so
 * the checks run once even if another static initialiser asks for it first. Later queries read
 * that stored list; unregisteredPlatformServices() compares it with the names in a newly built
 * table and runs no check again.
 */
#include "platform/platform_registration.h"

#include "build_settings.h"
#include "common/errors.h"

#include <QStandardPaths>
#include <exception>

namespace {

void requireNonEmpty(const QString& value, const char* what) {
    if (value.isEmpty())
        throw Error(QStringLiteral("%1 is not known").arg(QString::fromLatin1(what)));
}

// Rethrows the failure to reach its text; anything not derived from std::exception gives a fixed
// one.
QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

const QStringList& registeredBeforeMain() {
    // Runs during static initialisation, before `main`.
    static const QStringList registered = registerPlatformServices(desktopPlatformRegistrations());
    return registered;
}

// Exists for its initialiser: the comma expression makes the call, drops its result and yields
// true.
[[maybe_unused]] const bool registeredAtStart = (registeredBeforeMain(), true);

} // namespace

std::vector<PlatformRegistration> desktopPlatformRegistrations() {
    return {
        {QStringLiteral("package information"),
         [] { requireNonEmpty(QString::fromLatin1(build_settings::kVersion), "The version"); }},
        {QStringLiteral("standard file-system locations"),
         [] {
             requireNonEmpty(QStandardPaths::writableLocation(QStandardPaths::HomeLocation),
                             "The home folder");
         }},
        // Nothing to check: the program shares nothing yet; the entry keeps the five in order.
        {QStringLiteral("sharing"), [] {}},
        {QStringLiteral("preference store"),
         [] {
             requireNonEmpty(
                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                 "The folder for preferences");
         }},
        // Nothing to check: addresses go to the desktop's default handlers.
        {QStringLiteral("URL opener"), [] {}},
    };
}

QStringList registerPlatformServices(const std::vector<PlatformRegistration>& registrations,
                                     std::FILE* out) {
    QStringList registered;
    for (const PlatformRegistration& registration : registrations) {
        try {
            // The name is entered only after this returns, so a service that throws stays out of
            // the list.
            registration.registerService();
            registered.append(registration.service);
        } catch (...) {
            const QString line =
                QStringLiteral("The platform service \"%1\" failed to register: %2. The "
                               "application may not function as expected until the service is "
                               "removed from the application's package list.\n")
                    .arg(registration.service, failureText(std::current_exception()));
            std::fputs(line.toUtf8().constData(), out);
            // Pushes the line out at once, so that it isn't left in the buffer if the start ends
            // abruptly.
            std::fflush(out);
        }
    }
    return registered;
}

const QStringList& registeredPlatformServices() {
    return registeredBeforeMain();
}

// Services are matched by name, and the result keeps the order of the table.
QStringList unregisteredPlatformServices() {
    QStringList missing;
    for (const PlatformRegistration& registration : desktopPlatformRegistrations()) {
        if (!registeredPlatformServices().contains(registration.service))
            missing.append(registration.service);
    }
    return missing;
}
