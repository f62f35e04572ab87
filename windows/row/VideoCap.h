#pragma once
// The program's one live camera picture: routines with unit-wide state that put a capture
// window into a registered panel, connect a camera, open its configuration dialogs and
// report the picture size. Nothing is ever recorded.
//
// The cameras themselves are reached through a backend. The real one (Qt Multimedia) lives
// in a module of its own, pelm-video.so, loaded the first time a camera is asked for: the
// media libraries and their sound and codec libraries stay out of every start of the
// program that shows no video.
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace pelm {

// What a camera system offers the capture unit. Connect puts the picture into host, a
// plain widget the unit made at the panel's inner size; the backend's own widgets are
// children of it and go with it.
class IVideoBackend {
public:
    virtual ~IVideoBackend() = default;
    // One line per camera, "name (id)", the first ten at most, in the system's order.
    virtual QStringList DriverList() = 0;
    // True when the camera of that line shows its picture in host. May run a short event
    // loop while the camera starts.
    virtual bool Connect(int index, QWidget* host) = 0;
    virtual void Disconnect() = 0;
    // Each status text of the connected camera, and the camera going away (unplugged,
    // taken by another program) while connected.
    virtual void SetStatusHandler(std::function<void(const QString&)> handler) = 0;
    virtual void SetLostHandler(std::function<void()> handler) = 0;
    virtual bool HasSourceDialog() const = 0;
    virtual bool HasFormatDialog() const = 0;
    virtual bool HasDisplayDialog() const = 0;
    virtual bool HasOverlay() const = 0;
    virtual void ShowSourceDialog(QWidget* parent) = 0;
    virtual void ShowFormatDialog(QWidget* parent) = 0;
    virtual void ShowDisplayDialog(QWidget* parent) = 0;
    virtual void SetOverlay(bool overlay) = 0;
    // The connected camera's picture size; empty when unknown.
    virtual QSize PictureSize() const = 0;
};

// The entry point of the video module: a new backend, owned by the caller.
extern "C" using PelmCreateVideoBackend = IVideoBackend*();
inline constexpr const char* kVideoBackendEntry = "pelm_create_video_backend";

// Puts a backend in place of the module's (tests; nullptr: none, no camera at all).
void SetVideoBackend(std::unique_ptr<IVideoBackend> backend);
// The module the backend comes from when none was set. Empty: next to the program, or
// in ../lib/pelm/ beside its folder.
void SetVideoModulePath(const QString& path);
// Forgets the backend (and the registrations); the next use loads the module again.
void ResetVideoCapture();

void SetVideoPanel(QWidget* panel);
void SetVideoStatusLabel(QLabel* label);
// Called (after the capture has been stopped) when the connected camera went away.
void SetVideoLostHandler(std::function<void()> handler);
void SetVideoDriverName(const QString& name);
// The driver name, or "No driver" when it is empty.
QString VideoDriverName();
QStringList VideoDriverList();
bool StartVideoCapture();
void StopVideoCapture();
bool VideoCaptureActive();
// The camera's capabilities; true while no capture runs.
bool HasSourceDialog();
bool HasFormatDialog();
bool HasDisplayDialog();
bool HasOverlay();
void ShowSourceDialog(QWidget* parent);
void ShowFormatDialog(QWidget* parent);
void ShowDisplayDialog(QWidget* parent);
void StartOverlay();
void StartPreview();
int VideoWidth();
int VideoHeight();
// (0, 0, width - 1, height - 1) of the picture; all zero without a capture.
QRect VideoRect();
// The capture window (the backend's host), while a capture runs.
QWidget* VideoCaptureWindow();

}  // namespace pelm
