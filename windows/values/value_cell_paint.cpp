/*
 * Paints value cells and logo cells with QPainter from the plans in value_cell_geometry.
 * PaintValueCell fills the client with the cell's colour, then draws the frame and the picture.
 * Without themes the picture goes straight into the frame's graph box; with themes it is first
 * painted into a client-sized image and then scaled into the draw rectangle. The caption is
 * painted last, over the frame's top line. Inside the picture, the bar, the history,
 * Min/Max/Average and the value text come in that order, so the texts lie over the graphs. Each
 * text picks its colour from the colours under its own rectangle. Logos pass between QImage and
 * ValueLogo as row-major ARGB pixels.
 */
#include "windows/values/value_cell_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <limits>
#include <vector>

#include "ui/untColors.h"
#include "ui/untIcons.h"
#include "windows/values/value_cell_geometry.h"

namespace pelm {

namespace {

// QRect's right() and bottom() are inclusive, so the conversion goes through width and height
// rather than the corners.
QRect ToQRect(const ValueRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

QColor RoleColor(const ValueColors& colors, ValueColor role) {
    // The colours array is indexed by the role's enum value.
    return ColorToQColor(colors[static_cast<std::size_t>(role)]);
}

// A text with its top-left corner at (x, y), as the texts are placed.
void TextAt(QPainter& painter, int x, int y, const QString& text) {
    // drawText places the baseline at y, so adding the ascent puts the text's top at y.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

// The frame of a group box drawn in 3-D: a light frame one pixel to the lower right
// under a dark one.
void PaintFrame(QPainter& painter, const ValueRect& frame) {
    // Each side is a one-pixel fill; QRect's bottom() and right() lie at top + height − 1 and left
    // + width − 1, inside the rectangle.
    auto frameRect = [&painter](QRect r, const QColor& color) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
    };
    const QRect r = ToQRect(frame);
    // The light frame is drawn first and the dark one over it, so the light colour shows only
    // along the lower right offset.
    frameRect(r.translated(1, 1), ColorToQColor(clBtnHighlight));
    frameRect(r, ColorToQColor(clBtnShadow));
}

void PaintBar(QPainter& painter, const TValueItem& item, const ValueRect& graph, const ValueColors& colors) {
    // The same plan is recomputed by TextColorOver from the same item and box, so the text colours
    // match the parts drawn here.
    const ValueBarPlan bar = PlanValueBar(item, graph);
    if (!bar.visible) return;
    painter.fillRect(ToQRect(bar.filled), RoleColor(colors, ValueColor::BarLeft));
    painter.fillRect(ToQRect(bar.rest), RoleColor(colors, ValueColor::BarRight));
    // Grid lines come after both fills so they show on both parts, and the average marker comes
    // last, over the grid.
    for (int x : bar.gridX) painter.fillRect(QRect(x, graph.top, 1, graph.height()), RoleColor(colors, ValueColor::BarGrid));
    if (bar.average)
        painter.fillRect(QRect(bar.averageX - 1, bar.averageTop, 3, bar.averageBottom - bar.averageTop),
                         RoleColor(colors, ValueColor::BarAverage));
}

// A text over the graph box in the cell's text colour where that reads on every colour
// under it (the cell's ground, the bar's two parts), else in black or white, whichever
// reads better on the worst of them: the rule of every text on a picked colour.
QColor TextColorOver(const QRect& text, const TValueItem& item, const ValueRect& graph, const ValueColors& colors,
                     const ValueCellStyle& style) {
    // Only the colours actually under the text rectangle are collected.
    std::vector<QColor> grounds;
    const ValueBarPlan bar = PlanValueBar(item, graph);
    if (bar.visible) {
        if (ToQRect(bar.filled).intersects(text)) grounds.push_back(RoleColor(colors, ValueColor::BarLeft));
        if (ToQRect(bar.rest).intersects(text)) grounds.push_back(RoleColor(colors, ValueColor::BarRight));
    }
    // The cell's ground counts when there is no bar or when the text reaches outside the bar's two
    // parts.
    if (!bar.visible || !ToQRect(bar.filled).united(ToQRect(bar.rest)).contains(text)) grounds.push_back(style.background);
    // With a single ground, the shared ReadableText rule chooses between the cell's text colour
    // and its fallback.
    if (grounds.size() == 1) return ReadableText({style.text}, grounds.front());
    // weakest gives the lowest contrast ratio a colour reaches over all the grounds under the
    // text.
    auto weakest = [&grounds](const QColor& color) {
        double ratio = std::numeric_limits<double>::infinity();
        for (const QColor& ground : grounds) ratio = std::min(ratio, ContrastRatio(color, ground));
        return ratio;
    };
    // An invalid text colour skips straight to the choice between black and white.
    if (style.text.isValid() && weakest(style.text) >= kReadableContrast) return style.text;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // On equal contrast black is taken.
    return weakest(black) >= weakest(white) ? black : white;
}

void PaintHistory(QPainter& painter, const TValueItem& item, const ValueRect& history, const ValueColors& colors) {
    const ValueHistoryPlan plan = PlanValueHistory(item, history);
    if (!plan.visible) return;
    const int width = plan.lineRight - plan.lineLeft;
    // Grid first, then the average line, then the polyline, so the graph line lies over both.
    for (int y : plan.gridY) painter.fillRect(QRect(plan.lineLeft, y, width, 1), RoleColor(colors, ValueColor::HistoryGrid));
    if (plan.average)
        painter.fillRect(QRect(plan.lineLeft, plan.averageY - 1, width, 2), RoleColor(colors, ValueColor::HistoryAverage));
    QPolygon line;
    for (const ValuePoint& p : plan.points) line << QPoint(p.x, p.y);
    painter.save();
    // Antialiasing is off for the two-pixel line, and save and restore give later drawing the
    // painter's earlier pen and hints.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(RoleColor(colors, ValueColor::HistoryGraph), 2));
    painter.drawPolyline(line);
    painter.restore();
}

// Max at the top left; Average and Min under it, right-aligned to the Max text, when
// there is room for them.
void PaintMinMax(QPainter& painter, const TValueItem& item, const ValueRect& graph, const ValueColors& colors,
                 const ValueCellStyle& style, int textHeight) {
    if (!(item.Flags & vfMinMax) || ValueRange(item) <= 0) return;
    // The metrics are those of the cell font, which the caller set on the painter.
    const QFontMetrics metrics = painter.fontMetrics();
    // The pen is chosen for each text on its own, as each may lie on different grounds.
    auto textAt = [&](int x, int y, const QString& text) {
        painter.setPen(TextColorOver(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), item, graph,
                                     colors, style));
        TextAt(painter, x, y, text);
    };
    const QString maxText = QString::fromStdString(ValueText(item, item.Max));
    const int maxWidth = metrics.horizontalAdvance(maxText);
    const int maxHeight = metrics.height();
    // Max is placed 4 pixels from the left of the client area, not of the graph box.
    textAt(4, graph.top + 2, maxText);
    // A zero text height would make the line count below a division by zero.
    if (maxHeight <= 0) return;
    // Example: a graph 60 high with 14-pixel lines gives 4.3 lines, so both Average and Min fit; a
    // height of 40 gives 2.86 lines, so only Min is drawn.
    const double lines = double(graph.height()) / maxHeight;
    if (lines > 3) {
        const QString text = QString::fromStdString(ValueText(item, item.Average));
        // The text's right edge is lined up with the Max text's: x = maxWidth + 4 − width.
        textAt(maxWidth + 4 - metrics.horizontalAdvance(text), graph.top + (graph.height() - textHeight) / 2, text);
    }
    if (lines > 2) {
        const QString text = QString::fromStdString(ValueText(item, item.Min));
        textAt(maxWidth + 4 - metrics.horizontalAdvance(text), graph.bottom - textHeight - 2, text);
    }
}

// The point size of the value font ("Arial"): the sizing text fills the graph box.
// 0 or less: no room for a value text.
int ValuePointSize(const QPainter& painter, const TValueItem& item, const ValueRect& graph) {
    // The text is measured at size 100, and ValueFontSize scales in proportion to that.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(100);
    // The metrics use the painter's device, so its resolution enters the measure.
    const QFontMetricsF metrics(font, painter.device());
    const QString sizing = QString::fromStdString(ValueSizingText(item));
    return ValueFontSize(graph, metrics.horizontalAdvance(sizing), metrics.height());
}

// Graph, texts and value inside the graph box (with the painter's font as the cell font).
void PaintPicture(QPainter& painter, const TValueItem& item, const ValueRect& graph, const ValueColors& colors,
                  const ValueCellStyle& style, int textHeight) {
    PaintBar(painter, item, graph, colors);
    const int pointSize = ValuePointSize(painter, item, graph);
    const bool hasValueText = pointSize > 0;
    // The font is built with at least size 1 even when there is no text, and it is only used when
    // hasValueText holds.
    const QFont valueFont(QStringLiteral("Arial"), std::max(pointSize, 1));
    int sizingWidth = 0;
    // The sizing text's width at the final size narrows the history; with no value text it stays 0
    // and the history keeps the whole box.
    if (hasValueText)
        sizingWidth = QFontMetrics(valueFont, painter.device())
                          .horizontalAdvance(QString::fromStdString(ValueSizingText(item)));
    PaintHistory(painter, item, HistoryRect(item, graph, sizingWidth), colors);
    PaintMinMax(painter, item, graph, colors, style, textHeight);
    // An item that has gone (ID -1) leaves an empty frame.
    if (!hasValueText || item.ID == kEmptyCellID) return;
    painter.save();
    painter.setFont(valueFont);
    const QString text = QString::fromStdString(ValueText(item, item.Value));
    const QFontMetrics metrics = painter.fontMetrics();
    // The value is right-aligned 4 pixels in from the graph's right edge and centred in height.
    const QRect at(graph.right - 4 - metrics.horizontalAdvance(text), graph.top + (graph.height() - metrics.height()) / 2,
                   metrics.horizontalAdvance(text), metrics.height());
    painter.setPen(TextColorOver(at, item, graph, colors, style));
    TextAt(painter, at.left(), at.top(), text);
    painter.restore();
}

}  // namespace

void PaintEmptyCell(QPainter& painter, QSize client, const ValueCellStyle& style) {
    // The whole client takes the cell's ground colour.
    painter.fillRect(QRect(QPoint(0, 0), client), style.background);
}

void PaintValueCell(QPainter& painter, QSize client, const TValueItem& item, const ValueColors& colors,
                    const ValueCellStyle& style) {
    // Cells below the minimum size show only this fill.
    PaintEmptyCell(painter, client, style);
    if (client.width() < kValueCellMinSize || client.height() < kValueCellMinSize) return;
    painter.save();
    // The clip keeps texts at fixed positions, such as Max at x 4, from spilling past the client
    // area.
    painter.setClipRect(QRect(QPoint(0, 0), client));
    painter.setFont(style.font);
    const int textHeight = painter.fontMetrics().height();
    const ValueCellFrame plan = PlanCellFrame(client.width(), client.height(), textHeight, style.useThemes);
    if (plan.drawable) {
        const QString name = QString::fromStdString(item.Name);
        if (style.useThemes) {
            // The picture is drawn whole, then squeezed under the caption.
            QImage picture(client, QImage::Format_RGB32);
            // The picture starts on the cell's ground colour, and PaintPicture then draws with
            // graph = the whole client.
            picture.fill(style.background);
            QPainter inner(&picture);
            inner.setFont(style.font);
            PaintPicture(inner, item, plan.graph, colors, style, textHeight);
            // The inner painter is ended before the image is drawn, so the picture is complete.
            inner.end();
            // The themed frame spans the whole client, its top half a text line down.
            PaintFrame(painter, {0, textHeight / 2 - 1, client.width(), client.height()});
            // The client-sized image is scaled into R moved 5 pixels down. Example: client 100 x
            // 60, textHeight 14 gives draw {5, 9, 95, 51} and a target of QRect(5, 14, 90, 42).
            painter.drawImage(ToQRect(plan.draw).translated(0, 5), picture);
        } else {
            PaintFrame(painter, plan.frame);
            painter.fillRect(ToQRect(plan.graph), style.background);
            PaintPicture(painter, item, plan.graph, colors, style, textHeight);
        }
        if (!name.isEmpty()) {
            // The caption interrupts the frame's top line; a name too long for the cell
            // is shortened with an ellipsis rather than cut at the frame's right corner.
            const QString shown =
                painter.fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, client.width() - 16));
            // The caption starts 8 pixels in, and the elide width of client − 16 leaves the same
            // margin on the right: a 100-pixel cell gives at most 84 pixels of caption.
            const QRect caption(8, 0, painter.fontMetrics().horizontalAdvance(shown), textHeight);
            painter.fillRect(caption, style.background);
            painter.setPen(style.text);
            TextAt(painter, caption.left(), caption.top(), shown);
        }
    }
    painter.restore();
}

