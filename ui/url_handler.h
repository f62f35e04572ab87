#pragma once
// Whether the desktop has a program that shows addresses of a scheme ("https").
// Qt hands a web address to xdg-open whenever xdg-open is installed and reports success
// whatever xdg-open then finds, so a desktop without a browser would swallow the address
// silently. The program therefore looks first, where xdg-open and the desktops look.
#include <QString>

namespace pelm {

// True when $BROWSER names a program, a desktop entry handles "x-scheme-handler/<scheme>"
// (named in a mimeapps.list or listing it among its MIME types) and its program exists,
// or one of the usual graphical browsers is on the PATH. A sandboxed program (Flatpak,
// Snap) asks the desktop portal, which it cannot look into: there the answer is true.
bool HasUrlHandler(const QString& scheme);

}  // namespace pelm
