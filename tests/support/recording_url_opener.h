#pragma once

#include "platform/url_opener.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Records the addresses it is asked to open, in order (fully encoded, as the system would get
// them), and answers `accept`. It stands in for the system opener behind Links: in C++ through
// Links::setOpener, in QML (`RecordingOpener`) through `install()`, undone when it is destroyed.
class RecordingUrlOpener : public QObject, public UrlOpener {
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordingOpener)
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(bool accept MEMBER accept_)

public:
    using QObject::QObject;
    ~RecordingUrlOpener() override {
        if (installed_)
            Links::instance()->setOpener(nullptr);
    }

    bool openUrl(const QUrl& url) override {
        opened_.append(url.toString(QUrl::FullyEncoded));
        emit openedChanged();
        return accept_;
    }
    Q_INVOKABLE void install() {
        Links::instance()->setOpener(this);
        installed_ = true;
    }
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
    QStringList opened_;
    bool accept_ = true;
    bool installed_ = false;
};
