// The training window: creation and the layout of its five pages.
#include "windows/training/untTraining.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "platform/inifile.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"
#include "ui/untFormMain.h"
#include "windows/training/training_logic.h"

namespace pelm {

namespace {

// Shows "-" until filled, and the mouse can select its text for copying.
QLabel* ValueLabel(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("-"), parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Typed text is not added to the list (NoInsert), and kMaxText limits its length.
QComboBox* RememberedCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(16);
    combo->lineEdit()->setMaxLength(TfrmTraining::kMaxText);
    return combo;
}

// Item i shows names[first + i], so first = 1 leaves out the first name. The tag ties the combo to
// its workout field.
QComboBox* ListCombo(QWidget* parent, std::span<const std::string_view> names, std::size_t first, int tag) {
    auto* combo = new QComboBox(parent);
    for (std::size_t i = first; i < names.size(); ++i) combo->addItem(QString::fromUtf8(names[i].data(), static_cast<int>(names[i].size())));
    SetTag(combo, tag);
    return combo;
}

// The tag is the number the workout field lookup switches on.
QLineEdit* TaggedEdit(QWidget* parent, int tag) {
    auto* edit = new QLineEdit(parent);
    SetTag(edit, tag);
    return edit;
}

// "caption" then a value label, in a two-column grid.
void AddRow(QGridLayout* grid, const QString& caption, QWidget* value) {
    // Each call puts the caption and value in a new row after the layout's last row.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(value, row, 1);
}

// A value label for each caption, made into *value, in a two-column grid of group.
void AddValueRows(QGroupBox* group, std::initializer_list<std::pair<QString, QLabel**>> rows) {
    auto* grid = new QGridLayout(group);
    for (const auto& [caption, value] : rows) {
        *value = ValueLabel(group);
        AddRow(grid, caption, *value);
    }
}

// The four facts of a file (name, date, size, type) as value labels in group.
void AddFileFacts(QGroupBox* group, QLabel*& file, QLabel*& dateTime, QLabel*& size, QLabel*& type) {
    AddValueRows(group, {{QStringLiteral("File:"), &file},
                         {QStringLiteral("Date/time:"), &dateTime},
                         {QStringLiteral("Size:"), &size},
                         {QStringLiteral("Type:"), &type}});
}

// The content of a page of fields: its layout goes on the widget returned, which the page
// scrolls when the window is smaller than the fields need (a larger desktop font), rather
// than squeezing the fields or pushing the last ones past the page's end.
QWidget* ScrolledPage(QWidget* page) {
    // The content widget is made without a parent and handed to the scroll area by setWidget.
    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The tab's pane shows through, as it does behind a page without a scroll area: the
    // texts on it keep the colour they read in there.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turns it on
    // The scroll area fills the page without margins.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return content;
}

}  // namespace

TfrmTraining::TfrmTraining(TMDIMain* owner, ITrainingHost* host, QWidget* parent)
    : TMDIChild(owner, parent), host_(host) {
    setObjectName(QStringLiteral("frmTraining"));
    // The window starts with an empty record.
    EmptyTraining(record_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pclTraining = new QTabWidget(this);
    layout->addWidget(pclTraining);
    tshGeneral = new QWidget;
    tshWorkout = new QWidget;
    tshSplits = new QWidget;
    tshStrokeData = new QWidget;
    tshForceCurves = new QWidget;
    pclTraining->addTab(tshGeneral, QStringLiteral("&General"));
    pclTraining->addTab(tshWorkout, QStringLiteral("W&orkout"));
    pclTraining->addTab(tshSplits, QStringLiteral("Spl&its"));
    pclTraining->addTab(tshStrokeData, QStringLiteral("&Stroke data"));
    pclTraining->addTab(tshForceCurves, QStringLiteral("&Force curves"));

    const CopyDataMenu copyMenu = MakeCopyDataMenu(
        this, QStringLiteral("&Select columns"), [this] { SelectColumnsExecute(); },
        [this](int tag) { CopyDataExecute(tag); });
    pmnCopyData = copyMenu.menu;
    SelectColumns = copyMenu.selectColumns;
    CopyDataAll = copyMenu.all;
    CopyDataData = copyMenu.data;
    CopyDataRow = copyMenu.row;

    BuildGeneralPage();
    BuildWorkoutPage();
    BuildSplitsPage();
    BuildGridPages();
    // Headers, lists and connections come after every page is built, because they reach into those
    // controls.
    FillGridHeaders();
    FillRememberedLists();
    ConnectEditing();
    ConnectWorkout();
    ConnectSplits();
    ConnectResults();
    // The window opens on the Workout page.
    pclTraining->setCurrentWidget(tshWorkout);
    resize(640, 520);
}

TfrmTraining::~TfrmTraining() = default;

const TextGrid& TrainingGrid::grid() const { return model->grid(); }

std::array<QGroupBox*, 9> TfrmTraining::MarkedGroups() const {
    return {gbxTraining, gbxRecording, gbxNote, gbxChart, gbxOFile, gbxUser, gbxTotals, gbxAverages, gbxIntervals};
}

CopyDataMenu MakeCopyDataMenu(QWidget* owner, const QString& selectCaption, std::function<void()> selectColumns,
                              std::function<void(int tag)> copy) {
    CopyDataMenu made;
    made.menu = new QMenu(owner);
    made.selectColumns = made.menu->addAction(selectCaption);
    // Moved into the connection, which keeps the only copy.
    QObject::connect(made.selectColumns, &QAction::triggered, owner, std::move(selectColumns));
    made.menu->addSeparator();
    made.all = made.menu->addAction(QStringLiteral("Copy &All"));
    made.data = made.menu->addAction(QStringLiteral("Copy &Data"));
    made.row = made.menu->addAction(QStringLiteral("Copy &Row"));
    // Tags 1, 2 and 3 go to All, Data and Row. Each lambda holds its own copy of copy and reads
    // the action's tag when it fires.
    int tag = 1;
    for (QAction* action : {made.all, made.data, made.row}) {
        SetTag(action, tag++);
        QObject::connect(action, &QAction::triggered, owner, [copy, action] { copy(Tag(action)); });
    }
    return made;
}

TrainingGrid MakeTrainingGrid(QWidget* parent, QMenu* copyMenu) {
    TrainingGrid table;
    table.view = new QTableView(parent);
    // The model is parented to the view and goes with it.
    table.model = new StringGridModel(table.view);
    SetupStringGridView(*table.view, *table.model);
    table.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A right-click shows the view's actions. Every grid shares the same QAction objects, so the
    // copy handler decides which grid is meant.
    table.view->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The same actions are added to each grid's view.
    for (QAction* action : copyMenu->actions()) table.view->addAction(action);
    return table;
}

void TfrmTraining::BuildGeneralPage() {
    QWidget* content = ScrolledPage(tshGeneral);
    auto* page = new QGridLayout(content);
    gbxTraining = new QGroupBox(QStringLiteral("Training"), content);
    AddFileFacts(gbxTraining, lblTFile, lblTDateTime, lblTSize, lblTType);

    gbxRecording = new QGroupBox(QStringLiteral("&Recording"), content);
    auto* recording = new QGridLayout(gbxRecording);
    edtTitle = new QLineEdit(gbxRecording);
    edtTitle->setMaxLength(kMaxText);
    cmbName = RememberedCombo(gbxRecording);
    cmbDescription = RememberedCombo(gbxRecording);
    dtpDate = new QDateEdit(gbxRecording);
    dtpDate->setCalendarPopup(true);
    dtpTime = new QTimeEdit(gbxRecording);
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    cmbType = RememberedCombo(gbxRecording);
    cmbEvent = RememberedCombo(gbxRecording);
    pnlRecInterface = new QLabel(gbxRecording);
    pnlRecInterface->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pnlRecInterface->setFrameShape(QFrame::StyledPanel);
    AddRow(recording, QStringLiteral("Title:"), edtTitle);
    AddRow(recording, QStringLiteral("Name:"), cmbName);
    AddRow(recording, QStringLiteral("Description:"), cmbDescription);
    auto* when = new QHBoxLayout;
    when->addWidget(dtpDate);
    when->addWidget(dtpTime);
    // Date and time share one row through a horizontal layout.
    const int dateRow = recording->rowCount();
    recording->addWidget(new QLabel(QStringLiteral("Date:")), dateRow, 0);
    recording->addLayout(when, dateRow, 1);
    AddRow(recording, QStringLiteral("Type:"), cmbType);
    AddRow(recording, QStringLiteral("Event:"), cmbEvent);
    AddRow(recording, QStringLiteral("Device:"), pnlRecInterface);

    gbxNote = new QGroupBox(QStringLiteral("&Note"), content);
    auto* note = new QVBoxLayout(gbxNote);
    memNote = new QPlainTextEdit(gbxNote);
    note->addWidget(memNote);

    gbxChart = new QGroupBox(QStringLiteral("Chart"), content);
    auto* chart = new QHBoxLayout(gbxChart);
    imgLine = new QLabel(gbxChart);
    imgLine->setFixedSize(120, 24);
    imgLine->setFrameShape(QFrame::Panel);
    imgLine->setFrameShadow(QFrame::Sunken);
    btnOptions = new QPushButton(QStringLiteral("&Options..."), gbxChart);
    connect(btnOptions, &QPushButton::clicked, this, [this] { btnOptionsClick(); });
    chart->addWidget(imgLine);
    chart->addStretch();
    chart->addWidget(btnOptions);

    page->addWidget(gbxTraining, 0, 0);
    page->addWidget(gbxChart, 1, 0);
    // Recording spans two rows beside Training and Chart. Note spans both columns, and its row
    // takes the spare height.
    page->addWidget(gbxRecording, 0, 1, 2, 1);
    page->addWidget(gbxNote, 2, 0, 1, 2);
    page->setRowStretch(2, 1);
}

void TfrmTraining::BuildWorkoutControls(QGridLayout* grid) {
    // The tags here are the numbers the workout field lookups switch on: combos 1 to 7, and edits
    // 3 to 8 for limit, work, rest, start, step and rest value.
    edtWeight = TaggedEdit(gbxUser, 2);
    cmbGender = ListCombo(gbxUser, GenderNames, 1, 1);
    cmbBoat = ListCombo(gbxUser, BoatTypeNames, 1, 2);
    cmbErgometer = ListCombo(gbxUser, MachineModelNames, 1, 4);
    cmbSprocket = ListCombo(gbxUser, SprocketNames, 1, 3);
    cmbSessionLimit = ListCombo(gbxUser, SessionLimitNames, 0, 5);
    edtLimitValue = TaggedEdit(gbxUser, 3);
    cmbIntervalBy = ListCombo(gbxUser, IntervalByNames, 0, 6);
    edtWorkPeriod = TaggedEdit(gbxUser, 4);
    edtRestPeriod = TaggedEdit(gbxUser, 5);
    edtStartValue = TaggedEdit(gbxUser, 6);
    edtStepValue = TaggedEdit(gbxUser, 7);
    edtRestValue = TaggedEdit(gbxUser, 8);
    cmbDisplay = ListCombo(gbxUser, DisplayModeNames, 0, 7);
    AddRow(grid, QStringLiteral("Weight (kg):"), edtWeight);
    AddRow(grid, QStringLiteral("Gender:"), cmbGender);
    AddRow(grid, QStringLiteral("Boat:"), cmbBoat);
    AddRow(grid, QStringLiteral("Ergometer:"), cmbErgometer);
    AddRow(grid, QStringLiteral("Sprocket:"), cmbSprocket);
    AddRow(grid, QStringLiteral("Session limit:"), cmbSessionLimit);
    AddRow(grid, QStringLiteral("Limit value:"), edtLimitValue);
    AddRow(grid, QStringLiteral("Intervals by:"), cmbIntervalBy);
    // The caption label AddRow just made is taken from column 0 of the last row and kept.
    lblIntervalBy = qobject_cast<QLabel*>(grid->itemAtPosition(grid->rowCount() - 1, 0)->widget());
    AddRow(grid, QStringLiteral("Work period:"), edtWorkPeriod);
    lblWorkPeriod = qobject_cast<QLabel*>(grid->itemAtPosition(grid->rowCount() - 1, 0)->widget());
    AddRow(grid, QStringLiteral("Rest period:"), edtRestPeriod);
    lblRestPeriod = qobject_cast<QLabel*>(grid->itemAtPosition(grid->rowCount() - 1, 0)->widget());
    // Start, step, rest value and display are kept filled but never shown.
    for (QWidget* hidden : std::initializer_list<QWidget*>{edtStartValue, edtStepValue, edtRestValue, cmbDisplay}) {
        // These were never added to the grid. They stay children of gbxUser, so their values are
        // kept while hidden.
        hidden->setParent(gbxUser);
        hidden->hide();
    }
}

void TfrmTraining::BuildWorkoutPage() {
    QWidget* content = ScrolledPage(tshWorkout);
    auto* page = new QGridLayout(content);
    gbxOFile = new QGroupBox(QStringLiteral("Original file"), content);
    AddFileFacts(gbxOFile, lblOFile, lblODateTime, lblOSize, lblOType);

    gbxUser = new QGroupBox(QStringLiteral("&User"), content);
    auto* user = new QGridLayout(gbxUser);
    BuildWorkoutControls(user);
    btnReset = new QPushButton(QStringLiteral("&Reset"), gbxUser);
    // Reset goes in a new last row, aligned right in the value column.
    user->addWidget(btnReset, user->rowCount(), 1, Qt::AlignRight);

    gbxTotals = new QGroupBox(QStringLiteral("Totals"), content);
    AddValueRows(gbxTotals, {{QStringLiteral("Distance:"), &lblDistance},
                             {QStringLiteral("Time:"), &lblTime},
                             {QStringLiteral("Energy:"), &lblEnergy},
                             {QStringLiteral("Strokes:"), &lblStrokes}});
    gbxAverages = new QGroupBox(QStringLiteral("Averages"), content);
    AddValueRows(gbxAverages, {{QStringLiteral("Power:"), &lblPower},
                               {QStringLiteral("500m:"), &lbl500m},
                               {QStringLiteral("Stroke rate:"), &lblStrokerate},
                               {QStringLiteral("D:R ratio:"), &lblDRRatio}});

    gbxIntervals = new QGroupBox(QStringLiteral("Intervals"), content);
    auto* intervals = new QVBoxLayout(gbxIntervals);
    sgdIntervals = MakeTrainingGrid(gbxIntervals, pmnCopyData);
    intervals->addWidget(sgdIntervals.view);

    page->addWidget(gbxOFile, 0, 0);
    // The user group spans rows 1 and 2 on the left, beside the totals and averages.
    page->addWidget(gbxUser, 1, 0, 2, 1);
    page->addWidget(gbxTotals, 0, 1);
    page->addWidget(gbxAverages, 1, 1);
    page->addWidget(gbxIntervals, 3, 0, 1, 2);
    // The intervals take the rest of the page (a few rows at least, see resizeEvent); the
    // fields keep their own height.
    page->setRowStretch(2, 0);
    page->setRowStretch(3, 1);
}

void TfrmTraining::BuildSplitsPage() {
    auto* page = new QVBoxLayout(tshSplits);
    auto* bar = new QHBoxLayout;
    rbtStrokes = new QRadioButton(QStringLiteral("&Strokes"), tshSplits);
    rbtDistance = new QRadioButton(QStringLiteral("&Distance"), tshSplits);
    rbtTime = new QRadioButton(QStringLiteral("&Time"), tshSplits);
    cmbSplits = new QComboBox(tshSplits);
    edtFactor = new QLineEdit(tshSplits);
    // Limited to 80 pixels wide.
    edtFactor->setMaximumWidth(80);
    lblFactor = new QLabel(tshSplits);
    for (QWidget* widget : std::initializer_list<QWidget*>{rbtStrokes, rbtDistance, rbtTime, cmbSplits, edtFactor, lblFactor})
        bar->addWidget(widget);
    bar->addStretch();
    page->addLayout(bar);
    pnlSplits = new QLabel(QStringLiteral("No splits for this setting"), tshSplits);
    pnlSplits->setAlignment(Qt::AlignCenter);
    page->addWidget(pnlSplits);
    sgdSplits = MakeTrainingGrid(tshSplits, pmnCopyData);
    // The grid takes all spare height, and the caption label above it keeps its own.
    page->addWidget(sgdSplits.view, 1);
}

void TfrmTraining::BuildGridPages() {
    auto* strokes = new QVBoxLayout(tshStrokeData);
    sgdStrokeData = MakeTrainingGrid(tshStrokeData, pmnCopyData);
    strokes->addWidget(sgdStrokeData.view);
    auto* curves = new QVBoxLayout(tshForceCurves);
    sgdForceCurves = MakeTrainingGrid(tshForceCurves, pmnCopyData);
    curves->addWidget(sgdForceCurves.view);
}

void TfrmTraining::FillRememberedLists() {
    IniFile ini;
    const std::string name = GetIniFileName(0);
    // With no file name or a failed load, the lists stay empty.
    if (name.empty() || !ini.load(name)) return;
    const std::pair<const char*, QComboBox*> lists[] = {
        {"Name", cmbName}, {"Description", cmbDescription}, {"Type", cmbType}, {"Event", cmbEvent}};
    for (const auto& [section, combo] : lists) {
        QStringList items;
        for (const std::string& line : ini.readSectionValues(section)) {
            const std::size_t equals = line.find('=');
            // Takes the text after the first '='. For example, "3=Morning row" gives "Morning
            // row". A line without '=' gives the whole line, because npos + 1 wraps to 0.
            items << QString::fromStdString(line.substr(equals + 1));
        }
        // Sorted without regard to case.
        items.sort(Qt::CaseInsensitive);
        combo->addItems(items);
        // No item is chosen, so the edit starts empty.
        combo->setCurrentIndex(-1);
    }
}

}  // namespace pelm
