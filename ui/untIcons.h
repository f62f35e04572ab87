#pragma once
// The pictures of the actions. They ship inside the program (symbolic 16 px drawings:
// copies of a few freedesktop-named icons of the Adwaita theme and our own in the same
// style, under resources/icons), so the menus and toolbars look the same on any desktop
// whatever icon theme it uses. They are drawn in the palette's text colours, so they
// stand out on a light and on a dark desktop alike.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace pelm {

// The picture named name (the file name under resources/icons without ".svg"), drawn at
// any size when it is painted. A name that is not shipped gives a null icon.
QIcon ActionIcon(const QString& name);

// The colour a picture is drawn in: the window text for an enabled action, the disabled
// text colour for a disabled one, the highlighted text for a picture on the selection;
// from the palette of the control drawing it (see FollowControlPalettesInIcons), else
// from the application palette of the moment. A control's picture takes the text of the
// ground it stands on: the button text on a button's face, the list text in a list.
QColor SymbolicIconInk(QIcon::Mode mode);

// Puts a style over the application's style that hands each control's palette to the
// pictures it draws, so a toolbar in the user's own colours draws its pictures in its own
// text colour while menus on the desktop's palette keep theirs, and that draws a check
// box's faint edge again where it would not be seen on its ground. Once is enough; the
// application's style otherwise keeps its look.
void FollowControlPalettesInIcons();

// A PNG picture read as PNG by its name; null when it cannot be read. A reader left to
// guess the format first loads every image plug-in installed, which costs a start
// several milliseconds.
QPixmap ReadPngPicture(const QString& fileName);

// The program's logo (resources/logo.png, drawn by resources/art/make_art.cpp) for the
// value displays' logo cells: the shell on the water on a plain ground.
QImage ProgramLogo();

}  // namespace pelm
