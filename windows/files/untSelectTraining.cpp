/*
 * Shows a modal dialog with one list of lines and returns the index of the line the user accepts.
 * Choose fills the list, selects the first line, widens the dialog to fit the widest line, then
 * runs exec; a double click on a line accepts. SelectTrainingDialog creates one shared instance
 * when it is first needed and applies the appearance held in SelectTrainingAppearance.
 * UpdateSelectTrainingAppearance sends later changes to that store, together with the dialog if it
 * exists.
 */
#include "windows/files/untSelectTraining.h"

#include <QApplication>
#include <algorithm>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/untColors.h"

namespace pelm {

TfrmSelectTraining::TfrmSelectTraining(QWidget* parent) : TFormDialog(parent) {
    setObjectName(QStringLiteral("frmSelectTraining"));
    setWindowTitle(QStringLiteral("Select training"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(6, 6, 6, 6);
    lbxTrainings = new QListWidget(ClientArea);
    lbxTrainings->setObjectName(QStringLiteral("lbxTrainings"));
    layout->addWidget(lbxTrainings);
    // The clicked item is not passed on, because Choose reads the current row after exec returns.
    connect(lbxTrainings, &QListWidget::itemDoubleClicked, this, [this] { lbxTrainingsDblClick(); });
    // The height adds kButtonPanelHeight to 157 so that TFormDialog's button panel does not take
    // its room from the list.
    resize(384, 157 + kButtonPanelHeight);
}

void TfrmSelectTraining::UpdateAppearance(const QFont& font, TColor fontColor, TColor /*formColor*/,
                                          TColor listColor) {
    // formColor is dropped and DesignColor is passed in its place, so the dialog's background
    // keeps its design colour whatever the user chose.
    TFormDialog::UpdateAppearance(font, fontColor, DesignColor, listColor);
    lbxTrainings->setFont(font);
    SetFieldColors(lbxTrainings, listColor, fontColor);
    update();
}

int TfrmSelectTraining::Choose(const QStringList& lines) {
    lbxTrainings->clear();
    lbxTrainings->addItems(lines);
    // An empty list leaves currentRow at -1, so accepting it returns -1 just as Cancel does.
    if (!lines.isEmpty()) lbxTrainings->setCurrentRow(0);
    // This must run after the items are added, because it measures them. It only ever widens, so a
    // dialog widened by an earlier call stays wide.
    FitToLines();
    if (exec() != QDialog::Accepted) return -1;
    return lbxTrainings->currentRow();
}

void TfrmSelectTraining::FitToLines() {
    // The widest line, the list's frame and a vertical scroll bar's room, and the margins
    // around the list: measured, as the dialog may not be laid out yet.
    const QMargins list = ClientArea->layout()->contentsMargins();
    const QMargins dialog = layout()->contentsMargins();
    int wanted = lbxTrainings->sizeHintForColumn(0) + 2 * lbxTrainings->frameWidth() +
                 lbxTrainings->verticalScrollBar()->sizeHint().width() + list.left() + list.right() + dialog.left() +
                 dialog.right();
    // Within the screen: beyond it the list scrolls sideways.
    if (const QScreen* screen = this->screen()) wanted = std::min(wanted, screen->availableGeometry().width());
    // For example, with a wanted width of 500 on a screen 1920 wide and a current width of 384,
    // the dialog grows to 500. A wanted width of 300 leaves it unchanged.
    if (wanted > width()) resize(wanted, height());
}

void TfrmSelectTraining::lbxTrainingsDblClick() { accept(); }

// ---- The shared instance -------------------------------------------------------------

namespace {
TPendingAppearance& SelectTrainingAppearance() {
    static TPendingAppearance appearance;
    return appearance;
}
QPointer<TfrmSelectTraining>& SharedSelectTraining() {
    static QPointer<TfrmSelectTraining> dialog;
    return dialog;
}
}  // namespace

TfrmSelectTraining& SelectTrainingDialog() {
    QPointer<TfrmSelectTraining>& dialog = SharedSelectTraining();
    if (dialog.isNull()) {
        // The dialog has no parent, so it is a top-level window; only the aboutToQuit connection
        // below deletes it.
        dialog = new TfrmSelectTraining();
        SelectTrainingAppearance().ApplyTo(*dialog);
        // Kept for the whole run, gone before the application object.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete SharedSelectTraining().data(); });
    }
    return *dialog;
}

void UpdateSelectTrainingAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    // Before the dialog exists this passes a null pointer, and the values are kept for ApplyTo
    // when the dialog is made.
    SelectTrainingAppearance().Update(SharedSelectTraining().data(), font, fontColor, formColor, listColor);
}

}  // namespace pelm
