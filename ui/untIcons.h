#pragma once
// The pictures of the actions. They ship inside the program (symbolic 16 px drawings:
// copies of a few freedesktop-named icons of the Adwaita theme and our own in the same
// style, under resources/icons), so the menus and toolbars look the same on any desktop
// whatever icon theme it uses.
#include <QIcon>
#include <QString>

namespace pelm {

// The picture named name (the file name under resources/icons without ".svg"), drawn at
// the usual menu and toolbar sizes. A name that is not shipped gives a null icon.
QIcon ActionIcon(const QString& name);

}  // namespace pelm
