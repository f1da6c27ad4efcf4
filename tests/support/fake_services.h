#pragma once

#include "platform/media_controls.h"
#include "platform/preference_store.h"
#include "platform/tray_service.h"
#include "platform/window_service.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Recording fakes of the platform services. Each records the calls it receives, in order, as
// short texts ("show", "setPreventClose(true)", ...), and can be told to fail a named operation:
// a failing operation is recorded, then throws `Error`. Operations complete at once.

class FakeWindowService : public WindowService {
    Q_OBJECT
public:
    using WindowService::WindowService;

    QCoro::Task<void> ensureInitialized() override;
    QCoro::Task<void> showWhenReady(WindowOptions options, std::function<void()> ready) override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> hide() override;
    QCoro::Task<void> maximize() override;
    QCoro::Task<void> destroy() override;
    QCoro::Task<void> setPreventClose(bool preventClose) override;
    QCoro::Task<bool> isPreventClose() override;

    // Operation names ("show", "setPreventClose", ...) that throw from now on.
    QSet<QString> failing;
    QStringList calls;
    std::optional<WindowOptions> lastOptions;
    bool preventClose = false;
    bool visible = false;
    bool destroyed = false;

    // Acts as the user pressing the window's close button: with the prevent-close flag on the
    // service reports a close request; with it off the window goes away.
    void requestClose();

private:
    void record(const QString& operation, const QString& call);
};

class FakeTrayService : public TrayService {
    Q_OBJECT
public:
    using TrayService::TrayService;

    bool isAvailable() const override { return available; }
    QCoro::Task<void> setIcon(QString assetPath) override;
    QCoro::Task<void> setToolTip(QString toolTip) override;
    QCoro::Task<void> setContextMenu(QList<TrayMenuItem> entries) override;
    QCoro::Task<void> popUpContextMenu() override;

    QSet<QString> failing;
    QStringList calls;
    bool available = true;
    QString icon;
    QString toolTip;
    QList<TrayMenuItem> installedMenu; // the entries of the last setContextMenu
    int menuInstallCount = 0;

    // Reports a click on the installed entry with this key (fails the test's expectations by
    // throwing `Error` when no installed entry has it).
    void clickKey(const QString& key);
    void pressLeft() { emit leftButtonPressed(); }
    void pressRight() { emit rightButtonPressed(); }
    void release() { emit buttonReleased(); }
    void turnWheel(int notches) { emit wheelTurned(notches); }

private:
    void record(const QString& operation, const QString& call);
};

class FakePreferenceStore : public PreferenceStore {
public:
    QCoro::Task<std::optional<bool>> getBool(QString key) override;
    QCoro::Task<void> setBool(QString key, bool value) override;
    QCoro::Task<std::optional<int>> getInt(QString key) override;
    QCoro::Task<void> setInt(QString key, int value) override;

    QSet<QString> failing; // "getBool", "setBool", "getInt", "setInt"
    QStringList calls;
    QHash<QString, bool> values;
    QHash<QString, int> numbers;

private:
    void record(const QString& operation, const QString& call);
};

// The desktop's media controls: keeps every state published to them, and presses buttons.
class FakeMediaControls : public MediaControls {
    Q_OBJECT
public:
    void publish(const MediaControlsState& state) override { published.append(state); }
    void press(Command command) { emit commandReceived(command); }

    QList<MediaControlsState> published;
};
