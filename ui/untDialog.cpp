/*
 * Builds the base of the program's dialogs: a client area that takes all spare height above a
 * fixed-height button panel, with a sunken bevel line at the top of that panel. In the button row,
 * buttons added with AddLeftButton go in front of a stretch, and the OK and Cancel holder is
 * pushed to the right. UpdateAppearance applies the user's font and colours to the dialog and its
 * two buttons. TPendingAppearance keeps the last values handed to it and replays them on a dialog
 * created later. DesignFontScale measures how much larger the current font is than the 12 px
 * design font.
 */
#include "ui/untDialog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/font_scale.h"
#include "ui/untColors.h"
#include "ui/untFormMain.h"

namespace pelm {

// Compares the font with the same font at 12 px, both by line height and by the width of a sample
// line, and returns the larger ratio, never below 1. For example, heights of 18 and 15 and widths
// of 330 and 300 give max(1, 1.2, 1.1) = 1.2; a smaller font gives 1.
double DesignFontScale(const QFont& font) {
    QFont design = font;
    design.setPixelSize(12);
    const QFontMetricsF now(font);
    const QFontMetricsF was(design);
    // Letters and digits as the dialogs' captions and values use them.
    const QString sample = QStringLiteral("Distance Strokes Drive : Recover Maximum 0123456789");
    return std::max({1.0, now.height() / was.height(), now.horizontalAdvance(sample) / was.horizontalAdvance(sample)});
}

TFormDialog::TFormDialog(QWidget* parent)
    : QDialog(parent), DesignColor(clBtnFace) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    // Stretch factor 1: the client area takes every extra pixel, while the button panel keeps its
    // fixed height.
    layout->addWidget(ClientArea, 1);

    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(kButtonPanelHeight);
    auto* buttonsLayout = new QVBoxLayout(pnlButtons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(0);
    auto* bevel = new QFrame(pnlButtons);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(2);
    buttonsLayout->addWidget(bevel);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch goes in first. AddLeftButton inserts its holders in front of it, so they stay on
    // the left and pnlCancelOk stays on the right.
    row->addStretch(1);
    buttonRow_ = row;
    pnlCancelOk = new QWidget(pnlButtons);
    pnlCancelOk->setObjectName(QStringLiteral("pnlCancelOk"));
    // Two pixels less than the panel, which leaves room for the 2 px bevel above.
    pnlCancelOk->setFixedSize(kCancelOkWidth, kButtonPanelHeight - 2);
    row->addWidget(pnlCancelOk);
    buttonsLayout->addLayout(row);
    layout->addWidget(pnlButtons);

    btbOk = new QPushButton(QStringLiteral("OK"), pnlCancelOk);
    btbOk->setObjectName(QStringLiteral("btbOk"));
    // Fixed places inside the 190 px holder: OK spans 0 to 90 and Cancel spans 95 to 185, with 5
    // px to spare on the right.
    btbOk->setGeometry(0, 4, 90, 25);
    btbOk->setDefault(true);
    SetHint(btbOk, "Accept changes");
    btbCancel = new QPushButton(QStringLiteral("&Cancel"), pnlCancelOk);
    btbCancel->setObjectName(QStringLiteral("btbCancel"));
    btbCancel->setGeometry(95, 4, 90, 25);
    SetHint(btbCancel, "Cancel changes");
    connect(btbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btbCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Keeps the font the dialog has at construction, which is inherited from the parent at that
    // point.
    DesignFont = font();
}

void TFormDialog::AddLeftButton(QPushButton* button) {
    // A holder like the OK and Cancel panel: the button at 6 px from the left, 4 px down.
    auto* holder = new QWidget(pnlButtons);
    // The holder is 6 px wider than the button, so the button moved to x 6 ends at the holder's
    // right edge. Its height copies pnlCancelOk as it is now.
    holder->setFixedSize(button->width() + 6, pnlCancelOk->height());
    button->setParent(holder);
    button->move(6, 4);
    button->show();
    // The index is the number of earlier holders, so the first holder goes at 0 and the second at
    // 1. Left buttons therefore keep their call order, all in front of the stretch.
    buttonRow_->insertWidget(static_cast<int>(leftHolders_.size()), holder);
    leftHolders_.append(holder);
}

void TFormDialog::SetButtonPanelHeight(int panelHeight, int buttonHeight) {
    pnlButtons->setFixedHeight(panelHeight);
    // Panel 38 with button 25 gives max(36, 29) = 36. Panel 30 with button 30 gives max(28, 34) =
    // 34, which keeps the 4 px top gap even when the panel is too short for it.
    const int holderHeight = std::max(panelHeight - 2, buttonHeight + 4);  // below the bevel
    pnlCancelOk->setFixedHeight(holderHeight);
    for (QPushButton* b : {btbOk, btbCancel}) b->resize(b->width(), buttonHeight);
    for (QWidget* holder : leftHolders_) {
        holder->setFixedHeight(holderHeight);
        for (QPushButton* b : holder->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            b->resize(b->width(), buttonHeight);
    }
}

void TFormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With Cancel hidden, OK takes Cancel's x of 95, so it sits at the right end of the holder.
    if (btbCancel->isHidden()) btbOk->move(95, 4);
    if (btbOk->isEnabled()) btbOk->setFocus();
}

void TFormDialog::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor) {
    setFont(font);
    SetWidgetColor(this, formColor, fontColor);
    for (QPushButton* button : {btbOk, btbCancel}) {
        button->setFont(font);
        SetBlackButtonText(button);
    }
    update();
}

void TPendingAppearance::Update(TFormDialog* dialog, const QFont& font, TColor fontColor, TColor formColor,
                                TColor listColor) {
    values_ = Values{font, fontColor, formColor, listColor};
    if (dialog != nullptr) dialog->UpdateAppearance(font, fontColor, formColor, listColor);
}

void TPendingAppearance::ApplyTo(TFormDialog& dialog) const {
    // Does nothing when Update was never called.
    if (values_) dialog.UpdateAppearance(values_->font, values_->fontColor, values_->formColor, values_->listColor);
}

}  // namespace pelm
