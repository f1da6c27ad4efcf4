#pragma once

#include "common/process_singleton.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Hands an address to the operating system's default handler.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the system took the address.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The real opener: QDesktopServices.
class DesktopUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};

// What the views call to open the messenger links and the station's web site. The addresses come
// from the station's server, so only what isAllowedLink accepts (common/address_rules.h) is
// handed on: absolute http, https (with a host), tg, viber and whatsapp addresses; anything else,
// such as a local file or a program, is logged and ignored.
//
//     onClicked: Links.open(model.telegram)
class Links : public QObject, public ProcessSingleton<Links> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The station's web site, which the app bar's globe button opens.
    Q_PROPERTY(QString stationSite READ stationSite CONSTANT)

public:
    static QString stationSite();

    // Opens `address` when it is allowed; returns whether it was handed to the system. An empty
    // address does nothing and logs nothing; any other that is not opened (refused, or no
    // application of the system takes it) emits `notOpened`.
    Q_INVOKABLE bool open(const QString& address);

    // Replaces the system opener; nullptr restores it. The opener must outlive its use.
    // Looks odd, keep it: the program keeps the system's; RecordingOpener (tests/support) and
    // test_url_opener put theirs here.
    void setOpener(UrlOpener* opener);

signals:
    // `address` could not be opened: the views tell the listener.
    void notOpened(const QString& address);

private:
    friend ProcessSingleton<Links>;
    explicit Links(QObject* parent = nullptr);
    UrlOpener* opener_;
};
