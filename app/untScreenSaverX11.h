#pragma once
// The X server's own screen-saver suspension (libXss), which also stops the display's
// power saving. Kept apart: the X11 headers' macros clash with Qt's names.
#include <memory>

#include "app/untScreenSaver.h"

namespace pelm {

// nullptr when this build has no libXss.
std::unique_ptr<IScreenSaverWay> MakeX11ScreenSaverWay();

}  // namespace pelm
