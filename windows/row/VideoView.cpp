/*
 * Places the video panel inside the view according to the size mode, draws the view's bevels, and
 * ties the view to the capture routines. The constructor builds the status label and the framed
 * video panel with its centred caption label, then registers the panel, the label and a lost
 * handler; the destructor stops the capture and removes all three. ArrangeVideo works out the
 * panel rectangle from the view size, Inset and the picture rectangle on each resize and size-mode
 * change, and the options dialog calls it after every change. A double click on the view or on the
 * panel opens that dialog.
 */
#include "windows/row/VideoView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "core/colornames.h"
#include "windows/row/VideoCap.h"

namespace pelm {

namespace {
// These set the panel's starting size until ArrangeVideo places it; inside a bevel of 1 they leave
// a 320x240 area.
constexpr int kVideoPanelWidth = 322;
constexpr int kVideoPanelHeight = 242;

// Halves to even, as the rest of the program rounds.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }
}  // namespace

std::optional<QRect> ArrangeVideoRect(int sizeMode, int inset, QSize view, const QRect& videoRect) {
    // A picture with zero or negative width gives nullopt, as does one only 1 pixel wide, because
    // VideoRect gives right minus left = 0 for both.
    if (videoRect.right() - videoRect.left() <= 0) return std::nullopt;
    // One is added because VideoRect stores the right edge as width - 1.
    const int w = videoRect.right() + 1;
    const int h = videoRect.bottom() + 1;
    const int W = view.width();
    const int H = view.height();
    const int i = inset;
    switch (static_cast<TVideoSize>(sizeMode)) {
    case TVideoSize::vsOriginal:
        // C++ division truncates toward zero, as the placement rule asks.
        return QRect((W - w) / 2, (H - h) / 2, w, h);
    case TVideoSize::vsScaled: {
        const double fx = static_cast<double>(W - 2 * i) / w;
        const double fy = static_cast<double>(H - 2 * i) / h;
        // For example, a 400x300 view with inset 2 and a 640x480 picture gives fx 0.619 and fy
        // 0.617. The width becomes round(394.7) = 395, and the result is (2, 2, 395, 296).
        if (fx >= fy) {
            const int width = RoundHalfEven(w * fy);
            return QRect(i + (W - 2 * i - width) / 2, i, width, H - 2 * i);
        }
        const int height = RoundHalfEven(h * fx);
        return QRect(i, i + (H - 2 * i - height) / 2, W - 2 * i, height);
    }
    case TVideoSize::vsMaximised:
        return QRect(i, i, W - 2 * i, H - 2 * i);
    }
    // This is reached for an int that names none of the enum's values.
    return std::nullopt;
}

QPoint VideoOptionsPosition(QPoint clientOrigin, int dialogWidth) {
    int left = clientOrigin.x() - dialogWidth;
    int top = clientOrigin.y();
    // For example, an origin of (200, 50) with a dialog 250 wide gives left -50, which becomes 1.
    if (left <= 0) left = 1;
    if (top <= 0) top = 1;
    return {left, top};
}

TVideoView::TVideoView(QWidget* parent)
    : QFrame(parent), fontColor_(clBlack), formColor_(clBtnFace), listColor_(clWindow) {
    setObjectName(QStringLiteral("VideoView"));
    lblStatus_ = new QLabel(QStringLiteral("Video status"), this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->move(4, 4);
    lblStatus_->adjustSize();
    pnlVideo_ = new QFrame(this);
    pnlVideo_->setObjectName(QStringLiteral("pnlVideo"));
    pnlVideo_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlVideo_->setLineWidth(1);
    pnlVideo_->resize(kVideoPanelWidth, kVideoPanelHeight);
    // The panel's text sits in a label of its own, behind the capture window.
    lblVideoText_ = new QLabel(pnlVideo_);
    lblVideoText_->setObjectName(QStringLiteral("lblVideoText"));
    lblVideoText_->setAlignment(Qt::AlignCenter);
    lblVideoText_->setGeometry(pnlVideo_->contentsRect());
    // The filter catches the panel's double clicks and keeps the caption label sized to the panel.
    pnlVideo_->installEventFilter(this);
    // The capture routines hold a single registration, so the view set up most recently takes over
    // the panel, the label and the lost handler.
    SetupVideo();
}

TVideoView::~TVideoView() {
    // This runs before the children are destroyed, so the capture unit deletes its window while
    // pnlVideo_ still exists.
    StopVideoCapture();
    // Later status texts and lost cameras must find nothing of this view.
    SetVideoPanel(nullptr);
    SetVideoStatusLabel(nullptr);
    SetVideoLostHandler(nullptr);
}

void TVideoView::SetupVideo() {
    SetVideoStatusLabel(lblStatus_);
    SetVideoPanel(pnlVideo_);
    const QPointer<TVideoView> self(this);
    // The QPointer keeps the handler from touching a destroyed view if it outlives the view; the
    // destructor clears it as well.
    SetVideoLostHandler([self] {
        if (self) self->SetCaption(QStringLiteral("Video not connected"));
    });
}

bool TVideoView::ShowVideo() const { return VideoCaptureActive(); }

void TVideoView::SetShowVideo(bool show) {
    if (show) {
        SetCaption(QStringLiteral("Connecting ..."));
        // The repaint draws at once, so "Connecting ..." is visible before StartVideoCapture may
        // block inside Connect.
        pnlVideo_->repaint();
        if (StartVideoCapture()) {
            StartPreview();
            SetCaption(QStringLiteral("Connected"));
        } else {
            SetCaption(QStringLiteral("Connecting failed"));
        }
    } else {
        StopVideoCapture();
        SetCaption(QStringLiteral("Video not connected"));
    }
}

void TVideoView::SetVideoSize(TVideoSize size) {
    // The same size does nothing and leaves ArrangeCount unchanged.
    if (size == videoSize_) return;
    videoSize_ = size;
    ArrangeVideo();
}

QString TVideoView::Caption() const {
    return lblVideoText_->text();
}

void TVideoView::SetCaption(const QString& caption) {
    lblVideoText_->setText(caption);
}

void TVideoView::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    setFont(font);
    fontColor_ = fontColor;
    formColor_ = formColor;
    listColor_ = listColor;
    lblStatus_->adjustSize();
}

void TVideoView::SetBorderWidth(int width) {
    // A negative width becomes 0.
    borderWidth_ = std::max(0, width);
    update();
}

void TVideoView::SetBevels(TPanelBevel outer, TPanelBevel inner, int width) {
    bevelOuter_ = outer;
    bevelInner_ = inner;
    bevelWidth_ = std::max(0, width);
    update();
}

// For example, border 2 with both bevels set and bevel width 1 gives 4.
int TVideoView::Inset() const {
    int inset = borderWidth_;
    if (bevelOuter_ != TPanelBevel::None) inset += bevelWidth_;
    if (bevelInner_ != TPanelBevel::None) inset += bevelWidth_;
    return inset;
}

void TVideoView::ArrangeVideo() {
    const std::optional<QRect> place =
        ArrangeVideoRect(static_cast<int>(videoSize_), Inset(), size(), VideoRect());
    // With no usable picture the panel keeps its geometry and the count does not increase.
    if (!place) return;
    ++arrangeCount_;
    pnlVideo_->setGeometry(*place);
}

void TVideoView::ShowOptions() {
    TfrmVVOptions dialog(this);
    // The dialog lives only inside this method, so the captured this cannot outlive the view.
    dialog.OnChange = [this] { ArrangeVideo(); };
    dialog.UpdateAppearance(font(), fontColor_, formColor_, listColor_);
    // The size is settled before the move, so the width used for the position is final.
    dialog.adjustSize();
    // The dialog opens to the left of the view, with its right edge at the view's top-left corner
    // in global coordinates.
    dialog.move(VideoOptionsPosition(mapToGlobal(QPoint(0, 0)), dialog.frameGeometry().width()));
    if (optionsHook_) optionsHook_(dialog);
    dialog.exec();
}

void TVideoView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    ArrangeVideo();
}

