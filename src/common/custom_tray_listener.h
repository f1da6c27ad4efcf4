#pragma once

#include "generated/l10n.h"
#include "platform/preference_store.h"
#include "platform/tray_service.h"
#include "platform/window_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The tray icon's menu and the reactions to the tray icon and to the window's close request.
//
// Every clicked menu entry's key goes on the key stream, which has exactly one subscriber (the
// home state machine). Delivery is asynchronous: the subscriber sees a key on a later turn of the
// event loop, after the listener's own reactions to the click. Keys clicked before anyone
// subscribed wait for the subscriber.
//
// The listener's own reactions: a left press on the icon or the ShowWindow entry shows the window,
// a right press opens the menu, the ExitApp entry destroys the window (ending the program), and a
// close request hides the window. The hide-in-tray choice is held by the window service's
// prevent-close flag and stored in the preference `hideInTrayPreference()`.
class CustomTrayListener : public QObject {
    Q_OBJECT
public:
    // The menu's entries, by position. Each puts its key (`key(position)`) on the key stream
    // when clicked; the separator's key is empty.
    enum Position { ShowWindow, TogglePlay, ToggleQuality, HideInTray, Separator, ExitApp };
    static QString key(Position position);

    // The preference that holds the hide-in-tray choice.
    static QString hideInTrayPreference() { return QStringLiteral("hide_in_tray"); }

    // The services must outlive the listener. Requests made here are started, not awaited.
    CustomTrayListener(AppLocalizations texts, bool hideInTray, WindowService& window,
                       TrayService& tray, PreferenceStore& preferences, QObject* parent = nullptr);

    // Subscribes the one reader of the key stream. A second subscription throws `Error`.
    void listen(std::function<void(const QString& key)> subscriber);

    // Looks odd, keep it: the program reaches entries by Position; test_custom_tray_listener
    // reads the six entries in order and clicks them by their tray ids.
    const QList<TrayMenuItem>& menu() const { return menu_; }
    QString label(Position position) const;
    // Changes an entry's label; call `updateMenu()` afterwards to show it.
    void setLabel(Position position, const QString& label);
    // Installs the menu again as the tray icon's context menu (started, not awaited).
    void updateMenu();

    // What "show_window" and a left press on the icon do: shows the window as it was left (a
    // maximized window stays maximized), raised and focused. Started, not awaited.
    void showWindow();
    // What "exit_app" does: destroys the window, which ends the program. Started, not awaited.
    void exitApp();

    // Replaces the icon's tooltip (started, not awaited).
    void setToolTip(const QString& toolTip);
    // The store that keeps the hide-in-tray choice (the listener's volume is kept beside it).
    PreferenceStore& preferences() const { return preferences_; }

    // Flips the hide-in-tray choice: asks the window service for the current prevent-close flag,
    // relabels its entry, flips the flag, stores the new value, reinstalls the menu. A failing
    // step stops it there and the failure is thrown to the caller.
    QCoro::Task<void> toggleHideInTray();

signals:
    // The mouse wheel turned over the icon, in notches (up positive), where the platform tells.
    void iconWheelTurned(int notches);

private:
    void onMenuItemClicked(int id);
    void onCloseRequested();
    void put(const QString& key);
    void scheduleDelivery();
    void deliver();

    AppLocalizations texts_;
    WindowService& window_;
    TrayService& tray_;
    PreferenceStore& preferences_;
    QList<TrayMenuItem> menu_;
    QStringList pendingKeys_;
    std::function<void(const QString&)> subscriber_;
    bool deliveryScheduled_ = false;
};
