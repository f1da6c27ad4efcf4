#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a screen reader hears in place of a list while its rows load: a list with a name, in
// the busy state, with no rows. Qt 6.4's `Accessible` properties have no busy state, so this
// item brings its own accessibility interface. It needs an `Accessible` property set in QML
// (its name, say) so that the frame's interfaces count it among their children.
class LoadingList : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit LoadingList(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);

signals:
    void nameChanged();

private:
    QString name_;
};
