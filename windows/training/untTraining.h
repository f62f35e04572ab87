#pragma once
// The document window of one training: five pages (General, Workout, Splits, Stroke
// data, Force curves) over the training record it holds by value. It edits the
// recording texts and, for user content, the workout settings; saves on request and,
// with the auto-save option, when it closes; and keeps its layout in the settings file
// or a desktop file.
//
// Refreshes fill the controls with their change signals blocked and the edit handlers
// listen to user edits only (textEdited, activated), so a refresh never marks the
// training modified.
#include <QPointer>
#include <array>
#include <functional>
#include <utility>
#include <string>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untSave.h"
#include "core/untTypes.h"
#include "ui/untMDIChild.h"
#include "ui/untMDIMain.h"
#include "ui/untWindowInterfaces.h"
#include "windows/training/training_logic.h"

class QAction;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTimeEdit;

namespace pelm {

class ITrainingHost;
class TMDIMain;
class StringGridModel;

// One table of the window: the model holding its texts and the view showing them.
struct TrainingGrid {
    QTableView* view = nullptr;
    StringGridModel* model = nullptr;
    const TextGrid& grid() const;
};

// A whole-row table in parent whose context menu holds the copy menu's actions.
TrainingGrid MakeTrainingGrid(QWidget* parent, QMenu* copyMenu);

// The tables' popup menu: the column selection under the window's own caption, a
// separator, then "Copy &All", "Copy &Data" and "Copy &Row", tagged 1, 2 and 3; each
// calls its handler with owner as the context.
struct CopyDataMenu {
    QMenu* menu = nullptr;
    QAction* selectColumns = nullptr;
    QAction* all = nullptr;
    QAction* data = nullptr;
    QAction* row = nullptr;
};
CopyDataMenu MakeCopyDataMenu(QWidget* owner, const QString& selectCaption, std::function<void()> selectColumns,
                              std::function<void(int tag)> copy);

class TfrmTraining : public TMDIChild, public ITrainingWindow, public IParameterNames {
    Q_OBJECT
public:
    // The longest text of the recording fields and the note.
    static constexpr int kMaxText = 250;

    // host: the main window's options and registry; must outlive the window.
    TfrmTraining(TMDIMain* owner, ITrainingHost* host, QWidget* parent = nullptr);
    ~TfrmTraining() override;

    // ---- ITrainingWindow ----
    bool Closing() const override { return closing_; }
    TTraining& TrainingRecord() override { return record_; }
    void LoadSettings(const std::string& iniFile, TWindowSizeMode placement,
                      const std::string& fileName) override;
    // Section "Training" in the settings file, else the training's file name.
    void SaveSettings(const std::string& iniFile) override;
    void SaveSettings(const std::string& iniFile, const std::string& sectionName);
    void UpdateTraining() override;
    bool SaveTrainingAs(const std::string& fileName) override;
    std::string TrainingFileName() override { return GetTrainingFileName(record_, fileNames_); }
    // The record was read from fileName (the file system's bytes): saves go back there.
    void SetReadFileName(const std::string& fileName) { fileNames_ = {fileName, fileName, false}; }
    const TrainingFileNames& FileNames() const { return fileNames_; }
    bool SavesAutomatically() override;
    bool EditInProgress() const override { return !pendingEdit_.isNull(); }
    bool TakeEditInProgress() override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // The stroke grid's headings anew.
    void ParameterNamesChanged() override;

    void UpdateGeneral();
    void UpdateStrokeData();
    // The stroke table and the Workout page's totals and averages after a live session stored
    // stroke n: only what changed is taken.
    void StrokeStored(int n);
    const StrokeDataTable& StrokeTable() const { return strokeTable_; }
    void UpdateForceCurves();
    // True when at least one file was written.
    bool AutoSaveTraining();
    // The live session recording into this record (set by the row window, empty for
    // none): run whenever the Reset button or a workout edit here reset the record.
    void SetLiveSessionReset(std::function<void()> reset) { liveSessionReset_ = std::move(reset); }
    // Ends that live session as its disconnect does: run before the automatic save of
    // the window's close, so the file holds the session's summary.
    void SetLiveSessionEnd(std::function<void()> end) { liveSessionEnd_ = std::move(end); }

    // ---- State ----
    FormPlacement StoredBounds{-1, -1, -1, -1};
    std::uint8_t SplitType = 0;
    std::uint8_t SplitStrokes = 0;
    std::uint8_t SplitDistance = 0;
    std::uint8_t SplitTime = 0;
    std::int32_t SplitCustom = 0;
    std::int32_t SplitFactor = 0;

