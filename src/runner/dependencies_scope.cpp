/*
 * Moves the root view from the splash to the child or the error view. Setting the run, completing
 * the component and the run's finished signal all lead to update(), which reads the run's state,
 * records the status and lets show() swap the visible item. The finished list also goes into one
 * process-wide slot that the static lookups read; it is filled before the child is built, so the
 * child can look things up during its own creation.
 */
#include "runner/dependencies_scope.h"

#include "common/failure_hooks.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace {
// The list offered to everything below the scope; replaced by a later scope, never notified.
std::shared_ptr<const DependencyList>& installed() {
    static std::shared_ptr<const DependencyList> list;
    return list;
}
} // namespace

DependenciesScope::DependenciesScope(QQuickItem* parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
}

DependenciesScope::~DependenciesScope() {
    // A later scope may have replaced the list; its entry must survive this destructor.
    if (list_ && installed() == list_)
        installed().reset();
}

std::shared_ptr<const DependencyList> DependenciesScope::installedList() {
    return installed();
}

void DependenciesScope::throwOutOfScope() {
    throw ArgumentError(QStringLiteral("out_of_scope"),
                        QStringLiteral("Out of scope, not found inherited widget a "
                                       "DependenciesScope of the exact type LOL"));
}

void DependenciesScope::setInitialization(std::shared_ptr<PendingDependencies> initialization) {
    if (initialization_)
        disconnect(initialization_.get(), nullptr, this, nullptr);
    initialization_ = std::move(initialization);
    if (initialization_)
        connect(initialization_.get(), &PendingDependencies::finished, this,
                &DependenciesScope::update);
    // A run that has already finished will not signal again, so its state is read here; before
    // completion, componentComplete() does that.
    if (isComponentComplete())
        update();
}

void DependenciesScope::setChild(QQmlComponent* child) {
    if (child_ == child)
        return;
    // Only stored: a component set once the status is Ready is not built, because update() then
    // returns early.
    child_ = child;
    emit childChanged();
}

void DependenciesScope::componentComplete() {
    QQuickItem::componentComplete();
    update();
}

void DependenciesScope::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    fit();
}

void DependenciesScope::update() {
    using State = PendingDependencies::State;
    const State state = initialization_ ? initialization_->state() : State::Waiting;
    // A ready run without a list falls through and leaves the splash up.
    if (state == State::Ready && initialization_->list()) {
        if (status_ == Status::Ready)
            return;
        list_ = initialization_->list();
        installed() = list_;
        status_ = Status::Ready;
        failureText_.clear();
        fill_ = true;
        // Handlers of this signal still see the old item in current(); show() swaps it afterwards.
        emit statusChanged();
        show(child_, {});
    } else if (state == State::Failed) {
        if (status_ == Status::Failed)
            return;
        status_ = Status::Failed;
        failureText_ = initialization_->failureText();
        fill_ = true;
        emit statusChanged();
        if (!errorView_)
            errorView_ = new QQmlComponent(
                qmlEngine(this), QUrl(QStringLiteral("qrc:/Velmora/runner/ErrorView.qml")), this);
        show(errorView_, {{QStringLiteral("message"), failureText_}});
    } else if (!current_) {
        // The splash: an empty view of zero size.
        fill_ = false;
        auto* splash = new QQuickItem(this);
        splash->setObjectName(QStringLiteral("splash"));
        splash->setSize(QSizeF(0, 0));
        current_ = splash;
        emit currentChanged();
    }
}

void DependenciesScope::show(QQmlComponent* component, const QVariantMap& properties) {
    if (current_) {
        current_->setParentItem(nullptr);
        // Deletion waits for the event loop, since the old item's own code may still be on the
        // call stack.
        current_->deleteLater();
        current_ = nullptr;
    }
    QQuickItem* item = nullptr;
    if (component) {
        QQmlContext* context = component->creationContext();
        // A component loaded from a URL, like the error view, has no creation context and uses the
        // scope's.
        if (!context)
            context = qmlContext(this);
        QObject* object = component->createWithInitialProperties(properties, context);
        item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            delete object;
            // Building the view failed: that is the toolkit's kind of failure.
            FailureHooks::runToolkitHook({component->errorString(), QString()});
        }
    }
    if (item) {
        // Keeps the JavaScript collector off the item; the QObject parent then governs its
        // lifetime and the visual parent puts it on screen.
        QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
        item->setParent(this);
        item->setParentItem(this);
        current_ = item;
        fit();
    }
    emit currentChanged();
}

void DependenciesScope::fit() {
    if (current_ && fill_)
        current_->setSize(size());
}
