/*
 * TfrmResults shows the figures of one training snapshot in three value groups, an intervals grid
 * and a splits table. The constructor builds the controls, and PlaceControls puts them at design
 * coordinates multiplied by a font-derived scale. SetTraining copies the training, fills the edits
 * and the interval grid from ComputeResults, and shows or hides the intervals group. showEvent
 * reads the ini settings, rebuilds the split grid's columns and restores the split type. Every
 * split control ends in UpdateSplits. done stores the column widths and the split settings. One
 * shared instance, tracked by a QPointer, is made on first use and deleted when the application is
 * about to quit.
 */
#include "windows/training/untResults.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "platform/inifile.h"
#include "ui/font_scale.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untFormMain.h"
#include "ui/untSelectColumns.h"
#include "windows/training/training_widgets.h"

namespace pelm {

namespace {

constexpr int kLeft = 8;
constexpr int kTop = 10;
constexpr int kGroupStep = 140;  // Totals at 10, Averages at 150, Maxima at 290
// 10 + 2 * 140 + 125 = 415 design pixels.
constexpr int kBottom = kTop + 2 * kGroupStep + TfrmResults::kGroupHeight;  // Maxima's bottom edge

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

TfrmResults::TfrmResults(QWidget* parent) : TFormDialog(parent) {
    setObjectName(QStringLiteral("frmResults"));
    setWindowTitle(QStringLiteral("Results"));
    // The record stays empty until SetTraining supplies one.
    EmptyTraining(record_);
    // Only OK closes this dialog: it takes the place of the hidden Cancel button.
    btbCancel->hide();

    // The menu's actions go on both grids' context menus. Their tags 1 to 3 (All, Data, Row)
    // arrive here as the mode.
    const CopyDataMenu copyMenu = MakeCopyDataMenu(
        this, QStringLiteral("&Select columns ..."), [this] { SelectDataColumnsExecute(); },
        [this](int tag) { CopyDataExecute(tag); });
    pmnCopyData = copyMenu.menu;
    SelectDataColumns = copyMenu.selectColumns;
    CopyDataAll = copyMenu.all;
    CopyDataData = copyMenu.data;
    CopyDataRow = copyMenu.row;

    // Label offsets 0, 4 and 8 keep Labels in the same order as Edits().
    gbxTotals = ValueGroup(QStringLiteral("Totals"), {&edtDistance, &edtTime, &edtEnergy, &edtStrokes}, 0);
    gbxAverages = ValueGroup(QStringLiteral("Averages"), {&edtAvgPower, &edtAvg500m, &edtAvgStrokerate, &edtAvgDriveRecover}, 4);
    gbxMaxima = ValueGroup(QStringLiteral("Maxima"), {&edtMaxPower, &edtMax500m, &edtMaxStrokerate, &edtMaxDriveRecover}, 8);

    gbxIntervals = new QGroupBox(QStringLiteral("Intervals"), ClientArea);
    gbxIntervals->setObjectName(QStringLiteral("gbxIntervals"));
    auto* intervals = new QVBoxLayout(gbxIntervals);
    intervals->setContentsMargins(6, 4, 6, 6);
    sgdIntervals = MakeTrainingGrid(gbxIntervals, pmnCopyData);
    intervals->addWidget(sgdIntervals.view);
    // The interval grid gets its columns now, and its rows with each SetTraining.
    sgdIntervals.model->updateGrid([](TextGrid& grid) { SetupIntervalGrid(grid); });
    BuildSplitsGroup();
    // A grid shows one column per parameter, far more than its group is wide: it scrolls
    // sideways by design, so its bar stays and the rows do not jump when it comes and goes.
    for (QTableView* view : {sgdIntervals.view, sgdSplits.view}) view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // With a fixed size constraint, the dialog's size follows the fixed size PlaceControls gives
    // ClientArea.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    PlaceControls();
}

double TfrmResults::LayoutScale() const {
    // The design places its controls for a 9 point font; a larger one (a desktop at 12
    // points, or with a raised font DPI) spreads them out, so no text is cut.
    return DesignFontScale(font());
}

// Rounds to the nearest pixel. At scale 1.333, 260 becomes 347.
int TfrmResults::Scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }

void TfrmResults::PlaceControls() {
    // The scale is recomputed at every placement, so UpdateAppearance with a new font spreads the
    // layout again.
    scale_ = LayoutScale();
    const auto place = [this](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(Scaled(x), Scaled(y), Scaled(width), Scaled(height));
    };
    QGroupBox* groups[] = {gbxTotals, gbxAverages, gbxMaxima};
    for (int g = 0; g < 3; ++g) {
        place(groups[g], kLeft, kTop + g * kGroupStep, kGroupWidth, kGroupHeight);
        for (int i = 0; i < 4; ++i) {
            const auto k = static_cast<std::size_t>(4 * g + i);
            // Rows start 24 pixels apart from y 22 inside each group: 22, 46, 70, 94. k = 4g + i
            // pairs each label with its edit.
            place(Labels[k], 10, 22 + 24 * i, 120, 20);
            place(Edits()[k], 132, 22 + 24 * i, 118, 20);
        }
    }
    place(gbxIntervals, kRightLeft, kTop, kRightWidth, kGroupHeight);
    // These controls are children of gbxSplits, so their coordinates are relative to that group.
    place(rbtStrokes, 10, 22, 80, 22);
    place(rbtDistance, 92, 22, 84, 22);
    place(rbtTime, 178, 22, 70, 22);
    place(cmbSplits, 250, 21, 130, 24);
    place(edtFactor, 388, 21, 60, 24);
    place(lblFactor, 454, 21, 90, 24);
    // As wide as the groups with the same margin right as left.
    ClientArea->setFixedSize(Scaled(kRightLeft + kRightWidth + kLeft), Scaled(kBottom + kTop));
    // This comes last because it uses the freshly set scale_.
    PlaceGroups();
}

std::array<QLineEdit*, 12> TfrmResults::Edits() const {
    return {edtDistance, edtTime,     edtEnergy,        edtStrokes,         edtAvgPower, edtAvg500m,
            edtAvgStrokerate, edtAvgDriveRecover, edtMaxPower, edtMax500m, edtMaxStrokerate, edtMaxDriveRecover};
}

// Each edit is written through the pointer to the caller's member. The labels get their text only
// at showEvent.
QGroupBox* TfrmResults::ValueGroup(const QString& title, std::array<QLineEdit**, 4> edits, int firstLabel) {
    auto* group = new QGroupBox(title, ClientArea);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(group);
        Labels[static_cast<std::size_t>(firstLabel + i)] = label;
        // Shows "-" until SetTraining fills it.
        auto* edit = new QLineEdit(QStringLiteral("-"), group);
        edit->setReadOnly(true);
        edit->setFrame(false);
        *edits[static_cast<std::size_t>(i)] = edit;
    }
    return group;
}

