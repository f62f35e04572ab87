/*
 * Tracks the wait window through one guarded pointer shared by the free functions below.
 * ShowMessageWindow creates a window when there is none or the last one was closed, sets its text
 * and width, centres it only when it first appears and brings it to the front. HideMessageWindow
 * marks the window with Tag 1, forgets it and closes it, and the window then deletes itself. Esc
 * only hides the window, so IsMessageWindowVisible turns false while the object still exists, and
 * the waiting code reads that as the cancel. The style set beforehand is applied only when a
 * window is created.
 */
#include "ui/untMessage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include "ui/untColors.h"

namespace pelm {

namespace {

// A QPointer becomes null by itself once the window it guards is destroyed, so every use below
// tests isNull before touching the window.
QPointer<TfrmMessage> current;
QFont styleFont;
QColor styleColor;
// Stays false until SetMessageWindowStyle runs, and until then new windows keep the default font
// and palette.
bool styleSet = false;

}  // namespace

TfrmMessage::TfrmMessage(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmMessage"));
    // A closed window frees itself. HideMessageWindow clears `current` before it calls close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    icon_ = new QLabel(this);
    icon_->setFixedWidth(kIconWidth);
    icon_->setAlignment(Qt::AlignCenter);
    icon_->setPixmap(qApp->windowIcon().pixmap(32, 32));
    pnlMessage = new QLabel(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setAlignment(Qt::AlignCenter);
    pnlMessage->setFrameShape(QFrame::Panel);
    pnlMessage->setFrameShadow(QFrame::Sunken);
    layout->addWidget(icon_);
    layout->addWidget(pnlMessage, 1);
    // The height is fixed here, and SetText sets the width.
    setFixedHeight(50);
}

void TfrmMessage::SetText(const QString& text) {
    pnlMessage->setText(text);
    // The width is the text's advance in the window's font, plus the icon column, plus 50 spare
    // pixels. For example, a text 200 px wide gives 300 px. This runs on every ShowMessageWindow,
    // so the window grows or shrinks with each text.
    setFixedWidth(QFontMetrics(font()).horizontalAdvance(text) + kIconWidth + 50);
}

QString TfrmMessage::Text() const { return pnlMessage->text(); }

void TfrmMessage::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Without a window frame a thin edge keeps it apart from what lies behind.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // The rectangle is shrunk by one pixel so that its right and bottom lines fall inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmMessage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Hidden, not forgotten: the waiting code sees the cancel and ends the window.
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SetMessageWindowStyle(const QFont& font, const QColor& color) {
    styleFont = font;
    styleColor = color;
    styleSet = true;
}

void ShowMessageWindow(const QString& text) {
    // Read before a window may be created below: a freshly created window was never visible, so it
    // gets centred.
    const bool wasVisible = !current.isNull() && current->Tag != 1 && current->isVisible();
    // A window marked closed is never reused, even while its object still exists.
    if (current.isNull() || current->Tag == 1) {
        current = new TfrmMessage();
        current->Tag = 0;
        if (styleSet) {
            current->setFont(styleFont);
            current->setAutoFillBackground(true);
            QPalette palette = current->palette();
            palette.setColor(QPalette::Window, styleColor);
            current->setPalette(palette);
            KeepTextReadable(current, QPalette::WindowText, styleColor);
        }
    }
    TfrmMessage* window = current.data();
    window->SetText(text);
    // Centred when it appears; a window already on the screen keeps its place and only
    // grows or shrinks to the right with its text.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && !wasVisible) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
    window->activateWindow();  // so that Esc reaches it
    // repaint draws at once, so the text appears even when the caller keeps working without
    // returning to the event loop.
    window->repaint();
}

void HideMessageWindow() {
    // There is nothing to do when no window exists or it was already closed.
    if (current.isNull() || current->Tag == 1) return;
    TfrmMessage* window = current.data();
    // The window is marked and forgotten before close, so code running during the close sees no
    // visible window, and the next ShowMessageWindow creates a fresh one.
    window->Tag = 1;
    current = nullptr;
    window->close();
}

bool IsMessageWindowVisible() {
    return !current.isNull() && current->Tag != 1 && current->isVisible();
}

TfrmMessage* MessageWindow() { return current.data(); }

}  // namespace pelm
