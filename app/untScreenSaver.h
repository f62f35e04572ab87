#pragma once
// Keeps the screen saver and the display's power saving off while the program runs: the
// desktop's screen-saver inhibit, taken at start and given back at the end. Where the
// session has no such service the request is logged and skipped.
#include <QString>

namespace pelm {

class ScreenSaverInhibit {
public:
    ScreenSaverInhibit() = default;
    ~ScreenSaverInhibit();
    ScreenSaverInhibit(const ScreenSaverInhibit&) = delete;
    ScreenSaverInhibit& operator=(const ScreenSaverInhibit&) = delete;

    // True when the desktop granted the inhibit.
    bool Acquire(const QString& application, const QString& reason);
    void Release();
    bool Active() const { return active_; }

private:
    unsigned cookie_ = 0;
    bool active_ = false;
};

}  // namespace pelm