void TfrmResults::BuildSplitsGroup() {
    gbxSplits = new QGroupBox(QStringLiteral("Splits"), ClientArea);
    gbxSplits->setObjectName(QStringLiteral("gbxSplits"));
    rbtStrokes = new QRadioButton(QStringLiteral("&Strokes"), gbxSplits);
    rbtDistance = new QRadioButton(QStringLiteral("&Distance"), gbxSplits);
    rbtTime = new QRadioButton(QStringLiteral("&Time"), gbxSplits);
    cmbSplits = new QComboBox(gbxSplits);
    edtFactor = new QLineEdit(gbxSplits);
    lblFactor = new QLabel(gbxSplits);
    // pnlSplits holds both the "No splits" caption and, through its layout, the split grid.
    pnlSplits = new QLabel(QStringLiteral("No splits for this setting"), gbxSplits);
    pnlSplits->setAlignment(Qt::AlignCenter);
    pnlSplits->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QVBoxLayout(pnlSplits);
    panel->setContentsMargins(0, 0, 0, 0);
    sgdSplits = MakeTrainingGrid(pnlSplits, pmnCopyData);
    panel->addWidget(sgdSplits.view);
    QRadioButton* buttons[] = {rbtStrokes, rbtDistance, rbtTime};
    // On the check, not the click: a key, a click or an accessibility tool may choose.
    for (int type = 0; type < 3; ++type) {
        connect(buttons[type], &QRadioButton::toggled, this, [this, type](bool on) {
            if (on) SplitTypeClick(type);
        });
    }
    // activated fires only on a user's choice, not on setCurrentIndex, so FillSplitChoices does
    // not re-enter here.
    connect(cmbSplits, qOverload<int>(&QComboBox::activated), this, [this] { cmbSplitsChange(); });
    // editingFinished comes on Return or when the edit loses focus.
    connect(edtFactor, &QLineEdit::editingFinished, this, [this] { edtFactorExit(); });
}

void TfrmResults::PlaceGroups() {
    // An interval workout shows its intervals at the top right and the splits below them;
    // any other fills the right-hand column with the splits.
    const bool intervals = record_.Ini.LimitKind == 4;
    gbxIntervals->setVisible(intervals);
    // With intervals, the splits start at 150 and are 265 high; without them they start at 10 and
    // are 405 high.
    const int top = intervals ? kTop + kGroupStep : kTop;
    gbxSplits->setGeometry(Scaled(kRightLeft), Scaled(top), Scaled(kRightWidth), Scaled(kBottom - top));
    // The panel sits below the radio row at 52, 10 in from each side. Its height is taken from the
    // group's already scaled height, less a scaled 60.
    pnlSplits->setGeometry(Scaled(10), Scaled(52), Scaled(kRightWidth - 20), gbxSplits->height() - Scaled(60));
    gbxSplits->show();
}

