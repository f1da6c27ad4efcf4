#include "platform/qt_window_service.h"

#include "common/errors.h"
#include "common/log.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QtWindowService::QtWindowService(QQuickWindow* window, QObject* parent)
    : WindowService(parent)
    , window_(window) {}

// The QPointer turns null when the window is deleted elsewhere, so a late call ends in an Error
// instead of using a dangling pointer.
QQuickWindow& QtWindowService::window() {
    if (window_.isNull())
        throw Error(QStringLiteral("The program's window does not exist"));
    return *window_;
}

QCoro::Task<void> QtWindowService::ensureInitialized() {
    QQuickWindow& w = window();
    if (!initialized_) {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        w.installEventFilter(this);
        initialized_ = true;
    }
    co_return;
}

QCoro::Task<void> QtWindowService::showWhenReady(WindowOptions options,
                                                 std::function<void()> ready) {
    co_await ensureInitialized();
    QQuickWindow& w = window();
    // The native window exists once created.
    w.create();

    // The window types share bits (Qt::Tool is Qt::Popup | Qt::Dialog, each with Qt::Window's
    // bit), so a type is replaced whole: clearing Qt::Tool bit by bit would clear Qt::Window too
    // and leave a window of no type, which Windows shows without frame or title bar.
    Qt::WindowFlags flags = w.flags();
    flags &= ~(Qt::FramelessWindowHint | Qt::WindowType_Mask);
    flags |= Qt::Window;
    if (options.titleBarStyle == TitleBarStyle::Normal)
        flags |= Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    else
        flags |= Qt::FramelessWindowHint;
    w.setFlags(flags);

    Qt::WindowStates states = w.windowStates();
    states &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    w.setWindowStates(states);

    if (options.size)
        w.resize(*options.size);
    // The size the window will have once the minimum size below applies.
    QSize size = w.size();
    if (options.minimumSize)
        size = size.expandedTo(*options.minimumSize);
    if (options.center) {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect area = screen->availableGeometry();
            w.setScreen(screen);
            w.setPosition(area.x() + (area.width() - size.width()) / 2,
                          area.y() + (area.height() - size.height()) / 2);
        }
    }
    if (options.minimumSize) {
        w.setMinimumSize(*options.minimumSize);
        w.resize(size);
    }
    if (options.maximumSize)
        w.setMaximumSize(*options.maximumSize);
    if (options.alwaysOnTop)
        w.setFlag(Qt::WindowStaysOnTopHint, *options.alwaysOnTop);
    if (options.fullScreen)
        w.setWindowStates(w.windowStates() | Qt::WindowFullScreen);
    // A top-level window of the tool type has no taskbar button.
    w.setFlags((w.flags() & ~Qt::WindowType_Mask) | (options.skipTaskbar ? Qt::Tool : Qt::Window));
    if (options.backgroundColor)
        w.setColor(*options.backgroundColor);
    w.setTitle(options.title);
    if (ready)
        ready();
}

QCoro::Task<void> QtWindowService::show() {
    QQuickWindow& w = window();
    // Removes only the minimized bit, so a window that was also maximized stays maximized.
    if (w.windowStates() & Qt::WindowMinimized)
        w.setWindowStates(w.windowStates() & ~Qt::WindowMinimized);
    // Not QWindow::show(): on this platform it shows the window "normal", so a maximized
    // window brought back from the tray would come back at its restored size.
    w.setVisible(true);
    w.raise();
    w.requestActivate();
    co_return;
}

QCoro::Task<void> QtWindowService::hide() {
    window().hide();
    co_return;
}

QCoro::Task<void> QtWindowService::maximize() {
    QQuickWindow& w = window();
    w.setWindowStates((w.windowStates() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    co_return;
}

// `exit` only asks the event loop to return, so the code after it still runs. The native window is
// released here, while the QQuickWindow object itself remains.
QCoro::Task<void> QtWindowService::destroy() {
    QQuickWindow& w = window();
    Log::info(QStringLiteral("Window destroyed: the program ends"));
    w.hide();
    w.destroy();
    QCoreApplication::exit(0);
    co_return;
}

QCoro::Task<void> QtWindowService::setPreventClose(bool preventClose) {
    co_await ensureInitialized();
    preventClose_ = preventClose;
}

QCoro::Task<bool> QtWindowService::isPreventClose() {
    co_return preventClose_;
}

bool QtWindowService::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close) {
        if (preventClose_) {
            // Ignoring the event refuses the close, and returning true keeps it from the window.
            // The window stays open, and listeners of `closeRequested` choose what happens next.
            event->ignore();
            emit closeRequested();
            return true;
        }
        // The window closes; with nothing else to show, the program ends.
        Log::info(QStringLiteral("Window closed: the program ends"));
        QCoreApplication::exit(0);
    }
    return WindowService::eventFilter(watched, event);
}
