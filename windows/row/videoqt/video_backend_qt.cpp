// The cameras of the system through Qt Multimedia: the module pelm-video.so, loaded by the
// capture unit the first time a camera is asked for.
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVideoSink>
#include <QVideoWidget>

#include <memory>

#include "windows/row/VideoCap.h"

namespace pelm {

namespace {

// How long a camera may take to start before the connection counts as failed.
constexpr int kStartMilliseconds = 3000;

// Formats a camera format for the format list, the rate with three significant digits: 1920×1080
// at 25 gives "1920 x 1080, 25 frames a second".
QString FormatText(const QCameraFormat& format) {
    return QStringLiteral("%1 x %2, %3 frames a second")
        .arg(format.resolution().width())
        .arg(format.resolution().height())
        .arg(static_cast<double>(format.maxFrameRate()), 0, 'g', 3);
}

// Holds at most one running camera at a time. Its picture is shown in a QVideoWidget placed inside
// the host widget, and connection news and loss are reported through the two handlers.
class QtVideoBackend final : public IVideoBackend {
public:
    QtVideoBackend() : devices_(std::make_unique<QMediaDevices>()) {
        // When the device list changes, the connected camera counts as lost if its id is no longer
        // listed.
        QObject::connect(devices_.get(), &QMediaDevices::videoInputsChanged, devices_.get(), [this] {
            if (!camera_) return;
            for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
                if (device.id() == device_.id()) return;
            }
            Lost();
        });
    }
    ~QtVideoBackend() override { Disconnect(); }

    // Connect's index refers to this refreshed list, so DriverList must be called before Connect.
    QStringList DriverList() override {
        inputs_ = QMediaDevices::videoInputs();
        QStringList lines;
        for (const QCameraDevice& device : inputs_) {
            lines << QStringLiteral("%1 (%2)").arg(device.description(), QString::fromUtf8(device.id()));
        }
        return lines;
    }

    bool Connect(int index, QWidget* host) override {
        // The previous camera is released first, so a failed Connect leaves nothing connected.
        Disconnect();
        if (host == nullptr || index < 0 || index >= inputs_.size()) return false;
        device_ = inputs_[index];
        camera_ = std::make_unique<QCamera>(device_);
        // A format that keeps up with 25 pictures a second, the largest of those.
        QCameraFormat chosen;
        // Formats below 25 frames a second are skipped; of the others the one with the most pixels
        // wins. From 640×480@30, 1920×1080@15 and 1280×720@30, the 1280×720 format is chosen. If
        // no format reaches 25, the camera keeps its own format.
        for (const QCameraFormat& format : device_.videoFormats()) {
            if (format.maxFrameRate() < 25.0F) continue;
            const QSize size = format.resolution();
            if (chosen.isNull() || size.width() * size.height() >
                                       chosen.resolution().width() * chosen.resolution().height()) {
                chosen = format;
            }
        }
        if (!chosen.isNull()) camera_->setCameraFormat(chosen);
        session_ = std::make_unique<QMediaCaptureSession>();
        session_->setCamera(camera_.get());
        // The widget is a child of the host, and the QPointer becomes null if the host deletes it
        // first.
        widget_ = new QVideoWidget(host);
        widget_->setGeometry(host->rect());
        widget_->setAspectRatioMode(Qt::IgnoreAspectRatio);
        widget_->show();
        session_->setVideoOutput(widget_.data());
        // The first error handler writes to this local through a reference, so that handler must
        // not outlive Connect.
        bool failed = false;
        QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(),
                         [this, &failed](QCamera::Error, const QString& text) {
                             failed = true;
                             Status(text);
                         });
        // The local loop ends when the camera becomes active, when it reports an error, or after
        // kStartMilliseconds.
        QEventLoop wait;
        QObject::connect(camera_.get(), &QCamera::activeChanged, &wait, &QEventLoop::quit);
        QObject::connect(camera_.get(), &QCamera::errorOccurred, &wait, &QEventLoop::quit);
        QTimer::singleShot(kStartMilliseconds, &wait, &QEventLoop::quit);
        camera_->start();
        // The wait is skipped when start already activated the camera or already reported an
        // error.
        if (!camera_->isActive() && !failed) wait.exec();
        // A camera that is still inactive when the wait ends counts as failed.
        if (failed || !camera_->isActive()) {
            Disconnect();
            return false;
        }
        // From now on an error or a stop the program did not ask for means the camera went.
        QObject::disconnect(camera_.get(), &QCamera::errorOccurred, camera_.get(), nullptr);
        QObject::connect(camera_.get(), &QCamera::errorOccurred, camera_.get(),
                         [this](QCamera::Error, const QString& text) {
                             Status(text);
                             Lost();
                         });
        QObject::connect(camera_.get(), &QCamera::activeChanged, camera_.get(), [this](bool active) {
            if (!active) Lost();
        });
        Status(QStringLiteral("%1 connected").arg(device_.description()));
        return true;
    }

