#pragma once

#include "common/custom_tray_listener.h"
#include "generated/l10n.h"
#include "support/fake_services.h"

#include <QString>
#include <memory>

// The tray listener over recording platform services, as the start-up step builds it: its texts
// loaded in `locale` (the program loads the texts' locale), the remembered hide-in-tray choice
// `hideInTray`.
struct TrayListenerRig {
    explicit TrayListenerRig(bool hideInTray = false,
                             const AppLocale& locale = AppLocalizations::textsLocale())
        : listener(std::make_unique<CustomTrayListener>(AppLocalizations::loadNow(locale),
                                                        hideInTray, window, tray, preferences)) {}

    // A click on the entry at `position` of the installed menu.
    void click(CustomTrayListener::Position position) {
        tray.clickKey(CustomTrayListener::key(position));
    }

    FakeWindowService window;
    FakeTrayService tray;
    FakePreferenceStore preferences;
    std::unique_ptr<CustomTrayListener> listener;
};
