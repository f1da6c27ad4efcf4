/*
 * Shows a tray icon through QSystemTrayIcon and turns clicks, wheel turns and menu choices into
 * signals. The icon appears only once setIcon() has succeeded. The menu is never attached to the
 * icon: a right click is only reported, and popUpContextMenu() opens what setContextMenu() last
 * built. The coroutines await nothing, so each does its work in one go.
 */
#include "platform/qt_tray_service.h"

#include "common/desktop_text.h"
#include "common/errors.h"
#include "generated/assets.h"

#include <QAction>
#include <QCursor>
#include <QFile>
#include <QIcon>
#include <QMetaObject>
#include <QWheelEvent>

// The menu is held by a unique_ptr because a QMenu is a widget and can't have a plain QObject as
// its parent.
QtTrayService::QtTrayService(QObject* parent)
    : TrayService(parent)
    , icon_(new QSystemTrayIcon(this))
    , menu_(std::make_unique<QMenu>()) {
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a double or middle click, are ignored.
                if (reason == QSystemTrayIcon::Trigger)
                    emit leftButtonPressed();
                else if (reason == QSystemTrayIcon::Context)
                    emit rightButtonPressed();
            });
    icon_->installEventFilter(this);
}

bool QtTrayService::eventFilter(QObject* watched, QEvent* event) {
    if (watched == icon_ && event->type() == QEvent::Wheel) {
        constexpr int notch = 120; // QWheelEvent::angleDelta per notch
        // Fine-grained wheels send less than a notch at a time: three steps of 50 add up to 150,
        // which reports one notch and keeps 30.
        wheelRest_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int notches = wheelRest_ / notch; // towards zero, the rest kept
        wheelRest_ -= notches * notch;
        if (notches != 0)
            emit wheelTurned(notches);
        return true;
    }
    return TrayService::eventFilter(watched, event);
}

QtTrayService::~QtTrayService() = default;

bool QtTrayService::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QCoro::Task<void> QtTrayService::setIcon(QString assetPath) {
    const QString resource = Assets::resourcePath(assetPath);
    if (!QFile::exists(resource))
        throw Error(
            QStringLiteral("The tray icon asset %1 is not among the resources").arg(assetPath));
    const QIcon icon(resource);
    // A QIcon can be non-null and still have no image to show, so its sizes are checked too.
    // Throwing here leaves the earlier icon in place.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        throw Error(QStringLiteral("The tray icon asset %1 could not be read").arg(assetPath));
    icon_->setIcon(icon);
    icon_->show();
    co_return;
}

QCoro::Task<void> QtTrayService::setToolTip(QString toolTip) {
    // Shown by the desktop, outside the window: on one line, with nothing hidden in it.
    icon_->setToolTip(desktopText(toolTip));
    co_return;
}

QCoro::Task<void> QtTrayService::setContextMenu(QList<TrayMenuItem> entries) {
    // The old actions may be the sender of the click being handled right now: let them go later.
    const QList<QAction*> old = menu_->actions();
    for (QAction* action : old) {
        menu_->removeAction(action);
        action->deleteLater();
    }
    for (const TrayMenuItem& entry : entries) {
        auto* action = new QAction(menu_.get());
        if (entry.kind == TrayMenuItem::Kind::Separator) {
            action->setSeparator(true);
        } else {
            action->setText(entry.label.value_or(QString()));
            action->setEnabled(entry.enabled);
            // Copied for the lambda, since the entries are gone by the time of a click.
            const int id = entry.id;
            // Reported on a later turn, after the menu has finished with the action.
            connect(action, &QAction::triggered, this, [this, id] {
                QMetaObject::invokeMethod(
                    this, [this, id] { emit menuItemClicked(id); }, Qt::QueuedConnection);
            });
        }
        menu_->addAction(action);
    }
    co_return;
}

QCoro::Task<void> QtTrayService::popUpContextMenu() {
    // Returns at once, without waiting for a choice as exec() would.
    menu_->popup(QCursor::pos());
    co_return;
}
