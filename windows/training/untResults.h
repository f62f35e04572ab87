#pragma once
// TfrmResults: the modal "Results for <title>" dialog over a copy of one training: its
// totals, averages and best values, its intervals (interval workouts only) and a table of
// splits by strokes, distance or time. One instance serves the whole run (ResultsDialog);
// each SetTraining takes a new snapshot and the dialog never writes back to the training.
#include <QPointer>
#include <array>
#include <functional>

#include "core/untTypes.h"
#include "ui/untDialog.h"
#include "windows/training/results_logic.h"
#include "windows/training/untTraining.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace pelm {

class TfrmResults : public TFormDialog {
    Q_OBJECT
public:
    static constexpr int kGroupWidth = 260;
    static constexpr int kGroupHeight = 125;
    static constexpr int kRightLeft = 280;
    static constexpr int kRightWidth = 554;

    explicit TfrmResults(QWidget* parent = nullptr);

    // Fills the dialog from a copy of training; the caller then shows it (exec).
    void SetTraining(const TTraining& training);
    // Keeps the dialog's own background and font colour; the tables and the choice list
    // take listColor with fontColor.
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // Section "Results": read at every showing, written when the dialog closes (only
    // where the settings file may be written).
    void LoadSettings();
    void SaveSettings();
    // Opens the column chooser for the focused table; nothing when no table has the focus.
    void SelectDataColumnsExecute();

    // ---- Handlers (public so tests drive them as the user would) ----
    void SplitTypeClick(int type);  // rbtStrokes 0, rbtDistance 1, rbtTime 2
    void cmbSplitsChange();
    void edtFactorExit();
    void CopyDataExecute(int mode);
    void UpdateSplits();

    const TTraining& Record() const { return record_; }
    SplitSettings Splits;
    std::string IntColumns;    // the width lists last read from the settings
    std::string SplitColumns;

    // ---- Controls ----
    QGroupBox* gbxTotals = nullptr;
    QGroupBox* gbxAverages = nullptr;
    QGroupBox* gbxMaxima = nullptr;
    QGroupBox* gbxIntervals = nullptr;
    QGroupBox* gbxSplits = nullptr;
    QLineEdit* edtDistance = nullptr;
    QLineEdit* edtTime = nullptr;
    QLineEdit* edtEnergy = nullptr;
    QLineEdit* edtStrokes = nullptr;
    QLineEdit* edtAvgPower = nullptr;
    QLineEdit* edtAvg500m = nullptr;
    QLineEdit* edtAvgStrokerate = nullptr;
    QLineEdit* edtAvgDriveRecover = nullptr;
    QLineEdit* edtMaxPower = nullptr;
    QLineEdit* edtMax500m = nullptr;
    QLineEdit* edtMaxStrokerate = nullptr;
    QLineEdit* edtMaxDriveRecover = nullptr;
    std::array<QLabel*, 12> Labels{};  // beside the edits, in the order of Edits()
    QRadioButton* rbtStrokes = nullptr;
    QRadioButton* rbtDistance = nullptr;
    QRadioButton* rbtTime = nullptr;
    QComboBox* cmbSplits = nullptr;
    QLineEdit* edtFactor = nullptr;
    QLabel* lblFactor = nullptr;
    QLabel* pnlSplits = nullptr;
    TrainingGrid sgdIntervals;
    TrainingGrid sgdSplits;
    QMenu* pmnCopyData = nullptr;
    QAction* SelectDataColumns = nullptr;
    QAction* CopyDataAll = nullptr;
    QAction* CopyDataData = nullptr;
    QAction* CopyDataRow = nullptr;

    std::array<QLineEdit*, 12> Edits() const;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow
    void done(int result) override;              // FormClose

private:
    QGroupBox* ValueGroup(const QString& title, std::array<QLineEdit**, 4> edits, int firstLabel);
    void BuildSplitsGroup();
    void FillSplitChoices();
    // Every control at its design place, spread out by LayoutScale for a larger font.
    void PlaceControls();
    void PlaceGroups();
    double LayoutScale() const;
    int Scaled(int pixels) const;

    TTraining record_;
    double scale_ = 1.0;
};

// The program's one results dialog, made at its first use and kept for the whole run.
TfrmResults& ResultsDialog();
// The appearance of the shared dialog, now or when it is made.
void UpdateResultsAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor);
// Fills the shared dialog with training and shows it modally.
void ShowResultsDialog(const TTraining& training);

}  // namespace pelm
