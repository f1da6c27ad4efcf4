#pragma once

#include "platform/url_opener.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Records the addresses it is asked to open, in order, and answers `accept`. In C++ it stands in
// for the system opener behind Links (Links::setOpener); in QML (`RecordingOpener`) it is the
// `opener` object the views hand addresses to.
class RecordingUrlOpener : public QObject, public UrlOpener {
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordingOpener)
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(bool accept MEMBER accept_)

public:
    using QObject::QObject;

    bool openUrl(const QUrl& url) override { return record(url.toString()); }
    // The views' call: the address exactly as they hand it over.
    Q_INVOKABLE bool open(const QString& address) { return record(address); }
    Q_INVOKABLE void clear() {
        opened_.clear();
        accept_ = true;
        emit openedChanged();
    }

    QStringList opened() const { return opened_; }
    void setAccept(bool accept) { accept_ = accept; }

signals:
    void openedChanged();

private:
    bool record(const QString& address) {
        opened_.append(address);
        emit openedChanged();
        return accept_;
    }

    QStringList opened_;
    bool accept_ = true;
};
