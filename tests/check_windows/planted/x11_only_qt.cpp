// Reaches the X11 connection through Qt's native interface, which only Qt's xcb platform has.
#include <QGuiApplication>

bool onX11() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr; // rejected
}
