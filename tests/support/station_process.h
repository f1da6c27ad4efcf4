#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the demo station program for a test, on free ports, and talks to it over HTTP.
class StationProcess {
public:
    StationProcess() = default;
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // Starts the program with `arguments` on `port` (0: free ports) and waits for its ready
    // line.
    bool start(const QStringList& arguments = {}, quint16 port = 0);
    // Asks the control endpoint (POST) and waits for the answer; false unless it said 200.
    bool control(const QString& path);
    QString baseUrl() const { return baseUrl_; }
    QString controlUrl() const { return controlUrl_; }
    QString streamUrl() const { return streamUrl_; }
    QString output() const { return output_; }

private:
    QProcess process_;
    QString baseUrl_;
    QString controlUrl_;
    QString streamUrl_;
    QString output_;
};

// One finished HTTP exchange.
struct HttpResult {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    bool finished = false; // false when it gave no answer within the wait
};

// GET (or POST with an empty body) and wait up to `waitMs` for the whole answer.
HttpResult httpGet(QNetworkAccessManager& network, const QString& url, int waitMs = 10000);
HttpResult httpPost(QNetworkAccessManager& network, const QString& url, int waitMs = 10000);
