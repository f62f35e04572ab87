#pragma once
// Drawing one value-area cell, with the geometry of value_cell_geometry.h. The cells'
// paintEvent calls these; tests paint into a QImage and probe pixels.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

#include "windows/values/ValueArea_data.h"

class QPainter;

namespace pelm {

struct ValueCellStyle {
    QFont font;          // captions, Min/Max texts; the value text is sized on its own
    QColor background;   // the cell colour
    QColor text;         // text colour
    bool useThemes = false;  // the style draws frame and caption; the picture goes inside
};

// The painter's origin is the top-left of the cell's client area (inside its border).
// The cell for `item`: frame and caption, bar, history graph, Min/Max and value texts
// as its flags ask.
void PaintValueCell(QPainter& painter, QSize client, const TValueItem& item, const ValueColors& colors,
                    const ValueCellStyle& style);
// The data's logo placed and filled as the data says; "LOGO" without data or logo.
void PaintLogoCell(QPainter& painter, QSize client, const TValueData* data, const ValueCellStyle& style);
void PaintEmptyCell(QPainter& painter, QSize client, const ValueCellStyle& style);

// The logo from an image (for example the program's "LOGO" resource), and back.
ValueLogo LogoFromImage(const QImage& image);
QImage LogoImage(const ValueLogo& logo);
// The program's logo, scaled to the cell with its proportions kept and the room around
// it filled with its ground colour: what the session and row windows show in logo cells.
void UseProgramLogo(TValueData& data);

}  // namespace pelm
