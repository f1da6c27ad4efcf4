#pragma once

#include "platform/tray_service.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>

// The tray service over QSystemTrayIcon and a QMenu. The menu is not handed to the icon: a right
// press is reported, and whoever listens opens the menu with `popUpContextMenu()`.
//
// Qt reports a press on the icon (left: trigger, right: context) but no release, so
// `buttonReleased` is never emitted here.
//
// The wheel: QSystemTrayIcon has no signal for it. Where the icon is an X11 window embedded in
// the tray host (the XEmbed tray), Qt hands the wheel events of that window to the
// QSystemTrayIcon object itself, and an event filter turns them into `wheelTurned`. The
// Windows notification area tells a program nothing of the wheel, and Qt 6.4's D-Bus tray
// (StatusNotifierItem) drops the host's Scroll calls: there no wheel is reported.
class QtTrayService : public TrayService {
    Q_OBJECT
public:
    explicit QtTrayService(QObject* parent = nullptr);
    ~QtTrayService() override;

    bool isAvailable() const override;
    QCoro::Task<void> setIcon(QString assetPath) override;
    QCoro::Task<void> setToolTip(QString toolTip) override;
    QCoro::Task<void> setContextMenu(QList<TrayMenuItem> entries) override;
    QCoro::Task<void> popUpContextMenu() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSystemTrayIcon* icon_; // a child, found by tests
    // What the wheel turned less than a notch (in eighths of a degree), kept for the next turn.
    int wheelRest_ = 0;
    std::unique_ptr<QMenu> menu_;
};
