#pragma once

#include "platform/window_service.h"

#include <QPointer>
#include <QQuickWindow>

// The window service over the program's QQuickWindow.
//
// The program never quits on its own when its last window closes (a hidden window must not end
// it): closing with the prevent-close flag off, and `destroy()`, end the program explicitly.
class QtWindowService : public WindowService {
    Q_OBJECT
public:
    explicit QtWindowService(QQuickWindow* window, QObject* parent = nullptr);

    QCoro::Task<void> ensureInitialized() override;
    QCoro::Task<void> showWhenReady(WindowOptions options, std::function<void()> ready) override;
    QCoro::Task<void> show() override;
    QCoro::Task<void> hide() override;
    QCoro::Task<void> maximize() override;
    QCoro::Task<void> destroy() override;
    QCoro::Task<void> setPreventClose(bool preventClose) override;
    QCoro::Task<bool> isPreventClose() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickWindow& window();

    QPointer<QQuickWindow> window_;
    bool preventClose_ = false;
    bool initialized_ = false;
};
