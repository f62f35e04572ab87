#pragma once
// How far a layout drawn in pixels for the design font must spread out in another font.
#include <QFont>

namespace pelm {

// The design is laid out for a 9 point font on a 96 DPI screen (12 pixels): the larger of
// the ratios of the line heights and of the text widths in font, at least 1. Measured in
// pixels, so a desktop that raises its font DPI instead of its point size spreads the
// layout too.
double DesignFontScale(const QFont& font);

}  // namespace pelm
