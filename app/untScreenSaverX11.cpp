#include "app/untScreenSaverX11.h"

#ifdef PELM_HAVE_XSS
#include <QGuiApplication>
#include <dlfcn.h>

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

// The extension's library is loaded when the screen saver is first held, not with the
// program: every library linked in lengthens each start.
struct ScreenSaverLibrary {
    decltype(&XScreenSaverQueryExtension) queryExtension = nullptr;
    decltype(&XScreenSaverQueryVersion) queryVersion = nullptr;
    decltype(&XScreenSaverSuspend) suspend = nullptr;
    decltype(&XFlush) flush = nullptr;

    // nullptr when the library or one of its functions is missing. Kept loaded for the
    // rest of the run.
    static const ScreenSaverLibrary* Get() {
        static const ScreenSaverLibrary* const library = [] () -> const ScreenSaverLibrary* {
            void* handle = dlopen("libXss.so.1", RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr) return nullptr;
            static ScreenSaverLibrary loaded;
            loaded.queryExtension =
                reinterpret_cast<decltype(loaded.queryExtension)>(dlsym(handle, "XScreenSaverQueryExtension"));
            loaded.queryVersion =
                reinterpret_cast<decltype(loaded.queryVersion)>(dlsym(handle, "XScreenSaverQueryVersion"));
            loaded.suspend = reinterpret_cast<decltype(loaded.suspend)>(dlsym(handle, "XScreenSaverSuspend"));
            // From the Xlib the extension library itself depends on.
            loaded.flush = reinterpret_cast<decltype(loaded.flush)>(dlsym(handle, "XFlush"));
            const bool complete = loaded.queryExtension != nullptr && loaded.queryVersion != nullptr &&
                                  loaded.suspend != nullptr && loaded.flush != nullptr;
            return complete ? &loaded : nullptr;
        }();
        return library;
    }
};

class X11Suspend : public IScreenSaverWay {
public:
    QString Name() const override { return QStringLiteral("XScreenSaverSuspend"); }
    bool Acquire(const QString& /*application*/, const QString& /*reason*/) override {
        Display* display = ApplicationDisplay();
        if (display == nullptr) return false;
        const ScreenSaverLibrary* x = ScreenSaverLibrary::Get();
        if (x == nullptr) return false;
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        // Suspending came with version 1.1 of the extension.
        if (!x->queryExtension(display, &event, &error) || !x->queryVersion(display, &major, &minor) || major < 1 ||
            (major == 1 && minor < 1)) {
            return false;
        }
        x->suspend(display, True);
        x->flush(display);
        return true;
    }
    // The server also ends the suspension when this program's connection closes.
    void Release() override {
        Display* display = ApplicationDisplay();
        const ScreenSaverLibrary* x = ScreenSaverLibrary::Get();
        if (display != nullptr && x != nullptr) {
            x->suspend(display, False);
            x->flush(display);
        }
    }
};

}  // namespace

std::unique_ptr<IScreenSaverWay> MakeX11ScreenSaverWay() { return std::make_unique<X11Suspend>(); }
#else
std::unique_ptr<IScreenSaverWay> MakeX11ScreenSaverWay() { return nullptr; }
#endif

}  // namespace pelm
