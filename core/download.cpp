#include "core/download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "core/globals.h"
#include "platform/safe_file_write.h"

bool download_url_to_file(const std::string& address, const std::string& file, std::string* error_text,
                          int timeout_ms)
{
    QByteArray body;
    const QUrl url(QString::fromStdString(address));
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty()) {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray::fromStdString(product_code));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(timeout_ms);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeout_ms + 1000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError) body = reply->readAll();
        else reply->abort();
        delete reply;
    }
    const std::string failure = write_file_safely(file, std::string_view(body.constData(), body.size()));
    if (!failure.empty()) {
        if (error_text) *error_text = "Cannot create file \"" + file + "\". " + failure;
        return false;
    }
    return true;
}