    // ---- Controls ----
    QTabWidget* pclTraining = nullptr;
    QWidget* tshGeneral = nullptr;
    QWidget* tshWorkout = nullptr;
    QWidget* tshSplits = nullptr;
    QWidget* tshStrokeData = nullptr;
    QWidget* tshForceCurves = nullptr;
    // General.
    QGroupBox* gbxTraining = nullptr;
    QLabel* lblTFile = nullptr;
    QLabel* lblTDateTime = nullptr;
    QLabel* lblTSize = nullptr;
    QLabel* lblTType = nullptr;
    QGroupBox* gbxRecording = nullptr;
    QLineEdit* edtTitle = nullptr;
    QComboBox* cmbName = nullptr;
    QComboBox* cmbDescription = nullptr;
    QDateEdit* dtpDate = nullptr;
    QTimeEdit* dtpTime = nullptr;
    QComboBox* cmbType = nullptr;
    QComboBox* cmbEvent = nullptr;
    QLabel* pnlRecInterface = nullptr;
    QGroupBox* gbxNote = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QGroupBox* gbxChart = nullptr;
    QLabel* imgLine = nullptr;
    QPushButton* btnOptions = nullptr;
    // Workout.
    QGroupBox* gbxOFile = nullptr;
    QLabel* lblOFile = nullptr;
    QLabel* lblODateTime = nullptr;
    QLabel* lblOSize = nullptr;
    QLabel* lblOType = nullptr;
    QGroupBox* gbxUser = nullptr;
    QLineEdit* edtWeight = nullptr;
    QComboBox* cmbGender = nullptr;
    QComboBox* cmbBoat = nullptr;
    QComboBox* cmbErgometer = nullptr;
    QComboBox* cmbSprocket = nullptr;
    QComboBox* cmbSessionLimit = nullptr;
    QLineEdit* edtLimitValue = nullptr;
    QComboBox* cmbIntervalBy = nullptr;
    QLineEdit* edtWorkPeriod = nullptr;
    QLineEdit* edtRestPeriod = nullptr;
    QLineEdit* edtStartValue = nullptr;
    QLineEdit* edtStepValue = nullptr;
    QLineEdit* edtRestValue = nullptr;
    QComboBox* cmbDisplay = nullptr;
    QLabel* lblIntervalBy = nullptr;
    QLabel* lblWorkPeriod = nullptr;
    QLabel* lblRestPeriod = nullptr;
    QPushButton* btnReset = nullptr;
    QGroupBox* gbxTotals = nullptr;
    QLabel* lblDistance = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblEnergy = nullptr;
    QLabel* lblStrokes = nullptr;
    QGroupBox* gbxAverages = nullptr;
    QLabel* lblPower = nullptr;
    QLabel* lbl500m = nullptr;
    QLabel* lblStrokerate = nullptr;
    QLabel* lblDRRatio = nullptr;
    QGroupBox* gbxIntervals = nullptr;
    // Splits.
    QRadioButton* rbtStrokes = nullptr;
    QRadioButton* rbtDistance = nullptr;
    QRadioButton* rbtTime = nullptr;
    QComboBox* cmbSplits = nullptr;
    QLineEdit* edtFactor = nullptr;
    QLabel* lblFactor = nullptr;
    QLabel* pnlSplits = nullptr;
    // Tables.
    TrainingGrid sgdIntervals;
    TrainingGrid sgdSplits;
    TrainingGrid sgdStrokeData;
    TrainingGrid sgdForceCurves;
    // The tables' popup menu.
    QMenu* pmnCopyData = nullptr;
    QAction* SelectColumns = nullptr;
    QAction* CopyDataAll = nullptr;
    QAction* CopyDataData = nullptr;
    QAction* CopyDataRow = nullptr;

    // The group boxes that carry the modified mark.
    std::array<QGroupBox*, 9> MarkedGroups() const;

    // ---- Handlers (public so tests drive them as the user would) ----
    // The chart options of the record; the training counts as modified afterwards.
    void btnOptionsClick();
    // The results dialog over this training (a click on the totals or the averages).
    void ShowResults();
    // False when the text is no value the field takes (the user was told).
    bool edtEditExit(QLineEdit* edit);
    void cmbComboChange(QComboBox* combo);
    // Entering a workout control: false when the user refused to reset the training.
    bool WorkoutControlEnter();
    void btnResetClick();
    void SplitTypeClick(int type);
    void cmbSplitsChange();
    void edtFactorExit();
    void CopyDataExecute(int mode);
    // The column chooser for the table that has the focus.
    void SelectColumnsExecute();

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    static bool EntersControl(Qt::FocusReason reason);
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildGeneralPage();
    void BuildWorkoutPage();
    void BuildSplitsPage();
    void BuildGridPages();
    void BuildWorkoutControls(QGridLayout* grid);
    void ConnectEditing();
    void ConnectWorkout();
    void ConnectSplits();
    void ConnectResults();
    void NoteEdited();
    void FillRememberedLists();
    void FillGridHeaders();

    void UpdateOriginalFile();
    void UpdateEnabling();
    void UpdateWorkoutControls();
    void UpdateTotals();
    void UpdateIntervals();
    void UpdateSplits();
    void UpdateLineSample();
    // The modified byte in every control showing it: the marks of the groups and,
    // when it changed, the main window's Save.
    void ShowModified();
    void NotifyChanged();
    void RecordingTextEdited(ShortString<255>& field, const QString& text);
    void RecordingDateEdited();
    void RememberComboText(QComboBox* combo);
    void FillSplitChoices();
    void TakeWidthsFromViews();
    struct SplitSettings Splits() const;

    ITrainingHost* host_;
    bool closing_ = false;
    // The modified byte as ShowModified last showed it.
    bool modifiedShown_ = false;
    std::function<void()> liveSessionReset_;
    std::function<void()> liveSessionEnd_;
    // The workout edit typed in whose text is not in the record yet.
    QPointer<QLineEdit> pendingEdit_;
    TTraining record_;
    // The real names behind the header's file names.
    TrainingFileNames fileNames_;
    StrokeDataTable strokeTable_;
};

}  // namespace pelm
