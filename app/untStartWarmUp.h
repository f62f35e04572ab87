#pragma once
// Start-up work kept off the path to the first window.
#include <QIcon>
#include <thread>

namespace pelm {

// Loads the font configuration (its files and caches) that the first measured text
// needs, on a helper thread while the application connects to the display. Wait()
// before the first text is measured, so the two never do the work twice.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;
    void Wait();

private:
    std::thread thread_;
};

// The program's icon in the sizes a desktop shows, each drawn for its size.
QIcon ProgramIcon();

// Puts the application's style behind one that reads the toolbars' and the menu bar's
// overflow arrows when they are first drawn. Every toolbar asks for its arrow when it is
// made, and reading that picture loads every image plug-in installed: work the first
// window never needs unless a toolbar overflows.
void DeferToolbarArrows();

}  // namespace pelm
