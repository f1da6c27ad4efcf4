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
    if (hideInTray)
        spawn(window_.setPreventClose(true));

    // Tray labels always come from the Ukrainian texts, whatever was loaded last.
    AppLocalizations::loadNow(AppLocale::fromName(QStringLiteral("uk")));
    menu_ = {
        TrayMenuItem::entry(QString::fromLatin1(showWindowKey), texts_.showWindow()),
        TrayMenuItem::entry(QString::fromLatin1(togglePlayKey), texts_.play()),
        TrayMenuItem::entry(QString::fromLatin1(toggleQualityKey), texts_.lowQuality()),
        TrayMenuItem::entry(QString::fromLatin1(hideInTrayKey),
                            hideInTray ? texts_.dontHideInTray() : texts_.hideInTray()),
        TrayMenuItem::separator(),
        TrayMenuItem::entry(QString::fromLatin1(exitAppKey), texts_.exit()),
    };
    updateMenu();

    connect(&tray_, &TrayService::leftButtonPressed, this, &CustomTrayListener::showWindow);
    connect(&tray_, &TrayService::rightButtonPressed, this,
            [this] { spawn(tray_.popUpContextMenu()); });
    connect(&tray_, &TrayService::menuItemClicked, this, &CustomTrayListener::onMenuItemClicked);
    connect(&window_, &WindowService::closeRequested, this, &CustomTrayListener::onCloseRequested);
}

void CustomTrayListener::listen(std::function<void(const QString&)> subscriber) {
    if (subscriber_)
        throw Error(QStringLiteral("The tray key stream has already been listened to"));
    subscriber_ = std::move(subscriber);
    if (!pendingKeys_.isEmpty())
        scheduleDelivery();
}

QString CustomTrayListener::label(int position) const {
    return menu_.at(position).label.value_or(QString());
}

void CustomTrayListener::setLabel(int position, const QString& label) {
    menu_[position].label = label;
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
    // Tray labels always come from the Ukrainian texts.
    const QString ukrainian = QStringLiteral("uk");
    const AppLocalizations texts = co_await AppLocalizations::load(ukrainian);

    const bool preventClose = co_await window_.isPreventClose();
    const bool hideNow = !preventClose;
    menu_[HideInTray].label = hideNow ? texts.dontHideInTray() : texts.hideInTray();
    co_await window_.setPreventClose(hideNow);
    const QString key = QString::fromLatin1(hideInTrayKey);
    co_await preferences_.setBool(key, hideNow);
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
    const QString key = clicked->key.value_or(QString());
    put(key);
    if (key == QLatin1String(showWindowKey))
        showWindow();
    else if (key == QLatin1String(exitAppKey))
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

void CustomTrayListener::scheduleDelivery() {
    if (deliveryScheduled_)
        return;
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(this, &CustomTrayListener::deliver, Qt::QueuedConnection);
}

void CustomTrayListener::deliver() {
    deliveryScheduled_ = false;
    while (!pendingKeys_.isEmpty()) {
        const QString key = pendingKeys_.takeFirst();
        subscriber_(key);
    }
}
