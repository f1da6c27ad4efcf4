/*
 * Builds tray menu items, drawing ids from one shared counter: the first made gets 1, so none
 * shares the 0 of a default-constructed item.
 */
#include "platform/tray_service.h"

namespace {

int nextMenuItemId() {
    // Only ever touched from the GUI thread.
    static int lastId = 0;
    return ++lastId;
}

} // namespace

TrayMenuItem TrayMenuItem::entry(const QString& key, const QString& label, bool enabled) {
    return TrayMenuItem{nextMenuItemId(), key, Kind::Normal, label, enabled};
}

TrayMenuItem TrayMenuItem::separator() {
    return TrayMenuItem{nextMenuItemId(), std::nullopt, Kind::Separator, std::nullopt, false};
}
