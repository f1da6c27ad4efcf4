#pragma once

#include "runner/dependency.h"
#include "runner/init.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

// A lookup with no dependency list above it. name() is "out_of_scope".
class ArgumentError : public Error {
public:
    ArgumentError(QString name, const QString& message)
        : Error(message)
        , name_(std::move(name)) {}
    const QString& name() const { return name_; }

private:
    QString name_;
};

// The root view: waits for the start-up run and shows, in turn, the splash (an empty view of zero
// size), then either its child (the application shell) once the run has produced the dependency
// list, or the error view with the failure's text when the run failed. It never goes back.
//
// While the child is shown, the finished list is installed for everything below the scope:
//     auto& data = DependenciesScope::of<DataRepository>();
// Lookups are by exact concrete type, the first entry in list order wins.
//
// QML (Main.qml):
//     DependenciesScope { anchors.fill: parent; child: Component { App {} } }
// The entry point hands it the run with `setInitialization`.
class DependenciesScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY statusChanged)
    Q_PROPERTY(QQmlComponent* child READ child WRITE setChild NOTIFY childChanged)
    Q_PROPERTY(QQuickItem* current READ current NOTIFY currentChanged)

public:
    enum class Status { Waiting, Ready, Failed };
    Q_ENUM(Status)

    explicit DependenciesScope(QQuickItem* parent = nullptr);
    ~DependenciesScope() override;

    void setInitialization(std::shared_ptr<PendingDependencies> initialization);

    Status status() const { return status_; }
    QString failureText() const { return failureText_; }
    QQmlComponent* child() const { return child_; }
    void setChild(QQmlComponent* child);
    // What the scope shows now: the splash, the child or the error view.
    QQuickItem* current() const { return current_; }

    // The dependency list installed by a scope that shows its child, or null.
    static std::shared_ptr<const DependencyList> installedList();

    // The first entry of exact type T; null when no list is installed. With a list installed but
    // no entry of type T, throws MissingElementError.
    template <typename T>
    static T* maybeOf() {
        const auto list = installedList();
        if (!list)
            return nullptr;
        return &list->of<T>();
    }

    // As maybeOf, but throws ArgumentError "out_of_scope" when no list is installed.
    template <typename T>
    static T& of() {
        if (T* object = maybeOf<T>())
            return *object;
        throwOutOfScope();
    }

signals:
    void statusChanged();
    void childChanged();
    void currentChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    [[noreturn]] static void throwOutOfScope();
    void update();
    void show(QQmlComponent* component, const QVariantMap& properties);
    void fit();

    std::shared_ptr<PendingDependencies> initialization_;
    std::shared_ptr<const DependencyList> list_;
    Status status_ = Status::Waiting;
    QString failureText_;
    QPointer<QQmlComponent> child_;
    QPointer<QQmlComponent> errorView_;
    QPointer<QQuickItem> current_;
    bool fill_ = false;
};
