#pragma once
// The Options dialog: edits a working copy of the main window's options and of the axis
// scaling of the training, interval and stroke catalogues. Nothing outside the dialog
// changes until OK, when the main window takes the options back and the scaling goes
// into the catalogues; "Register now" is the one thing that acts at once.
#include <QFont>
#include <QString>
#include <array>
#include <functional>

#include "app/untOptionsLogic.h"
#include "ui/pagecontrol.h"
#include "ui/pathlabel.h"
#include "ui/untDialog.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTableWidget;

namespace pelm {

class TfrmOptions : public TFormDialog {
    Q_OBJECT
public:
    // Registers the file types whose flags are set (qlo, ved, ves, vtg, vtr, mks, mkr, mki).
    using Registrar = std::function<void(const std::array<bool, kRegisterTypes>&)>;

    explicit TfrmOptions(QWidget* parent = nullptr);

    // The dialog's appearance from the values, then the working copy and the controls.
    void SetValues(const TProgramSettings& values);
    const TProgramSettings& Values() const { return logic_.Values(); }
    const OptionsLogic& Logic() const { return logic_; }
    // Without a registrar "Register now" is disabled: registering is not available.
    void SetRegistrar(Registrar registrar);
    void SetCommandLineHelp(const QString& text);

    // The choosers, replaceable in tests; each returns false when cancelled.
    std::function<bool(QFont&)> ChooseFont;
    std::function<bool(QColor&)> ChooseColor;
    std::function<bool(QString&)> ChooseFolder;

    TPageControl* pgcOptions = nullptr;  // tabs on several rows: every page in sight
    // Appearance
    QCheckBox* cbxDefault = nullptr;
    QPushButton* btbFont = nullptr;
    QPushButton* btbText = nullptr;
    QPushButton* btbDialog = nullptr;
    QPushButton* btbWindow = nullptr;
    QFrame* pnlPreview = nullptr;
    QLabel* lblPreview = nullptr;
    QPlainTextEdit* memPreview = nullptr;
    QPushButton* btnPreview = nullptr;
    // Trainings, axes and calendar
    QListWidget* clbTrainingsLegend = nullptr;
    QTabWidget* pgcAxes = nullptr;
    std::array<QTableWidget*, 3> sgdAxes{};  // summary, intervals, stroke data
    QListWidget* clbCalendarLegend = nullptr;
    QScrollBar* sbrCalendarWeeks = nullptr;
    QLabel* lblCalendarWeeks = nullptr;
    QPushButton* btbCalendarPath = nullptr;
    TPathLabel* lblCalendarPath = nullptr;
    // Auto save
    QCheckBox* cbxAutoSave = nullptr;
    QLabel* lblAutoSave = nullptr;
    QLineEdit* edtAutoSave = nullptr;
    QLabel* lblAutoSave2 = nullptr;
    QCheckBox* cbxAutoIncrement = nullptr;
    QGroupBox* rgpAutoClose = nullptr;
    QButtonGroup* autoCloseGroup = nullptr;
    // Other
    QScrollBar* sbrPlaySpeed = nullptr;
    QLabel* lblPlaySpeed = nullptr;
    QCheckBox* cbxMultipleCopies = nullptr;
    QCheckBox* cbxConfirmExit = nullptr;
    QCheckBox* cbxKORAShortcuts = nullptr;
    QCheckBox* cbxAudibleCatch = nullptr;
    QCheckBox* cbxInverseColor = nullptr;
    QCheckBox* cbxUniqueColor = nullptr;
    QGroupBox* rgpWindowSize = nullptr;
    QButtonGroup* windowSizeGroup = nullptr;
    // File types, parameters, connect
    QListWidget* clbFiletypes = nullptr;
    QPushButton* btnRegisterNow = nullptr;
    QPlainTextEdit* memParameters = nullptr;
    QCheckBox* cbxAutoConnect = nullptr;
    QGroupBox* rgpConnectType = nullptr;
    QButtonGroup* connectTypeGroup = nullptr;
    QLineEdit* edtSyncPath = nullptr;

    // An edited axes cell (column 1: the chosen mode index); a refused value is warned
    // about and the row shows its previous values again.
    void AxesEdited(AxesGrid grid, int entry, int column, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void accept() override;

private:
    QWidget* BuildAppearancePage();
    QWidget* BuildLegendPage(QListWidget*& list, const QString& caption, bool calendar);
    QWidget* BuildAxesPage();
    QWidget* BuildAutoSavePage();
    QWidget* BuildOtherPage();
    QWidget* BuildFileTypesPage();
    QWidget* BuildParametersPage();
    QWidget* BuildConnectPage();
    void ConnectAppearance();
    void UpdateControls();
    void UpdateAppearanceControls();
    void FillAxes(AxesGrid grid);
    void FillAxesRow(AxesGrid grid, int entry);
    // Shows a non-empty warning; true when there was none.
    bool Taken(const std::string& warning);
    void PickFont();
    void PickColor(void (OptionsLogic::*set)(TColor), TColor current);

    OptionsLogic logic_;
    Registrar registrar_;
    bool updating_ = false;
};

}  // namespace pelm
