/*
 * Builds the tray menu, connects the tray's and window's signals, and turns menu clicks into keys
 * for one subscriber. A click first puts the entry's key in a pending list, then runs the local
 * reaction, if there is one, and installs the menu again. A queued call later hands the pending
 * keys to the subscriber in click order. The menu list is the shared state: label changes edit it
 * in place, and the tray is given them only through updateMenu().
 */
#include "common/custom_tray_listener.h"

#include "common/errors.h"
#include "common/log.h"
#include "common/spawn.h"

#include <QMetaObject>

CustomTrayListener::CustomTrayListener(AppLocalizations texts, bool hideInTray,
                                       WindowService& window, TrayService& tray,
                                       PreferenceStore& preferences, QObject* parent)
    : QObject(parent)
    , texts_(std::move(texts))
    , window_(window)
    , tray_(tray)
    , preferences_(preferences) {
    // With hideInTray false nothing is requested, so the window service's flag stays as it was.
    if (hideInTray)
        spawn(window_.setPreventClose(true));

    // Tray labels always come from the texts' locale, whatever was loaded last.
    AppLocalizations::loadNow(AppLocalizations::textsLocale());
    // The order must match Position, because label(), setLabel() and toggleHideInTray() use the
    // enum value as the list index. The separator takes up index 4, which puts ExitApp at 5.
    menu_ = {
        TrayMenuItem::entry(key(ShowWindow), texts_.showWindow()),
        TrayMenuItem::entry(key(TogglePlay), texts_.play()),
        TrayMenuItem::entry(key(ToggleQuality), texts_.lowQuality()),
        TrayMenuItem::entry(key(HideInTray),
                            hideInTray ? texts_.dontHideInTray() : texts_.hideInTray()),
        TrayMenuItem::separator(),
        TrayMenuItem::entry(key(ExitApp), texts_.exit()),
    };
    updateMenu();

    connect(&tray_, &TrayService::leftButtonPressed, this, &CustomTrayListener::showWindow);
    connect(&tray_, &TrayService::rightButtonPressed, this,
            [this] { spawn(tray_.popUpContextMenu()); });
    connect(&tray_, &TrayService::menuItemClicked, this, &CustomTrayListener::onMenuItemClicked);
    connect(&tray_, &TrayService::wheelTurned, this, &CustomTrayListener::iconWheelTurned);
    connect(&window_, &WindowService::closeRequested, this, &CustomTrayListener::onCloseRequested);
}

void CustomTrayListener::listen(std::function<void(const QString&)> subscriber) {
    // An empty std::function passes this check later too, so subscribing with one leaves the place
    // free.
    if (subscriber_)
        throw Error(QStringLiteral("The tray key stream has already been listened to"));
    subscriber_ = std::move(subscriber);
    // put() schedules nothing while there is no subscriber, so keys that are already waiting need
    // their delivery started here.
    if (!pendingKeys_.isEmpty())
        scheduleDelivery();
}

QString CustomTrayListener::key(Position position) {
    switch (position) {
    case ShowWindow:
        return QStringLiteral("show_window");
    case TogglePlay:
        return QStringLiteral("toggle_play");
    case ToggleQuality:
        return QStringLiteral("toggle_quality");
    case HideInTray:
        return QStringLiteral("hide_in_tray");
    case Separator:
        return QString();
    case ExitApp:
        return QStringLiteral("exit_app");
    }
    return QString();
}

// The position must be a valid index of the menu; an entry without a label gives an empty string.
QString CustomTrayListener::label(Position position) const {
    return menu_.at(position).label.value_or(QString());
}

void CustomTrayListener::setLabel(Position position, const QString& label) {
    menu_[position].label = label;
}

void CustomTrayListener::setToolTip(const QString& toolTip) {
    spawn(tray_.setToolTip(toolTip));
}

void CustomTrayListener::updateMenu() {
    spawn(tray_.setContextMenu(menu_));
}

void CustomTrayListener::showWindow() {
    spawn(window_.show());
}

void CustomTrayListener::exitApp() {
    spawn(window_.destroy());
}

QCoro::Task<void> CustomTrayListener::toggleHideInTray() {
    // Tray labels always come from the texts' locale.
    const AppLocale locale = AppLocalizations::textsLocale();
    const AppLocalizations texts = AppLocalizations::loadNow(locale);

    const bool preventClose = co_await window_.isPreventClose();
    // The new choice is the opposite of the service's flag. If the flag is false, hideNow is true
    // and the entry now offers dontHideInTray, the way back.
    const bool hideNow = !preventClose;
    menu_[HideInTray].label = hideNow ? texts.dontHideInTray() : texts.hideInTray();
    co_await window_.setPreventClose(hideNow);
    const QString preference = hideInTrayPreference();
    co_await preferences_.setBool(preference, hideNow);
    updateMenu();
}

void CustomTrayListener::onMenuItemClicked(int id) {
    const TrayMenuItem* clicked = nullptr;
    for (const TrayMenuItem& item : menu_) {
        if (item.id == id)
            clicked = &item;
    }
    if (clicked == nullptr) {
        Log::info(QStringLiteral("Tray menu click on an unknown entry %1 ignored").arg(id));
        return;
    }
    const QString clickedKey = clicked->key.value_or(QString());
    // Although put() comes first, the subscriber runs only after this handler has returned, since
    // delivery is queued.
    put(clickedKey);
    if (clickedKey == key(ShowWindow))
        showWindow();
    else if (clickedKey == key(ExitApp))
        exitApp();
    updateMenu();
}

void CustomTrayListener::onCloseRequested() {
    // Where the desktop shows no tray icons, a hidden window could never be brought back while
    // the program keeps running: the close request ends the program instead.
    if (!tray_.isAvailable()) {
        Log::info(QStringLiteral("No system tray: closing the window ends the program"));
        spawn(window_.destroy());
        return;
    }
    spawn(window_.hide());
}

void CustomTrayListener::put(const QString& key) {
    pendingKeys_.append(key);
    if (subscriber_)
        scheduleDelivery();
}

// At most one delivery is queued at a time: three keys put before the loop turns lead to one
// deliver() call that hands over all three.
void CustomTrayListener::scheduleDelivery() {
    if (deliveryScheduled_)
        return;
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(this, &CustomTrayListener::deliver, Qt::QueuedConnection);
}

void CustomTrayListener::deliver() {
    // Cleared before the loop so that a key put while the subscriber runs can schedule again. The
    // loop below usually takes that key itself, and the extra call then finds an empty list.
    deliveryScheduled_ = false;
    while (!pendingKeys_.isEmpty()) {
        const QString key = pendingKeys_.takeFirst();
        subscriber_(key);
    }
}
