/*
 * Draws a row of status panels kept in a vector of TStatusPanel, and turns mouse input into
 * signals that carry bar coordinates. Panel rectangles are derived on demand from the widths of
 * the panels before them, so each setter only stores its value and schedules a repaint. Hit
 * testing, painting and font fitting all go through PanelRect. Owner-drawn panels are handed to
 * the drawPanel callback, clipped to their rectangle. The release and double-click handlers share
 * a flag, so the release that ends a double click does not count as another click.
 */
#include "ui/untPanelBar.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace pelm {

TPanelBar::TPanelBar(QWidget* parent) : QWidget(parent) {
    // Tracking lets mouseMoveEvent fire without a button held, which is how hovering over panels
    // is reported.
    setMouseTracking(true);
    // The bar takes any width its layout offers but keeps the height of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const TStatusPanel& TPanelBar::Panel(int index) const {
    // at() throws on a bad index instead of reading past the vector.
    return panels_.at(static_cast<std::size_t>(index));
}

int TPanelBar::AddPanel(const TStatusPanel& panel) {
    panels_.push_back(panel);
    update();
    // The panel is appended, so its index is always the count less one.
    return PanelCount() - 1;
}

void TPanelBar::SetPanel(int index, const TStatusPanel& panel) {
    if (index < 0 || index >= PanelCount()) return;
    panels_[static_cast<std::size_t>(index)] = panel;
    update();
}

void TPanelBar::SetPanelText(int index, const QString& text) {
    if (index < 0 || index >= PanelCount()) return;
    TStatusPanel& panel = panels_[static_cast<std::size_t>(index)];
    // An unchanged text causes no repaint. A changed one repaints only its own panel, since no
    // width depends on text.
    if (panel.text == text) return;
    panel.text = text;
    update(PanelRect(index));
}

void TPanelBar::SetPanelWidth(int index, int width) {
    if (index < 0 || index >= PanelCount()) return;
    panels_[static_cast<std::size_t>(index)].width = width;
    // A new width shifts every later panel, so the whole bar is repainted.
    update();
}

void TPanelBar::SetPanelOwnerDraw(int index, bool ownerDraw) {
    if (index < 0 || index >= PanelCount()) return;
    panels_[static_cast<std::size_t>(index)].ownerDraw = ownerDraw;
    update();
}

void TPanelBar::DeletePanelsFrom(int index) {
    // A negative index is taken as 0, which removes every panel.
    if (index < 0) index = 0;
    if (index >= PanelCount()) return;
    panels_.erase(panels_.begin() + index, panels_.end());
    update();
}

QRect TPanelBar::PanelRect(int index) const {
    if (index < 0 || index >= PanelCount()) return {};
    int x = 0;
    // Negative widths count as 0. For example, with widths 75, -5 and 100, panel 2 starts at x 75.
    for (int i = 0; i < index; ++i) x += std::max(0, panels_[static_cast<std::size_t>(i)].width);
    int w = std::max(0, panels_[static_cast<std::size_t>(index)].width);
    // The last panel stretches to the bar's right edge but never below its own width. With widths
    // 75 and 100 on a 400 px bar, the last panel spans x 75 to 399, 325 px.
    if (index == PanelCount() - 1) w = std::max(w, width() - x);
    return QRect(x, 0, w, height());
}

int TPanelBar::PanelAt(int x) const {
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect r = PanelRect(i);
        // Both edges are excluded. For panels at x 0..74 and 75..174, x 0 and x 75 give -1, and x
        // 1..74 gives 0.
        if (x > r.left() && x < r.left() + r.width()) return i;
    }
    return -1;
}

QFont TPanelBar::PanelTextFont(int index) const {
    QFont result = font();
    if (index < 0 || index >= PanelCount()) return result;
    const TStatusPanel& panel = panels_[static_cast<std::size_t>(index)];
    // Only centred, non-empty texts are shrunk. Every other text keeps the bar's font.
    if (!(panel.alignment & Qt::AlignHCenter) || panel.text.isEmpty()) return result;
    const int room = PanelRect(index).width() - 2 * kTextMargin;
    int pixels = QFontInfo(result).pixelSize();
    // The font shrinks one pixel at a time while the text is wider than the panel less both
    // margins, and stops at kMinFitPixelSize. A 75 px panel leaves 71 px of room. A text still too
    // wide after that is elided when painted.
    while (pixels > kMinFitPixelSize && QFontMetricsF(result).horizontalAdvance(panel.text) > room) {
        --pixels;
        result.setPixelSize(pixels);
    }
    return result;
}

QSize TPanelBar::sizeHint() const {
    // The height is one line of the bar's font plus 6 px for the bevel and padding.
    return QSize(200, fontMetrics().height() + 6);
}

QSize TPanelBar::minimumSizeHint() const { return QSize(0, fontMetrics().height() + 6); }

void TPanelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < PanelCount(); ++i) {
        const TStatusPanel& panel = panels_[static_cast<std::size_t>(i)];
        const QRect r = PanelRect(i);
        // Panels of zero width are skipped entirely. Only non-last panels with width 0 or less get
        // there.
        if (r.width() <= 0) continue;
        if (panel.bevel != TPanelBevel::None)
            qDrawShadePanel(&painter, r, palette(), panel.bevel == TPanelBevel::Lowered, 1);
        if (panel.ownerDraw) {
            if (drawPanel) {
                // Saving and restoring keeps the callback's clip, pen or font changes from leaking
                // into later panels.
                painter.save();
                painter.setClipRect(r);
                drawPanel(painter, i, r);
                painter.restore();
            }
            continue;
        }
        const QRect textRect = r.adjusted(kTextMargin, 0, -kTextMargin, 0);
        const QFont textFont = PanelTextFont(i);
        painter.setFont(textFont);
        painter.setPen(palette().color(QPalette::WindowText));
        // The text is centred vertically and elided at the right to the margin-reduced width,
        // measured in the fitted font.
        painter.drawText(textRect, static_cast<int>(panel.alignment | Qt::AlignVCenter),
                         QFontMetrics(textFont).elidedText(panel.text, Qt::ElideRight, textRect.width()));
    }
}

void TPanelBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mouseMoved(p.x(), p.y());
    QWidget::mouseMoveEvent(event);
}

void TPanelBar::mousePressEvent(QMouseEvent* event) {
    // A plain press starts afresh, even when a dialog took the last double click's release.
    if (event->type() == QEvent::MouseButtonPress) doubleClicking_ = false;
    QWidget::mousePressEvent(event);
}

void TPanelBar::mouseReleaseEvent(QMouseEvent* event) {
    // The release that closes a double click only clears the flag and emits nothing.
    if (event->button() == Qt::LeftButton && doubleClicking_) {
        doubleClicking_ = false;
    } else if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const QPoint p = event->position().toPoint();
        emit clicked(p.x(), p.y());
    }
    QWidget::mouseReleaseEvent(event);
}

void TPanelBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The flag is set before emitting, so the release that follows is swallowed even if a slot
        // opens a dialog.
        doubleClicking_ = true;
        const QPoint p = event->position().toPoint();
        emit doubleClicked(p.x(), p.y());
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TPanelBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Emitted after the base handling, so listeners read the new width, on which the last panel's
    // rectangle depends.
    emit resized();
}

}  // namespace pelm
