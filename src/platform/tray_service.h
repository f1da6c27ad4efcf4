#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// One entry of the tray icon's context menu. The id is unique within the run and is given when
// the entry is made; a click is reported by id.
struct TrayMenuItem {
    enum class Kind { Normal, Separator };

    int id = 0;
    std::optional<QString> key;
    Kind kind = Kind::Normal;
    std::optional<QString> label;
    bool enabled = true;

    static TrayMenuItem entry(const QString& key, const QString& label, bool enabled = true);
    static TrayMenuItem separator();

    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

// The tray icon with its tooltip and context menu. Operations complete asynchronously and report
// a failure by throwing.
class TrayService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the desktop shows tray icons at all. Without one a hidden window could never be
    // brought back.
    virtual bool isAvailable() const = 0;

    // `assetPath` is the asset's path in the source tree, e.g. "assets/images/app_icon.ico"
    // (`Assets::appIconAsset`); it is found among the resources by `Assets::resourcePath`.
    virtual QCoro::Task<void> setIcon(QString assetPath) = 0;
    // The desktop shows the tooltip as `desktopText` makes it (common/desktop_text.h).
    virtual QCoro::Task<void> setToolTip(QString toolTip) = 0;
    // Installs the entries as the context menu, replacing the one installed before.
    virtual QCoro::Task<void> setContextMenu(QList<TrayMenuItem> entries) = 0;
    virtual QCoro::Task<void> popUpContextMenu() = 0;

signals:
    void leftButtonPressed();
    void rightButtonPressed();
    void buttonReleased();
    // An entry of the installed menu was clicked.
    void menuItemClicked(int id);
    // The mouse wheel turned over the icon, in notches (up positive), where the platform
    // reports it (the X11 tray; neither the Windows notification area nor the D-Bus tray of
    // Qt 6.4 does).
    void wheelTurned(int notches);
};
