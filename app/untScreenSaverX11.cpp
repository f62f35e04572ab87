#include "app/untScreenSaverX11.h"

#ifdef PELM_HAVE_XSS
#include <QGuiApplication>

// After Qt: the X11 headers define names such as None and Bool.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace pelm {

#ifdef PELM_HAVE_XSS
namespace {

// The display of the running application; nullptr on any other platform (Wayland, the
// offscreen platform) or once the application is gone.
Display* ApplicationDisplay() {
    auto* application = qGuiApp;
    if (application == nullptr) return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->display() : nullptr;
}

class X11Suspend : public IScreenSaverWay {
public:
    QString Name() const override { return QStringLiteral("XScreenSaverSuspend"); }
    bool Acquire(const QString& /*application*/, const QString& /*reason*/) override {
        Display* display = ApplicationDisplay();
        if (display == nullptr) return false;
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        // Suspending came with version 1.1 of the extension.
        if (!XScreenSaverQueryExtension(display, &event, &error) ||
            !XScreenSaverQueryVersion(display, &major, &minor) || major < 1 || (major == 1 && minor < 1)) {
            return false;
        }
        XScreenSaverSuspend(display, True);
        XFlush(display);
        return true;
    }
    // The server also ends the suspension when this program's connection closes.
    void Release() override {
        if (Display* display = ApplicationDisplay()) {
            XScreenSaverSuspend(display, False);
            XFlush(display);
        }
    }
};

}  // namespace

std::unique_ptr<IScreenSaverWay> MakeX11ScreenSaverWay() { return std::make_unique<X11Suspend>(); }
#else
std::unique_ptr<IScreenSaverWay> MakeX11ScreenSaverWay() { return nullptr; }
#endif

}  // namespace pelm
