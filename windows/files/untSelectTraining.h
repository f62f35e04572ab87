#pragma once
// TfrmSelectTraining: the modal list dialog ("Select training") in which the user picks one
// of several sessions of a day. The program keeps one, made at its first use, and gives
// it the user's appearance from the start on.
#include <QStringList>

#include "ui/untDialog.h"

class QListWidget;

namespace pelm {

class TfrmSelectTraining : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmSelectTraining(QWidget* parent = nullptr);

    // Keeps its design colour and font colour; the list takes the list colour.
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;

    // Fills the list, the first line selected; modal; the chosen line (-1 on Cancel or
    // without a selection).
    int Choose(const QStringList& lines);
    // A double click on a line accepts the dialog.
    void lbxTrainingsDblClick();

    QListWidget* lbxTrainings = nullptr;

private:
    // As wide as the longest line needs, within the screen.
    void FitToLines();
};

// The program's one select-training dialog.
TfrmSelectTraining& SelectTrainingDialog();
// The appearance of the shared dialog, now or when it is made.
void UpdateSelectTrainingAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor);

}  // namespace pelm