    void Disconnect() override {
        if (camera_) {
            // Disconnecting all signals before stop keeps a stop that the program asked for from
            // reaching the lost handler.
            QObject::disconnect(camera_.get(), nullptr, nullptr, nullptr);
            camera_->stop();
        }
        if (session_) session_->setVideoOutput(nullptr);
        // If the host has already deleted the widget, the QPointer is null and this delete does
        // nothing.
        delete widget_.data();
        session_.reset();
        camera_.reset();
    }

    void SetStatusHandler(std::function<void(const QString&)> handler) override { status_ = std::move(handler); }
    void SetLostHandler(std::function<void()> handler) override { lost_ = std::move(handler); }

    // Only the format dialog is offered; the other dialog and overlay calls do nothing.
    bool HasSourceDialog() const override { return false; }
    bool HasFormatDialog() const override { return true; }
    bool HasDisplayDialog() const override { return false; }
    bool HasOverlay() const override { return false; }
    void ShowSourceDialog(QWidget*) override {}
    void ShowDisplayDialog(QWidget*) override {}
    void SetOverlay(bool) override {}

    // The camera's formats in a list; OK takes the one chosen.
    void ShowFormatDialog(QWidget* parent) override {
        if (!camera_) return;
        QDialog dialog(parent);
        dialog.setWindowTitle(QStringLiteral("Video format"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = new QListWidget(&dialog);
        const QList<QCameraFormat> formats = device_.videoFormats();
        for (const QCameraFormat& format : formats) {
            list->addItem(FormatText(format));
            if (format == camera_->cameraFormat()) list->setCurrentRow(list->count() - 1);
        }
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        // The modal loop runs events, so the camera may have been disconnected meanwhile; it is
        // checked again.
        if (dialog.exec() != QDialog::Accepted || !camera_) return;
        const int row = list->currentRow();
        // currentRow is -1 when nothing is selected, and then the format stays as it is.
        if (row >= 0 && row < formats.size()) camera_->setCameraFormat(formats[row]);
    }

    // Uses the resolution of the chosen format, then the size the video sink reports, and
    // otherwise an empty size.
    QSize PictureSize() const override {
        if (!camera_) return {};
        const QSize size = camera_->cameraFormat().resolution();
        if (size.isValid() && !size.isEmpty()) return size;
        if (widget_ != nullptr && widget_->videoSink() != nullptr) return widget_->videoSink()->videoSize();
        return {};
    }

private:
    void Status(const QString& text) {
        if (status_) status_(text);
    }
    void Lost() {
        if (lost_) lost_();
    }

    std::unique_ptr<QMediaDevices> devices_;
    QList<QCameraDevice> inputs_;
    QCameraDevice device_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    QPointer<QVideoWidget> widget_;
    std::function<void(const QString&)> status_;
    std::function<void()> lost_;
};

}  // namespace

}  // namespace pelm

// The unmangled, exported entry point of the module: it hands over a backend made with new, and
// nothing here deletes it.
extern "C" __attribute__((visibility("default"))) pelm::IVideoBackend* pelm_create_video_backend() {
    return new pelm::QtVideoBackend();
}
