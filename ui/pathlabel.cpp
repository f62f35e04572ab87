/*
 * Keeps a QLabel showing path_ shortened in its middle to fit the label's content width. SetPath
 * stores the whole path as the tip and accessible name, and Fit recomputes the shown text after
 * each SetPath, resize and font change. The size hints ask for the whole path's width but accept a
 * few letters around an ellipsis, so a layout may squeeze the label.
 */
#include "ui/pathlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace pelm {

// Plain text, so characters in a path that look like markup are shown as they are.
TPathLabel::TPathLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void TPathLabel::SetPath(const QString& path) {
    path_ = path;
    setToolTip(path_);
    setAccessibleName(path_);
    // The size hint depends on path_, so the layout must ask for it again.
    updateGeometry();
    Fit();
}

QSize TPathLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins m = contentsMargins();
    return {metrics.horizontalAdvance(path_) + m.left() + m.right() + 2 * margin(),
            metrics.height() + m.top() + m.bottom() + 2 * margin()};
}

QSize TPathLabel::minimumSizeHint() const {
    // Room for an ellipsis between a few letters of each end.
    const QFontMetrics metrics(font());
    const QSize whole = sizeHint();
    return {std::min(whole.width(), metrics.horizontalAdvance(QStringLiteral("/ab…yz/"))), whole.height()};
}

void TPathLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void TPathLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        Fit();
    }
}

void TPathLabel::Fit() {
    // margin() is taken off both sides, the same way sizeHint adds it.
    const QString shown = QFontMetrics(font()).elidedText(path_, Qt::ElideMiddle, contentsRect().width() - 2 * margin());
    // The label is only set again when the shortened text really changes.
    if (shown != text()) QLabel::setText(shown);
}

}  // namespace pelm