void TVideoView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The event is accepted so it is not passed on to the parent.
    event->accept();
    ShowOptions();
}

bool TVideoView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlVideo_ && event->type() == QEvent::MouseButtonDblClick) {
        ShowOptions();
        return true;
    }
    if (watched == pnlVideo_ && event->type() == QEvent::Resize) {
        // The caption label keeps covering the panel's contents as ArrangeVideo resizes the panel.
        lblVideoText_->setGeometry(pnlVideo_->contentsRect());
    }
    return QFrame::eventFilter(watched, event);
}

void TVideoView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Outer bevel at the edge, the border inside it, the inner bevel inside that.
    const auto bevel = [&](QRect area, TPanelBevel kind) {
        if (kind == TPanelBevel::None) return;
        const QColor topLeft = kind == TPanelBevel::Raised ? light : dark;
        const QColor bottomRight = kind == TPanelBevel::Raised ? dark : light;
        for (int n = 0; n < bevelWidth_; ++n) {
            const QRect r = area.adjusted(n, n, -n, -n);
            painter.setPen(topLeft);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(bottomRight);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
    };
    QRect area = rect();
    bevel(area, bevelOuter_);
    if (bevelOuter_ != TPanelBevel::None) area.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
    // The border is only skipped, not painted. For example, with bevel width 1 and border 2, the
    // outer bevel is at 0 and the inner bevel starts at 3.
    area.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    bevel(area, bevelInner_);
}

}  // namespace pelm
