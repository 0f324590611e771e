/*
 * Fetches one web address into memory and then writes it to the file in one step, so the file is
 * untouched while the transfer runs. A local event loop makes the function wait until the reply
 * finishes, the size cap is passed or a timer fires. A failed transfer still goes on to the write,
 * with an empty body, whereas an oversized one returns before it.
 */
#include "core/download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "core/build_info.h"
#include "platform/safe_file_write.h"

std::string download_user_agent() { return "Orvane2006/" + program_version(); }

bool download_url_to_file(const std::string& address, const std::string& file, std::string* error_text,
                          int timeout_ms)
{
    QByteArray body;
    bool too_large = false;
    const QUrl url(QString::fromStdString(address));
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty()) {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray::fromStdString(download_user_agent()));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(timeout_ms);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        // The body is taken as it arrives, so no more than the cap and one
        // network read is ever held; a stated length beyond the cap stops
        // the transfer before any of it.
        auto stop_if_too_large = [&](qint64 size) {
            if (size <= download_size_limit || too_large) return;
            // Set before abort, which emits signals itself, so that the handlers it sets off
            // already see the flag.
            too_large = true;
            reply->abort();
            loop.quit();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid()) stop_if_too_large(length.toLongLong());
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (too_large) return;
            // One byte past the cap is enough to prove the excess: an empty body asks for at most
            // 1048577 bytes.
            body += reply->read(download_size_limit + 1 - body.size());
            stop_if_too_large(body.size());
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The request's own timeout watches for a stalled transfer; this timer bounds the whole
        // wait, 31 seconds by default.
        QTimer::singleShot(timeout_ms + 1000, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!too_large && reply->isFinished() && reply->error() == QNetworkReply::NoError) {
            // Takes what is still buffered in the reply, then applies the cap once more.
            body += reply->read(download_size_limit + 1 - body.size());
            too_large = body.size() > download_size_limit;
        } else if (!too_large) {
            // A partial body is dropped, so the file ends up empty rather than cut short.
            body.clear();
            reply->abort();
        }
        delete reply;
    }
    if (too_large) {
        if (error_text)
            *error_text = "The reply from " + address + " is larger than " + std::to_string(download_size_limit) +
                          " bytes; the download was stopped.";
        return false;
    }
    const std::string failure = write_file_safely(file, std::string_view(body.constData(), body.size()));
    if (!failure.empty()) {
        if (error_text) *error_text = "Cannot create file \"" + file + "\". " + failure;
        return false;
    }
    return true;
}
