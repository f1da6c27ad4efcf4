#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

enum class TitleBarStyle { Normal, Hidden };

// How the window is to be shown the first time. An option left empty is not touched.
struct WindowOptions {
    std::optional<QSize> size;
    bool center = false;
    std::optional<QSize> minimumSize;
    std::optional<QSize> maximumSize;
    std::optional<bool> alwaysOnTop;
    bool fullScreen = false;
    std::optional<QColor> backgroundColor;
    bool skipTaskbar = false;
    QString title;
    TitleBarStyle titleBarStyle = TitleBarStyle::Normal;
};

// Controls the program's one window. Every operation completes asynchronously and reports a
// failure by throwing. While the prevent-close flag is on, the window's close button leaves the
// window open and only `closeRequested` is emitted; with it off, closing ends the program.
class WindowService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> ensureInitialized() = 0;
    // Waits until the native window exists, applies the options, then calls `ready` (which
    // usually starts `show()`).
    virtual QCoro::Task<void> showWhenReady(WindowOptions options, std::function<void()> ready) = 0;
    // Restores a minimized window, shows it and gives it focus.
    virtual QCoro::Task<void> show() = 0;
    virtual QCoro::Task<void> hide() = 0;
    virtual QCoro::Task<void> maximize() = 0;
    // Destroys the window, which ends the program.
    virtual QCoro::Task<void> destroy() = 0;
    virtual QCoro::Task<void> setPreventClose(bool preventClose) = 0;
    virtual QCoro::Task<bool> isPreventClose() = 0;

signals:
    // The user asked to close the window while the prevent-close flag is on; it is still open.
    void closeRequested();
};
