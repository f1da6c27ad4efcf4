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

    // The resource that holds an asset of the source tree, or an empty text when none does.
    static QString assetResource(const QString& assetPath);

private:
    QSystemTrayIcon* icon_; // a child, found by tests
    std::unique_ptr<QMenu> menu_;
};
