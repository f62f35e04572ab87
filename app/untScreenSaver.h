#pragma once
// Keeps the screen saver and the display's power saving off while the program runs,
// taken at start and given back at the end. Desktops differ in what they offer, so the
// ways are tried in order until one holds: the desktop's screen-saver service, the
// desktop portal's idle inhibit (sandboxed and portal-only desktops), and on X11 the
// server's own screen-saver suspension. Where none works the request is logged and skipped.
#include <QString>
#include <memory>
#include <vector>

namespace pelm {

// One way of holding the screen saver off.
class IScreenSaverWay {
public:
    virtual ~IScreenSaverWay() = default;
    // Logged with the outcome.
    virtual QString Name() const = 0;
    // True when this way now holds the screen saver off.
    virtual bool Acquire(const QString& application, const QString& reason) = 0;
    // Gives back what Acquire took; only called after it succeeded.
    virtual void Release() = 0;
};

// The standard ways in their order (those this build has).
std::vector<std::unique_ptr<IScreenSaverWay>> StandardScreenSaverWays();

class ScreenSaverInhibit {
public:
    ScreenSaverInhibit();
    explicit ScreenSaverInhibit(std::vector<std::unique_ptr<IScreenSaverWay>> ways);
    ~ScreenSaverInhibit();
    ScreenSaverInhibit(const ScreenSaverInhibit&) = delete;
    ScreenSaverInhibit& operator=(const ScreenSaverInhibit&) = delete;

    // Tries the ways in order and keeps the first that holds; true when one did.
    bool Acquire(const QString& application, const QString& reason);
    void Release();
    bool Active() const { return holder_ != nullptr; }
    // The name of the way that holds; empty when none.
    QString Way() const { return holder_ != nullptr ? holder_->Name() : QString(); }

private:
    std::vector<std::unique_ptr<IScreenSaverWay>> ways_;
    IScreenSaverWay* holder_ = nullptr;
};

}  // namespace pelm
