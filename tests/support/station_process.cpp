/*
 * Runs the station program as a child process, learns its three addresses from the line it prints
 * when ready, and offers HTTP helpers that wait for their answer. control() builds on the control
 * address found by start(), so start() must have returned true before it. The HTTP waits run an
 * event loop, so timers and other events of the test are handled meanwhile.
 */
#include "support/station_process.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#ifndef VELMORA_STATION_BIN
#error "VELMORA_STATION_BIN names the station program"
#endif

StationProcess::~StationProcess() {
    // The program is first asked to end and is killed only if it is still there after 5 s.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
}

bool StationProcess::start(const QStringList& arguments, quint16 port) {
    // With both channels merged, the ready line is found whether it goes to stdout or stderr.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(VELMORA_STATION_BIN),
                   QStringList{QStringLiteral("--port"), QString::number(port)} + arguments);
    if (!process_.waitForStarted(10000))
        return false;
    static const QRegularExpression ready(
        QStringLiteral("listening on (http://\\S+) control (http://\\S+) streams (http://\\S+)"));
    // 200 waits of up to 100 ms each bound this to about 20 s.
    for (int i = 0; i < 200; ++i) {
        process_.waitForReadyRead(100);
        output_ += QString::fromUtf8(process_.readAll());
        const auto match = ready.match(output_);
        if (match.hasMatch()) {
            baseUrl_ = match.captured(1);
            controlUrl_ = match.captured(2);
            streamUrl_ = match.captured(3);
            return true;
        }
        // Checked after the match, so output read in the same turn is still searched when the
        // program has already ended.
        if (process_.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

namespace {

HttpResult wait(QNetworkReply* reply, int waitMs) {
    HttpResult result;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // isFinished() is asked first because the spy sees only later signals: for a reply that had
    // already ended, wait() would sit out its whole time.
    result.finished = reply->isFinished() || finished.wait(waitMs);
    if (result.finished) {
        result.error = reply->error();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.body = reply->readAll();
    } else {
        reply->abort();
    }
    reply->deleteLater();
    return result;
}

} // namespace

HttpResult httpGet(QNetworkAccessManager& network, const QString& url, int waitMs) {
    return wait(network.get(QNetworkRequest(QUrl(url))), waitMs);
}

HttpResult httpPost(QNetworkAccessManager& network, const QString& url, int waitMs) {
    return wait(network.post(QNetworkRequest(QUrl(url)), QByteArray()), waitMs);
}

bool StationProcess::control(const QString& path) {
    QNetworkAccessManager network;
    return httpPost(network, controlUrl_ + path).status == 200;
}
