/*
 * Keeps one process-wide capture state and drives a single camera through an IVideoBackend. The
 * backend is either set directly or created on first need from the entry point of a shared library
 * found beside the program or under ../lib/pelm. A failed load is not tried again until
 * ResetVideoCapture. A view registers its panel, status label and lost handler; StartVideoCapture
 * then makes a capture window inside the panel's bevel and connects the named camera or the first
 * one that works. StopVideoCapture disconnects the camera and deletes that window, and the
 * capability and dialog routines reach the backend only while a capture is active.
 */
#include "windows/row/VideoCap.h"

#include <QFrame>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/qdUtils.h"
#include "ui/filenames.h"
#include "windows/row/plugin_host.h"

namespace pelm {

namespace {

// This limit caps both the driver list and the connection attempts in StartVideoCapture.
constexpr int kMaxDrivers = 10;

struct CaptureState {
    std::unique_ptr<IVideoBackend> backend;
    bool backendTried = false;  // the module is looked for once
    // When this is empty, DefaultModulePath is used.
    QString modulePath;
    std::unique_ptr<QLibrary> module;
    // Registrations of the one view; QPointer, so a view that went leaves nothing dangling.
    QPointer<QWidget> panel;
    QPointer<QLabel> statusLabel;
    std::function<void()> lostHandler;
    QPointer<QWidget> captureWindow;
    // This is true from the capture window's creation until StopVideoCapture. CameraLost and every
    // forwarding routine check it.
    bool active = false;
    // The name is matched case-insensitively against the driver lines at start, then overwritten
    // with the connected line or with "No Driver".
    QString driverName = QStringLiteral("No Driver");
    // Handed to the capture only; nothing is ever written to it.
    QString captureFileName = QStringLiteral("Video.avi");
};

CaptureState& State() {
    static CaptureState state;
    return state;
}

QString DefaultModulePath() {
    const QString program = FileNameToQString(GetAppFileName());
    const int slash = program.lastIndexOf(QLatin1Char('/'));
    // A program path without a slash gives an empty path, which Backend then hands to
    // RefusalReason.
    if (slash < 0) return {};
    const QString folder = program.left(slash + 1);
    const QString beside = folder + QStringLiteral("pelm-video.so");
    // For example, a program at /opt/pelm/pelm gives /opt/pelm/pelm-video.so if that file is
    // accepted. Otherwise it gives /opt/pelm/../lib/pelm/pelm-video.so, which is not checked here;
    // Backend checks it.
    if (PluginHost::RefusalReason(FileNameToStd(beside)).empty()) return beside;
    return folder + QStringLiteral("../lib/pelm/pelm-video.so");
}

IVideoBackend* Backend() {
    CaptureState& state = State();
    // A cached backend and an earlier failed attempt both return at once, so after a failure this
    // keeps returning nullptr until ResetVideoCapture or SetVideoBackend.
    if (state.backend || state.backendTried) return state.backend.get();
    // The flag is set before loading so that neither failure path below is tried again on the next
    // call.
    state.backendTried = true;
    const QString path = state.modulePath.isEmpty() ? DefaultModulePath() : state.modulePath;
    const std::string refusal = PluginHost::RefusalReason(FileNameToStd(path));
    if (!refusal.empty()) {
        DebugLog("Video module " + FileNameToStd(path) + " not loaded: " + refusal);
        return nullptr;
    }
    auto library = std::make_unique<QLibrary>(path);
    // If the entry point cannot be resolved, the QLibrary object is dropped and no backend is
    // kept.
    auto* create = reinterpret_cast<PelmCreateVideoBackend*>(library->resolve(kVideoBackendEntry));
    if (create == nullptr) {
        DebugLog("Video module " + FileNameToStd(path) + " not loaded: " + library->errorString().toStdString());
        return nullptr;
    }
    // The backend returned by the entry point is owned here, as the entry point's declaration
    // states.
    state.backend.reset(create());
    // The module stays loaded for the backend's code; it is never unloaded while running.
    state.module = std::move(library);
    return state.backend.get();
}

// Bevel of a framed panel, taken off each side of the capture window.
int PanelBevel(const QWidget& panel) {
    // Only a QFrame panel has a bevel; any other widget counts as 0.
    if (const auto* frame = qobject_cast<const QFrame*>(&panel)) return frame->frameWidth();
    return 0;
}

void CameraLost() {
    CaptureState& state = State();
    // A lost signal that arrives after a stop, or a second one, is ignored.
    if (!state.active) return;
    // The capture is stopped before the handler runs, so the handler already sees it inactive.
    StopVideoCapture();
    if (state.lostHandler) state.lostHandler();
}

}  // namespace

void SetVideoBackend(std::unique_ptr<IVideoBackend> backend) {
    // The running capture is stopped on the old backend before that backend is replaced. Setting
    // backendTried keeps Backend from loading the module, even when the new backend is null.
    StopVideoCapture();
    State().backend = std::move(backend);
    State().backendTried = true;
}

void SetVideoModulePath(const QString& path) { State().modulePath = path; }

void ResetVideoCapture() {
    // modulePath is left as it is, so the next load uses the same module.
    StopVideoCapture();
    CaptureState& state = State();
    state.backend.reset();
    state.backendTried = false;
    state.panel = nullptr;
    state.statusLabel = nullptr;
    state.lostHandler = nullptr;
    state.driverName = QStringLiteral("No Driver");
}

void SetVideoPanel(QWidget* panel) { State().panel = panel; }
void SetVideoStatusLabel(QLabel* label) { State().statusLabel = label; }
void SetVideoLostHandler(std::function<void()> handler) { State().lostHandler = std::move(handler); }
void SetVideoDriverName(const QString& name) { State().driverName = name; }

QString VideoDriverName() {
    const QString& name = State().driverName;
    // The state itself holds "No Driver", while an empty name is reported as "No driver".
    return name.isEmpty() ? QStringLiteral("No driver") : name;
}

QStringList VideoDriverList() {
    IVideoBackend* backend = Backend();
    if (backend == nullptr) return {};
    QStringList lines = backend->DriverList();
    // For example, 12 lines are cut to the first 10.
    if (lines.size() > kMaxDrivers) lines.erase(lines.begin() + kMaxDrivers, lines.end());
    return lines;
}

bool StartVideoCapture() {
    CaptureState& state = State();
    // Without a registered panel this returns false and leaves any running capture untouched.
    if (state.panel.isNull()) return false;
    // A second start replaces the running capture instead of leaving it behind.
    StopVideoCapture();
    const int bevel = PanelBevel(*state.panel);
    // For example, a 322x242 QFrame panel with a bevel of 1 gives the area (1, 1, 320, 240).
    const QRect area(bevel, bevel, state.panel->width() - 2 * bevel, state.panel->height() - 2 * bevel);
    const QStringList drivers = VideoDriverList();
    // The index stays -1 when the driver name matches no line, such as "No Driver". Every camera
    // is then tried in order.
    int named = -1;
    for (int i = 0; i < drivers.size(); ++i) {
        if (drivers[i].compare(state.driverName, Qt::CaseInsensitive) == 0) {
            named = i;
            break;
        }
    }
    // VideoDriverList has already tried the load, so this returns the cached result.
    IVideoBackend* backend = Backend();
    // The window is created even without a backend. connected then stays -1, and the failure path
    // deletes the window again.
    auto* window = new QWidget(state.panel);
    window->setObjectName(QStringLiteral("Video"));
    window->setGeometry(area);
    window->show();
    state.captureWindow = window;
    // active is set before Connect so that the failure path's StopVideoCapture cleans up and a
    // camera lost during the connect is handled.
    state.active = true;
    int connected = -1;
    if (backend != nullptr) {
        backend->SetStatusHandler([](const QString& text) {
            // The label is read on each text, so a label unregistered later is never touched.
            QLabel* label = State().statusLabel;
            if (label == nullptr) return;
            label->setText(text);
            label->repaint();
        });
        // After the backend's own signal has returned: stopping deletes the camera.
        backend->SetLostHandler([] { QTimer::singleShot(0, [] { CameraLost(); }); });
        // A camera may take a moment to start; the panel may go meanwhile.
        const QPointer<QWidget> host(window);
        if (named >= 0) {
            // If the panel was destroyed during Connect's event loop, the host window went with
            // it, and even a successful Connect then counts as a failure.
            if (backend->Connect(named, window) && host) connected = named;
        } else {
            for (int i = 0; i < kMaxDrivers && i < drivers.size() && host; ++i) {
                if (backend->Connect(i, window) && host) {
                    connected = i;
                    break;
                }
            }
        }
    }
    if (connected < 0) {
        // Clearing the name means the next start tries every camera instead of a name that failed.
        state.driverName = QStringLiteral("No Driver");
        StopVideoCapture();
        return false;
    }
    // connected is always below drivers.size() here. Storing the full line makes the next start
    // match exactly this camera.
    state.driverName = drivers[connected];
    return true;
}

void StopVideoCapture() {
    CaptureState& state = State();
    if (!state.active) return;
    // The flag is cleared first, so any nested call into this function returns at once.
    state.active = false;
    if (state.backend) {
        // The handlers are removed before Disconnect so that no status text or lost signal reaches
        // this unit during teardown.
        state.backend->SetStatusHandler(nullptr);
        state.backend->SetLostHandler(nullptr);
        state.backend->Disconnect();
    }
    // The QPointer is null if the panel has already destroyed the window, and deleting null does
    // nothing.
    delete state.captureWindow.data();
    state.captureWindow = nullptr;
}

bool VideoCaptureActive() { return State().active; }

// With no capture or no backend these report true; only an active backend can answer false.
bool HasSourceDialog() { return !State().active || !State().backend || State().backend->HasSourceDialog(); }
bool HasFormatDialog() { return !State().active || !State().backend || State().backend->HasFormatDialog(); }
bool HasDisplayDialog() { return !State().active || !State().backend || State().backend->HasDisplayDialog(); }
bool HasOverlay() { return !State().active || !State().backend || State().backend->HasOverlay(); }

void ShowSourceDialog(QWidget* parent) {
    if (State().active && State().backend) State().backend->ShowSourceDialog(parent);
}
void ShowFormatDialog(QWidget* parent) {
    if (State().active && State().backend) State().backend->ShowFormatDialog(parent);
}
void ShowDisplayDialog(QWidget* parent) {
    if (State().active && State().backend) State().backend->ShowDisplayDialog(parent);
}
void StartOverlay() {
    if (State().active && State().backend) State().backend->SetOverlay(true);
}
void StartPreview() {
    if (State().active && State().backend) State().backend->SetOverlay(false);
}

int VideoWidth() {
    // Negative sizes, such as an invalid QSize, are clamped to 0.
    return State().active && State().backend ? std::max(0, State().backend->PictureSize().width()) : 0;
}
int VideoHeight() {
    return State().active && State().backend ? std::max(0, State().backend->PictureSize().height()) : 0;
}

QRect VideoRect() {
    if (!State().active) return QRect(QPoint(0, 0), QPoint(0, 0));
    // For example, a 640x480 picture gives (0,0)-(639,479). An unknown size gives (0,0)-(-1,-1),
    // which ArrangeVideoRect rejects.
    return QRect(QPoint(0, 0), QPoint(VideoWidth() - 1, VideoHeight() - 1));
}

// This is null after a stop.
QWidget* VideoCaptureWindow() { return State().captureWindow; }

}  // namespace pelm