// ---- Filling -------------------------------------------------------------------------

void TfrmResults::SetTraining(const TTraining& training) {
    // A copy: later changes to the caller's training do not reach the dialog.
    record_ = training;
    const ResultsFigures figures = ComputeResults(record_);
    setWindowTitle(Q(figures.caption));
    const std::array<QLineEdit*, 12> edits = Edits();
    for (std::size_t i = 0; i < 4; ++i) {
        edits[i]->setText(Q(figures.totals[i]));
        edits[4 + i]->setText(Q(figures.averages[i]));
        edits[8 + i]->setText(Q(figures.maxima[i]));
    }
    // The order is columns, then stored widths, then rows; widths that do not fit the columns are
    // skipped.
    const std::string widths = IntColumns;
    sgdIntervals.model->updateGrid([this, &widths](TextGrid& grid) {
        SetupIntervalGrid(grid);
        SetGridColumnWidthsSkippingBad(grid, widths);
        FillIntervalGrid(grid, record_);
    });
    // Shows or hides the intervals group and resizes the splits to the new record's limit kind.
    PlaceGroups();
}

void TfrmResults::showEvent(QShowEvent* event) {
    // Settings are re-read at each showing, so the split choice and the widths saved at the last
    // close return.
    LoadSettings();
    const std::string widths = SplitColumns;
    sgdSplits.model->updateGrid([&widths](TextGrid& grid) {
        SetupSplitGrid(grid);
        SetGridColumnWidthsSkippingBad(grid, widths);
    });
    QRadioButton* buttons[] = {rbtStrokes, rbtDistance, rbtTime};
    for (int type = 0; type < 3; ++type) {
        // Blocked, so that setChecked does not fire toggled and run SplitTypeClick once per
        // button. The call below runs it once.
        const QSignalBlocker block(buttons[type]);
        buttons[type]->setChecked(type == Splits.type);
    }
    // Checking the stored type's button runs its click: the choice list of that type.
    if (Splits.type <= 2) {
        SplitTypeClick(Splits.type);
    } else {
        UpdateSplits();
    }
    const std::array<std::string, 12> captions = ResultsLabelCaptions();
    // The labels get their captions at each showing.
    for (std::size_t i = 0; i < captions.size(); ++i) Labels[i]->setText(Q(captions[i]));
    TFormDialog::showEvent(event);
}

// ---- Splits --------------------------------------------------------------------------

void TfrmResults::FillSplitChoices() {
    // Blocked, so that clearing, refilling and setting the index emit no change signals.
    const QSignalBlocker block(cmbSplits);
    cmbSplits->clear();
    for (std::string_view text : SplitChoiceList(Splits.type)) cmbSplits->addItem(Q(text));
    cmbSplits->setCurrentIndex(SplitChoiceItemIndex(Splits.type, Splits.choice()));
}

void TfrmResults::SplitTypeClick(int type) {
    Splits.type = static_cast<std::uint8_t>(type);
    FillSplitChoices();
    UpdateSplits();
}

void TfrmResults::cmbSplitsChange() {
    // An empty list reports -1, which is taken as choice 0.
    Splits.setChoice(std::max(cmbSplits->currentIndex(), 0));
    UpdateSplits();
}

void TfrmResults::edtFactorExit() {
    ApplySplitSizeText(Splits, edtFactor->text().toStdString());
    UpdateSplits();  // also puts the previous value back after a bad text
}

void TfrmResults::UpdateSplits() {
    QRadioButton* buttons[] = {rbtStrokes, rbtDistance, rbtTime};
    for (int type = 0; type < 3; ++type) {
        const QSignalBlocker block(buttons[type]);
        buttons[type]->setChecked(type == Splits.type);
    }
    // An empty list is filled first so that currentIndex names a real choice.
    if (cmbSplits->count() == 0) FillSplitChoices();
    const SplitEntry entry = SplitEntryOf(Splits.type, cmbSplits->currentIndex());
    const QSignalBlocker block(edtFactor);
    // Custom shows the custom size with its unit, Factor shows the factor alone, and any other
    // entry hides both.
    if (entry == SplitEntry::Custom) {
        edtFactor->setText(QString::number(Splits.custom));
        lblFactor->setText(Q(SplitCustomUnit(Splits.type)));
        edtFactor->show();
        lblFactor->show();
    } else if (entry == SplitEntry::Factor) {
        edtFactor->setText(QString::number(Splits.factor));
        edtFactor->show();
        lblFactor->hide();
    } else {
        edtFactor->hide();
        lblFactor->hide();
    }
    bool shown = false;
    sgdSplits.model->updateGrid([this, &shown](TextGrid& grid) { shown = FillSplitGridFor(grid, record_, Splits); });
    // The grid is hidden when FillSplitGridFor reports nothing to show, leaving the panel's
    // caption visible.
    sgdSplits.view->setVisible(shown);
    // The caption is for an empty panel: under the grid it would stand on the grid's ground.
    pnlSplits->setText(shown ? QString() : QStringLiteral("No splits for this setting"));
}