ValueLogo LogoFromImage(const QImage& image) {
    ValueLogo logo;
    // A null image gives a logo of no size and no pixels.
    if (image.isNull()) return logo;
    // In ARGB32 each pixel is one QRgb, so each row can be copied whole. The pixels end up row by
    // row from the top, without scanline padding.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    logo.width = argb.width();
    logo.height = argb.height();
    // The product is taken in size_t, so large images do not overflow int.
    logo.pixels.reserve(static_cast<std::size_t>(logo.width) * static_cast<std::size_t>(logo.height));
    for (int y = 0; y < logo.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        logo.pixels.insert(logo.pixels.end(), line, line + logo.width);
    }
    return logo;
}

QImage LogoImage(const ValueLogo& logo) {
    const auto expected = static_cast<std::size_t>(logo.width) * static_cast<std::size_t>(logo.height);
    // A size that does not match the pixel count gives a null image, which PaintLogoCell treats as
    // no logo.
    if (logo.width <= 0 || logo.height <= 0 || logo.pixels.size() != expected) return {};
    QImage image(logo.width, logo.height, QImage::Format_ARGB32);
    // Row y starts at pixels[y · width].
    for (int y = 0; y < logo.height; ++y)
        std::copy_n(logo.pixels.begin() + static_cast<std::ptrdiff_t>(y) * logo.width, logo.width,
                    reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

void UseProgramLogo(TValueData& data) {
    // The program's logo is set proportional and filled with its corner colour.
    data.SetLogo(LogoFromImage(ProgramLogo()));
    data.SetLogoPosition(TLogoPosition::lpProportional);
    data.SetLogoMode(TLogoMode::lmFill);
}

void PaintLogoCell(QPainter& painter, QSize client, const TValueData* data, const ValueCellStyle& style) {
    // Missing data or a logo that does not rebuild shows the placeholder text instead.
    QImage logo = data ? LogoImage(data->Logo()) : QImage();
    if (logo.isNull()) {
        PaintEmptyCell(painter, client, style);
        painter.setFont(style.font);
        painter.setPen(style.text);
        TextAt(painter, 10, 10, QStringLiteral("LOGO"));
        return;
    }
    // The bottom-left pixel is the logo's background: the fill colour, or the colour left out.
    const QRgb corner = logo.pixel(0, logo.height() - 1);
    const TLogoMode mode = data->LogoMode();
    // In fill mode the ground is the corner colour; in any other mode it is the cell's own ground.
    painter.fillRect(QRect(QPoint(0, 0), client), mode == TLogoMode::lmFill ? QColor::fromRgb(corner) : style.background);
    // The image is a fresh copy from LogoImage, so making pixels transparent here leaves the
    // stored logo as it is.
    if (mode == TLogoMode::lmTransparant) {
        for (int y = 0; y < logo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(logo.scanLine(y));
            for (int x = 0; x < logo.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == (corner & 0xFFFFFFu)) line[x] = 0;
        }
    } else {
        // Outside transparent mode the alpha channel is dropped and the logo is drawn opaque.
        logo = logo.convertToFormat(QImage::Format_RGB32);
    }
    const ValueRect target = PlanLogoRect(client.width(), client.height(), logo.width(), logo.height(), data->LogoPosition());
    // drawImage scales the logo into the planned box.
    painter.drawImage(ToQRect(target), logo);
}

}  // namespace pelm
