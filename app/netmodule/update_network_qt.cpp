// The update check's transfers through Qt Network: the module pelm-network.so, loaded by
// the program the first time it checks for an update.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include "app/update_network.h"

namespace pelm {

namespace {

// The transfer timeout every new request starts with: Qt ends a transfer when no data has moved
// for this long. SetTransferTimeout changes it for later requests.
constexpr int kTransferTimeoutMs = 30000;

class QtUpdateGet final : public IUpdateGet {
public:
    // The reply is the context of both connections, so the callbacks stop once the reply is
    // deleted. timeoutMs is kept only to word the timeout message.
    QtUpdateGet(QNetworkReply* reply, int timeoutMs, std::function<void()> readyRead, std::function<void()> finished)
        : reply_(reply), timeoutMs_(timeoutMs) {
        QObject::connect(reply, &QNetworkReply::readyRead, reply, std::move(readyRead));
        QObject::connect(reply, &QNetworkReply::finished, reply, std::move(finished));
    }
    // Disconnecting first keeps the abort's finished signal from reaching the callbacks. The
    // QPointer is null once the reply has been deleted elsewhere.
    ~QtUpdateGet() override {
        if (!reply_) return;
        reply_->disconnect();
        reply_->abort();
        reply_->deleteLater();
    }
    qint64 BytesAvailable() const override { return reply_ ? reply_->bytesAvailable() : 0; }
    QByteArray Read(qint64 maxSize) override { return reply_ ? reply_->read(maxSize) : QByteArray(); }
    // aborted_ marks a cancel the caller asked for, which is how ErrorText tells it apart from a
    // timeout.
    void Abort() override {
        aborted_ = true;
        if (reply_) reply_->abort();
    }
    // Empty when there is no error. For example, a 30000 ms limit reads "30 seconds" and a 2500 ms
    // limit reads "2.5 seconds".
    QString ErrorText() const override {
        if (!reply_ || reply_->error() == QNetworkReply::NoError) return {};
        // Qt ends a transfer that timed out as if it had been cancelled ("Operation canceled").
        if (reply_->error() == QNetworkReply::OperationCanceledError && !aborted_)
            return QStringLiteral("The server did not answer in time: nothing came for %1 seconds.")
                .arg(QString::number(timeoutMs_ / 1000.0));
        const QString text = reply_->errorString();
        // When Qt gives no text, the message falls back to the numeric error code.
        return text.isEmpty() ? QStringLiteral("Network error %1").arg(static_cast<int>(reply_->error())) : text;
    }

private:
    QPointer<QNetworkReply> reply_;
    int timeoutMs_;
    bool aborted_ = false;
};

class QtUpdateNetwork final : public IUpdateNetwork {
public:
    QtUpdateNetwork() {
        // Redirects are followed except from https to http.
        manager_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        manager_.setTransferTimeout(kTransferTimeoutMs);
    }
    void SetTransferTimeout(int milliseconds) override { manager_.setTransferTimeout(milliseconds); }
    std::unique_ptr<IUpdateGet> Get(const QString& url, const QString& userAgent, std::function<void()> readyRead,
                                    std::function<void()> finished) override {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
        // The manager's current timeout is read back so the message names the limit in force when
        // this request started.
        return std::make_unique<QtUpdateGet>(manager_.get(request), manager_.transferTimeout(), std::move(readyRead),
                                             std::move(finished));
    }

private:
    QNetworkAccessManager manager_;
};

}  // namespace

}  // namespace pelm

// C linkage and default visibility let the loader find this function by its plain name; the caller
// owns the new object.
extern "C" __attribute__((visibility("default"))) pelm::IUpdateNetwork* pelm_create_update_network() {
    return new pelm::QtUpdateNetwork();
}
