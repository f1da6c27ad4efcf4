#pragma once

#include "wrapper/wrapper_state.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QTest>
#include <QUrl>

// Shows the main frame of tests/wrapper/Frame.qml (bundled by the test as qrc:/test/Frame.qml)
// in `view` at `size`, once its start-up cover is gone (start-up over and the large pictures
// decoded). The program's fonts and texts must be
// installed first.
inline bool showFrame(QQuickView& view, QSize size) {
    WrapperState::instance()->reset();
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    view.resize(size);
    view.setSource(QUrl(QStringLiteral("qrc:/test/Frame.qml")));
    if (view.status() != QQuickView::Ready)
        return false;
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    auto* cover = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("startupCover"));
    if (!cover)
        return false;
    return QTest::qWaitFor([cover] { return !cover->isVisible(); }, 5000);
}

// Turns the event loop until `view` has drawn a new frame: what was changed before the call is
// laid out and shown by then. False when none came within 5 s.
inline bool frameDrawn(QQuickView& view) {
    bool drawn = false;
    QObject watching;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &watching, [&drawn] { drawn = true; });
    view.update();
    return QTest::qWaitFor([&drawn] { return drawn; }, 5000);
}
