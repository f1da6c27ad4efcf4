/*
 * Answers a screen reader's queries about a list straight from the live item. The first list
 * constructed installs a factory with Qt, which calls it when an interface is wanted; the wrapper
 * it returns reads name, visibility and geometry anew at each call. Only a rename is announced
 * from here.
 */
#include "schedule/loading_list.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickWindow>

namespace {

class LoadingListAccessible : public QAccessibleObject {
public:
    explicit LoadingListAccessible(LoadingList* list)
        : QAccessibleObject(list) {}

    LoadingList* list() const { return static_cast<LoadingList*>(object()); }

    QWindow* window() const override { return list()->window(); }

    // The nearest item around it that screen readers hear, or the window.
    QAccessibleInterface* parent() const override {
        QQuickWindow* window = list()->window();
        for (QQuickItem* item = list()->parentItem(); item != nullptr; item = item->parentItem()) {
            // The content item is the root of the window's item tree, so the search ends there and
            // the window itself becomes the parent.
            if (window != nullptr && item == window->contentItem())
                break;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            if (accessible != nullptr && accessible->role() != QAccessible::Client &&
                accessible->role() != QAccessible::NoRole)
                return accessible;
        }
        return window != nullptr ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? list()->name() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::List; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.busy = true;
        state.invisible = !list()->isVisible();
        return state;
    }
    QRect rect() const override {
        const QQuickWindow* window = list()->window();
        if (window == nullptr)
            return {};
        // Only the corner is moved to screen coordinates; the size stays as in the scene. A 200 ×
        // 100 list at scene (10, 20), in a window with its origin at (300, 400), gives (310, 420),
        // 200 × 100.
        const QRectF scene =
            list()->mapRectToScene(QRectF(0, 0, list()->width(), list()->height()));
        return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
    }
};

QAccessibleInterface* loadingListInterface(const QString& className, QObject* object) {
    // The name check is what makes the downcast below valid. For other classes the null result
    // lets Qt go on to other factories.
    if (className == QLatin1String("LoadingList") && object != nullptr)
        return new LoadingListAccessible(static_cast<LoadingList*>(object));
    return nullptr;
}

} // namespace

LoadingList::LoadingList(QQuickItem* parent)
    : QQuickItem(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(&loadingListInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void LoadingList::setName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
    // The name is stored before this event, so a client that reads it back on hearing the event
    // gets the new one.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}