void TfrmResults::CopyDataExecute(int mode) {
    for (TrainingGrid* table : {&sgdIntervals, &sgdSplits}) {
        // Only a table holding the focus is copied. When neither does, nothing happens.
        if (!table->view->hasFocus() && table->view != QApplication::focusWidget()) continue;
        // A current row below 1 (none, or row 0) is raised to 1 before copying.
        table->model->setCurrentRow(std::max(table->view->currentIndex().row(), 1));
        CopyGridToClipboard(table->grid(), mode);
        return;
    }
}

// ---- Settings and appearance ---------------------------------------------------------

void TfrmResults::LoadSettings() {
    // Reads through GetIniFileName(0), while saving uses GetIniFileName(1).
    const ResultsSettings s = ReadResultsSettings(IniFile(GetIniFileName(0)));
    IntColumns = s.intColumns;
    SplitColumns = s.splitColumns;
    Splits = s.splits;
}

void TfrmResults::SelectDataColumnsExecute() {
    for (TrainingGrid* table : {&sgdIntervals, &sgdSplits}) {
        if (!table->view->hasFocus() && table->view != focusWidget()) continue;
        // Widths the user dragged count as the grid's own before the chooser reads them;
        // the chosen ones (hidden: -1) are stored when the dialog closes.
        ReadColumnWidthsFromView(*table->view, *table->model);
        ExecuteSelectColumns(this, *table->model);
        return;
    }
}

void TfrmResults::SaveSettings() {
    const std::string file = GetIniFileName(1);
    // With no file name or an unwritable file, nothing is saved.
    if (file.empty() || !IsFileWritable(file)) return;
    IniFile ini;
    // The file's present content is loaded, and the results section is written into it.
    if (!ini.load(file)) return;
    // Widths the user dragged are pulled from the views into the models before they are read.
    for (TrainingGrid* table : {&sgdIntervals, &sgdSplits}) ReadColumnWidthsFromView(*table->view, *table->model);
    ResultsSettings s;
    s.intColumns = GetGridColumnWidths(sgdIntervals.grid());
    s.splitColumns = GetGridColumnWidths(sgdSplits.grid());
    s.splits = Splits;
    WriteResultsSettings(ini, s);
    ini.updateFile();
}

void TfrmResults::done(int result) {
    // Runs for every way the dialog ends, before the base class closes it.
    SaveSettings();
    TFormDialog::done(result);
}

void TfrmResults::UpdateAppearance(const QFont& font, TColor fontColor, TColor /*formColor*/, TColor listColor) {
    // The dialog keeps its own background and its design font's (default) text colour.
    TFormDialog::UpdateAppearance(font, fontColor, DesignColor, listColor);
    for (QWidget* w : std::initializer_list<QWidget*>{sgdIntervals.view, sgdSplits.view, cmbSplits}) {
        w->setFont(font);
        SetFieldColors(w, listColor, fontColor);
    }
    // A new font changes the scale, so every control is placed again.
    PlaceControls();
    update();
}

// ---- The shared instance -------------------------------------------------------------

namespace {
// Holds the appearance even while no dialog exists, so a dialog made later still gets it.
TPendingAppearance& ResultsAppearance() {
    static TPendingAppearance appearance;
    return appearance;
}
QPointer<TfrmResults>& SharedResults() {
    // QPointer turns null if the dialog is deleted, and ResultsDialog then makes a new one.
    static QPointer<TfrmResults> dialog;
    return dialog;
}
}  // namespace

TfrmResults& ResultsDialog() {
    QPointer<TfrmResults>& dialog = SharedResults();
    if (dialog.isNull()) {
        dialog = new TfrmResults();
        // A newly made dialog takes the appearance stored so far.
        ResultsAppearance().ApplyTo(*dialog);
        // Kept for the whole run, gone before the application object.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete SharedResults().data(); });
    }
    return *dialog;
}

void UpdateResultsAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    // Passes null while no dialog exists, and the appearance is kept for later.
    ResultsAppearance().Update(SharedResults().data(), font, fontColor, formColor, listColor);
}

void ShowResultsDialog(const TTraining& training) {
    TfrmResults& dialog = ResultsDialog();
    dialog.SetTraining(training);
    // Modal: returns only when the dialog closes, after done has saved its settings.
    dialog.exec();
}

}  // namespace pelm
