#pragma once

#include "common/custom_tray_listener.h"
#include "generated/l10n.h"
#include "support/fake_services.h"

#include <QString>
#include <memory>

// The tray listener over recording platform services, as the start-up step builds it: its texts
// in `locale`, the remembered hide-in-tray choice `hideInTray`.
struct TrayListenerRig {
    explicit TrayListenerRig(bool hideInTray = false, const QString& locale = QStringLiteral("uk"))
        : listener(std::make_unique<CustomTrayListener>(
              AppLocalizations::loadNow(AppLocale::fromName(locale)), hideInTray, window, tray,
              preferences)) {}

    FakeWindowService window;
    FakeTrayService tray;
    FakePreferenceStore preferences;
    std::unique_ptr<CustomTrayListener> listener;
};
