/*
 * Builds the Options dialog as nine tabbed pages and connects each control to logic_, the
 * OptionsLogic that holds the working copy of the settings. A handler passes the new value to
 * logic_, some pass the returned warning to Taken, and then UpdateControls redraws the controls
 * from the logic. The updating_ flag makes handlers ignore the signals raised while controls are
 * being filled. AxesDelegate sends edits of the three axes grids to AxesEdited. The font, colour
 * and folder choosers are plain function members set in the constructor, so they can be replaced.
 */
#include "app/untOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "core/untSave.h"

namespace pelm {

namespace {

// Listed in legend index order: an item's row in either legend list is the index passed to
// SetTrainingsLegend or SetCalendarLegend.
const char* const kLegendItemNames[kLegendItems] = {"Date", "Time",  "Title", "Name",
                                                    "Description", "Event", "Type", "Note"};

// Short conversion used throughout for std::string texts from the logic and core code.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Editing an axes cell: the scaling column picks from Auto, Double and Manual (Range is
// shown but cannot be chosen); the other columns are typed.
class AxesDelegate : public QStyledItemDelegate {
public:
    // grid_ names the catalogue whose grid this delegate edits; grid row 0 holds the headers, so
    // entry numbers are the row minus one.
    AxesDelegate(TfrmOptions* dialog, AxesGrid grid, QObject* parent)
        : QStyledItemDelegate(parent), dialog_(dialog), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only column 1 (Scaling) gets a combo box; the other columns use the default text editor.
        // The combo lists the modes from AxisModeAuto to AxisModeManual, so Range never appears as
        // a choice.
        if (index.column() != 1) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        for (int mode = AxisModeAuto; mode <= AxisModeManual; ++mode) box->addItem(Q(std::string(AxisModeName(mode))));
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int mode = dialog_->Logic().AxisMode(grid_, index.row() - 1);
            // A mode past Manual, such as Range, selects nothing (index -1), and setModelData then
            // leaves the mode unchanged.
            box->setCurrentIndex(mode <= AxisModeManual ? mode : -1);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        QString text;
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            if (box->currentIndex() < 0) return;  // nothing chosen: the mode stays
            // The combo index is passed as the mode number, the same mapping setEditorData uses
            // when it sets the index from the mode.
            text = QString::number(box->currentIndex());
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            text = edit->text();
        }
        // The model is not written here; the text goes to the dialog, which applies it to the
        // logic for entry row - 1.
        dialog_->AxesEdited(grid_, index.row() - 1, index.column(), text);
    }

private:
    TfrmOptions* dialog_;
    AxesGrid grid_;
};

// A tooltip is set only when a hint is given; the box is added to the layout and belongs to the
// layout's widget from then on.
QCheckBox* AddCheck(QVBoxLayout* layout, const QString& name, const QString& caption, const QString& hint = {}) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    if (!hint.isEmpty()) box->setToolTip(hint);
    layout->addWidget(box);
    return box;
}

// Button ids are the item positions 0, 1, 2 and so on; the idToggled handlers pass these ids to
// the logic as the chosen value. The button group is returned through group and is owned by the
// group box.
QGroupBox* RadioGroup(const QString& name, const QString& caption, const QStringList& items, QButtonGroup*& group) {
    auto* box = new QGroupBox(caption);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return box;
}

QScrollBar* NewScrollBar(const QString& name, int low, int high, int pageStep) {
    auto* bar = new QScrollBar(Qt::Horizontal);
    bar->setObjectName(name);
    bar->setRange(low, high);
    bar->setPageStep(pageStep);
    return bar;
}

// The buddy makes the label's & mnemonic move focus to that control.
QLabel* Caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Page order sets the tab order: Appearance, Trainings, Axes, Calendar, Auto save, Other, File
// types, Parameters, Connect.
TfrmOptions::TfrmOptions(QWidget* parent) : TFormDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setFixedWidth(420);
    setMinimumHeight(360);
    pgcOptions = new TPageControl(ClientArea);
    pgcOptions->setObjectName(QStringLiteral("pgcOptions"));
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pgcOptions);
    pgcOptions->addTab(BuildAppearancePage(), QStringLiteral("&Appearance"));
    pgcOptions->addTab(BuildLegendPage(clbTrainingsLegend, QStringLiteral("&Items shown in the training lists"), false),
                       QStringLiteral("T&rainings"));
    pgcOptions->addTab(BuildAxesPage(), QStringLiteral("A&xes"));
    pgcOptions->addTab(BuildLegendPage(clbCalendarLegend, QStringLiteral("&Items shown in the calendar"), true),
                       QStringLiteral("Ca&lendar"));
    pgcOptions->addTab(BuildAutoSavePage(), QStringLiteral("A&uto save"));
    pgcOptions->addTab(BuildOtherPage(), QStringLiteral("Ot&her"));
    pgcOptions->addTab(BuildFileTypesPage(), QStringLiteral("&File types"));
    pgcOptions->addTab(BuildParametersPage(), QStringLiteral("&Parameters"));
    pgcOptions->addTab(BuildConnectPage(), QStringLiteral("Co&nnect"));
    // The font is changed only when the dialog is accepted, and the return value tells the caller
    // whether it was.
    ChooseFont = [this](QFont& font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this);
        if (ok) font = chosen;
        return ok;
    };
    ChooseColor = [this](QColor& color) {
        // Custom colour slot 0 is set to the dialog background colour each time the colour chooser
        // opens.
        QColorDialog::setCustomColor(0, ColorToQColor(clBtnFace));
        const QColor chosen = QColorDialog::getColor(color, this);
        if (chosen.isValid()) color = chosen;
        return chosen.isValid();
    };
    ChooseFolder = [this](QString& folder) {
        // An empty result means the chooser was cancelled; the folder is then left unchanged and
        // false is returned.
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), folder);
        if (!chosen.isEmpty()) folder = chosen;
        return !chosen.isEmpty();
    };
    ConnectAppearance();
    // Called last because it uses btnRegisterNow; starting with an empty registrar leaves Register
    // now disabled until one is set.
    SetRegistrar({});
}

QWidget* TfrmOptions::BuildAppearancePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshAppearance"));
    auto* layout = new QVBoxLayout(page);
    cbxDefault = AddCheck(layout, QStringLiteral("cbxDefault"), QStringLiteral("&Default"),
                          QStringLiteral("Set font and colors to Windows defaults"));
    auto* row = new QHBoxLayout;
    // Builds one button into the shared row and returns it, so the four appearance buttons sit
    // side by side.
    auto addButton = [row](const QString& name, const QString& caption, const QString& hint) {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        button->setToolTip(hint);
        row->addWidget(button);
        return button;
    };
    btbFont = addButton(QStringLiteral("btbFont"), QStringLiteral("La&bel..."),
                        QStringLiteral("Changes overall application font"));
    btbText = addButton(QStringLiteral("btbText"), QStringLiteral("&Text..."),
                        QStringLiteral("Changes overall application font"));
    btbDialog = addButton(QStringLiteral("btbDialog"), QStringLiteral("D&ialog..."),
                          QStringLiteral("Changes dialog background color"));
    btbWindow = addButton(QStringLiteral("btbWindow"), QStringLiteral("&Window..."),
                          QStringLiteral("Changes background color for grids, editboxes and lists"));
    layout->addLayout(row);
    pnlPreview = new QFrame;
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setFrameShape(QFrame::Box);
    auto* preview = new QVBoxLayout(pnlPreview);
    preview->addWidget(new QLabel(QStringLiteral(" Preview")));
    lblPreview = new QLabel(QStringLiteral("Label on dialog"));
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    memPreview = new QPlainTextEdit;
    memPreview->setObjectName(QStringLiteral("memPreview"));
    btnPreview = new QPushButton(QStringLiteral("OK"));
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    preview->addWidget(lblPreview);
    preview->addWidget(memPreview);
    preview->addWidget(btnPreview, 0, Qt::AlignRight);
    layout->addWidget(pnlPreview, 1, Qt::AlignHCenter);
    // Both preview widgets send their events to this dialog's eventFilter.
    lblPreview->installEventFilter(this);
    pnlPreview->installEventFilter(this);
    return page;
}

// The list is returned through the reference, so one builder fills either clbTrainingsLegend or
// clbCalendarLegend; only the calendar page also gets the weeks bar and the base path.
QWidget* TfrmOptions::BuildLegendPage(QListWidget*& list, const QString& caption, bool calendar) {
    auto* page = new QWidget;
    page->setObjectName(calendar ? QStringLiteral("tshCalendar") : QStringLiteral("tshTrainings"));
    auto* layout = new QVBoxLayout(page);
    list = new QListWidget;
    list->setObjectName(calendar ? QStringLiteral("clbCalendarLegend") : QStringLiteral("clbTrainingsLegend"));
    // Two columns: the items flow down and wrap into the second.
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    // Five rows tall plus 8 pixels, so with top-to-bottom wrapping the eight items fill a first
    // column of 5 and a second of 3.
    list->setFixedHeight(list->fontMetrics().height() * 5 + 8);
    for (const char* name : kLegendItemNames) list->addItem(QString::fromLatin1(name));
    // Items are enabled and checkable but not selectable: a click only toggles the check.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    layout->addWidget(Caption(caption, list));
    layout->addWidget(list);
    QListWidget* const target = list;
    connect(list, &QListWidget::itemChanged, this, [this, target, calendar](QListWidgetItem* item) {
        // Checks set while the controls are being filled must not be written back to the logic.
        if (updating_) return;
        const bool on = item->checkState() == Qt::Checked;
        if (calendar) {
            logic_.SetCalendarLegend(target->row(item), on);
        } else {
            logic_.SetTrainingsLegend(target->row(item), on);
        }
        UpdateControls();
    });
    if (!calendar) {
        layout->addStretch(1);
        return page;
    }
    // One step is one week; the range comes from kCalendarWeeksMin to kCalendarWeeksMax.
    sbrCalendarWeeks = NewScrollBar(QStringLiteral("sbrCalendarWeeks"), kCalendarWeeksMin, kCalendarWeeksMax, 1);
    lblCalendarWeeks = new QLabel;
    lblCalendarWeeks->setObjectName(QStringLiteral("lblCalendarWeeks"));
    layout->addWidget(Caption(QStringLiteral("&Weeks to show"), sbrCalendarWeeks));
    auto* weeks = new QHBoxLayout;
    weeks->addWidget(sbrCalendarWeeks, 1);
    weeks->addWidget(lblCalendarWeeks);
    layout->addLayout(weeks);
    btbCalendarPath = new QPushButton(QStringLiteral("Base pa&th"));
    btbCalendarPath->setObjectName(QStringLiteral("btbCalendarPath"));
    lblCalendarPath = new TPathLabel;
    lblCalendarPath->setObjectName(QStringLiteral("lblCalendarPath"));
    layout->addWidget(btbCalendarPath, 0, Qt::AlignLeft);
    layout->addWidget(lblCalendarPath);
    layout->addStretch(1);
    connect(sbrCalendarWeeks, &QScrollBar::valueChanged, this, [this](int value) {
        if (updating_) return;
        // Any warning from the logic is shown, and UpdateControls then redraws the bar and its
        // label from the logic's values.
        Taken(logic_.SetCalendarWeeks(value));
        UpdateControls();
    });
    connect(btbCalendarPath, &QPushButton::clicked, this, [this] {
        // The chooser starts at the current base path; a cancelled choice leaves the path as it
        // was, and the controls are redrawn either way.
        QString folder = Q(logic_.Values().CalendarPath);
        if (ChooseFolder(folder)) logic_.SetCalendarPath(folder.toStdString());
        UpdateControls();
    });
    return page;
}

QWidget* TfrmOptions::BuildAxesPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshAxes"));
    auto* layout = new QVBoxLayout(page);
    pgcAxes = new QTabWidget;
    pgcAxes->setObjectName(QStringLiteral("pgcAxes"));
    auto* axesCaption = new QLabel(QStringLiteral("Define the way chart axes are scaled for each data type"));
    axesCaption->setObjectName(QStringLiteral("lblAxes"));
    axesCaption->setWordWrap(true);  // two lines rather than cut in a larger font
    layout->addWidget(axesCaption);
    layout->addWidget(pgcAxes, 1);
    const QString names[3] = {QStringLiteral("sgdAxesSummary"), QStringLiteral("sgdAxesIntervals"),
                              QStringLiteral("sgdAxesStrokedata")};
    const QString captions[3] = {QStringLiteral("&Summary"), QStringLiteral("&Intervals"),
                                 QStringLiteral("Stro&ke data")};
    // Each grid has one row per parameter plus header row 0, and five columns: name, scaling,
    // minimum, maximum and step.
    const int rows[3] = {TrainingParameterCount + 1, IntervalParameterCount + 1, StrokeParameterCount + 1};
    for (int g = 0; g < 3; ++g) {
        auto* grid = new QTableWidget(rows[g], 5);
        grid->setObjectName(names[g]);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        const int widths[5] = {100, 70, 55, 55, 55};
        for (int c = 0; c < 5; ++c) grid->setColumnWidth(c, widths[c]);
        const char* headers[5] = {"", "Scaling", "Minimum", "Maximum", "Step"};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(QString::fromLatin1(headers[c]));
            // Header cells are only enabled, so they can be neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            grid->setItem(0, c, item);
        }
        // The grid index g is cast to AxesGrid, so the order summary, intervals, stroke data must
        // match that type; the delegate is parented to the grid and goes with it.
        grid->setItemDelegate(new AxesDelegate(this, static_cast<AxesGrid>(g), grid));
        // AnyKeyPressed lets typing in a cell start editing at once.
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        sgdAxes[static_cast<std::size_t>(g)] = grid;
        pgcAxes->addTab(grid, captions[g]);
    }
    return page;
}

QWidget* TfrmOptions::BuildAutoSavePage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshAutoSave"));
    auto* layout = new QVBoxLayout(page);
    cbxAutoSave = AddCheck(layout, QStringLiteral("cbxAutoSave"), QStringLiteral("Auto &save training sessions"));
    edtAutoSave = new QLineEdit;
    edtAutoSave->setObjectName(QStringLiteral("edtAutoSave"));
    lblAutoSave = Caption(QStringLiteral("Automaticall&y save training sessions to the following path and name"),
                          edtAutoSave);
    lblAutoSave->setWordWrap(true);
    lblAutoSave2 = new QLabel(QStringLiteral("The following codes can be used for automatic saving: {date}, {time}, "
                                             "{title}, {name}, {description}, {event} and {type}"));
    lblAutoSave2->setObjectName(QStringLiteral("lblAutoSave2"));
    lblAutoSave2->setWordWrap(true);
    layout->addWidget(lblAutoSave);
    layout->addWidget(edtAutoSave);
    layout->addWidget(lblAutoSave2);
    cbxAutoIncrement = AddCheck(layout, QStringLiteral("cbxAutoIncrement"), QStringLiteral("&Increment names"));
    // The power-off goes through the session manager on Linux; there is no Windows version to name.
    rgpAutoClose = RadioGroup(QStringLiteral("rgpAutoClose"), QStringLiteral("Autoclose after ro&wing"),
                              {QStringLiteral("Do not"), QStringLiteral("Close %1").arg(Q(GetProductName())),
                               QStringLiteral("Shutdown computer")},
                              autoCloseGroup);
    layout->addWidget(rgpAutoClose);
    layout->addStretch(1);
    connect(cbxAutoSave, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_) return;
        logic_.SetAutoSave(on);
        UpdateControls();
    });
    // No updating_ guard is needed: editingFinished comes from the user pressing Return or leaving
    // the field, not from text being set in code.
    connect(edtAutoSave, &QLineEdit::editingFinished, this, [this] {
        logic_.SetAutoPath(edtAutoSave->text().toStdString());
        UpdateControls();
    });
    connect(cbxAutoIncrement, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_) return;
        logic_.SetAutoIncrement(on);
        UpdateControls();
    });
    // On the check, not the click: a key, a click or an accessibility tool may choose.
    connect(autoCloseGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (updating_ || !checked) return;
        Taken(logic_.SetAutoClose(id));
        UpdateControls();
    });
    return page;
}

QWidget* TfrmOptions::BuildOtherPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshOther"));
    auto* layout = new QVBoxLayout(page);
    // Page step 10: a click beside the thumb moves the speed by ten.
    sbrPlaySpeed = NewScrollBar(QStringLiteral("sbrPlaySpeed"), kPlaySpeedMin, kPlaySpeedMax, 10);
    lblPlaySpeed = new QLabel;
    lblPlaySpeed->setObjectName(QStringLiteral("lblPlaySpeed"));
    layout->addWidget(Caption(QStringLiteral("Pla&y speed"), sbrPlaySpeed));
    auto* speed = new QHBoxLayout;
    speed->addWidget(sbrPlaySpeed, 1);
    speed->addWidget(lblPlaySpeed);
    layout->addLayout(speed);
    connect(sbrPlaySpeed, &QScrollBar::valueChanged, this, [this](int value) {
        if (updating_) return;
        Taken(logic_.SetPlaySpeed(value));
        UpdateControls();
    });
    // Makes one check box per bool member of TProgramSettings; the member pointer lets a single
    // handler shape set any of them through SetFlag.
    const auto flag = [this, layout](const QString& name, const QString& caption, bool TProgramSettings::*field,
                                     const QString& hint = {}) {
        QCheckBox* box = AddCheck(layout, name, caption, hint);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (updating_) return;
            logic_.SetFlag(field, on);
            UpdateControls();
        });
        return box;
    };
    cbxMultipleCopies = flag(QStringLiteral("cbxMultipleCopies"), QStringLiteral("Allow &multiple copies"),
                             &TProgramSettings::MultipleCopies);
    cbxConfirmExit = flag(QStringLiteral("cbxConfirmExit"), QStringLiteral("Co&nfirm programme exit"),
                          &TProgramSettings::ConfirmExit);
    cbxKORAShortcuts = flag(QStringLiteral("cbxKORAShortcuts"), QStringLiteral("&Use KORA/DOS shortcuts"),
                            &TProgramSettings::KORAShortcuts,
                            QStringLiteral("Use the same F-key shortcuts as in the KORA/DOS software"));
    cbxAudibleCatch = flag(QStringLiteral("cbxAudibleCatch"), QStringLiteral("Au&dible catch and finish"),
                           &TProgramSettings::AudibleCatch);
    cbxInverseColor = flag(QStringLiteral("cbxInverseColor"), QStringLiteral("&Inverse colour"),
                           &TProgramSettings::InverseColor, QStringLiteral("Use inverse colour for z-axes in charts"));
    cbxUniqueColor = flag(QStringLiteral("cbxUniqueColor"), QStringLiteral("Uni&que colour"),
                          &TProgramSettings::UniqueColor);
    rgpWindowSize = RadioGroup(QStringLiteral("rgpWindowSize"), QStringLiteral("&Window size"),
                               {QStringLiteral("Default"), QStringLiteral("By file"), QStringLiteral("Maximized"),
                                QStringLiteral("Full")},
                               windowSizeGroup);
    layout->addWidget(rgpWindowSize);
    layout->addStretch(1);
    // The ids 0 to 3 stand for Default, By file, Maximized and Full, in the order the buttons were
    // added.
    connect(windowSizeGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (updating_ || !checked) return;
        Taken(logic_.SetWindowSize(id));
        UpdateControls();
    });
    return page;
}

QWidget* TfrmOptions::BuildFileTypesPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshFiletypes"));
    auto* layout = new QVBoxLayout(page);
    clbFiletypes = new QListWidget;
    clbFiletypes->setObjectName(QStringLiteral("clbFiletypes"));
    // The open filter is split on '|' with empty parts dropped, and each part becomes one
    // checkable item whose row is the index passed to SetRegister.
    const QStringList descriptions =
        Q(BuildOpenFilter(OpenKindsOptions, false, false, false).filter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& description : descriptions) {
        auto* item = new QListWidgetItem(description, clbFiletypes);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    QLabel* typesCaption = Caption(QStringLiteral("&Register the following file types at program startup"), clbFiletypes);
    typesCaption->setWordWrap(true);  // two lines rather than cut in a larger font
    layout->addWidget(typesCaption);
    layout->addWidget(clbFiletypes, 1);
    btnRegisterNow = new QPushButton(QStringLiteral("Register &now"));
    btnRegisterNow->setObjectName(QStringLiteral("btnRegisterNow"));
    layout->addWidget(btnRegisterNow, 0, Qt::AlignRight);
    connect(clbFiletypes, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (updating_) return;
        logic_.SetRegister(clbFiletypes->row(item), item->checkState() == Qt::Checked);
    });
    // At once, whatever becomes of the dialog.
    connect(btnRegisterNow, &QPushButton::clicked, this, [this] {
        // Without a registrar the click does nothing; SetRegistrar also disables the button then.
        if (registrar_) registrar_(logic_.Values().Register);
    });
    return page;
}

QWidget* TfrmOptions::BuildParametersPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshParameters"));
    auto* layout = new QVBoxLayout(page);
    memParameters = new QPlainTextEdit;
    memParameters->setObjectName(QStringLiteral("memParameters"));
    // Read-only: its text comes only from SetCommandLineHelp.
    memParameters->setReadOnly(true);
    // Wrapped at the page's edge: its longest lines are wider than the dialog in any font.
    memParameters->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memParameters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memParameters);
    return page;
}

QWidget* TfrmOptions::BuildConnectPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tshConnect"));
    auto* layout = new QVBoxLayout(page);
    cbxAutoConnect = AddCheck(
        layout, QStringLiteral("cbxAutoConnect"), QStringLiteral("Auto connect to inter&face"),
        QStringLiteral("Automatically connect to an interface, if present, bypassing the Connect dialogue"));
    // The connect type ids 0 to 3 follow the button order: Direct, Delayed, Warming up,
    // Synchronised.
    rgpConnectType = RadioGroup(QStringLiteral("rgpConnectType"), QStringLiteral("Connect t&ype"),
                                {QStringLiteral("Direct"), QStringLiteral("Delayed (5 seconds)"),
                                 QStringLiteral("Warming up"), QStringLiteral("Synchronised")},
                                connectTypeGroup);
    layout->addWidget(rgpConnectType);
    edtSyncPath = new QLineEdit;
    edtSyncPath->setObjectName(QStringLiteral("edtSyncPath"));
    layout->addWidget(Caption(QStringLiteral("Synch&ronise path"), edtSyncPath));
    layout->addWidget(edtSyncPath);
    layout->addStretch(1);
    connect(cbxAutoConnect, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_) return;
        // Auto connect is one more bool field of TProgramSettings, set through the same SetFlag
        // path as the Other page's check boxes.
        logic_.SetFlag(&TProgramSettings::AutoConnect, on);
        UpdateControls();
    });
    connect(connectTypeGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (updating_ || !checked) return;
        Taken(logic_.SetConnectType(id));
        UpdateControls();
    });
    connect(edtSyncPath, &QLineEdit::editingFinished, this, [this] {
        // Like the auto save path, taken only when editing finishes, not on every keystroke.
        logic_.SetSyncPath(edtSyncPath->text().toStdString());
        UpdateControls();
    });
    return page;
}

void TfrmOptions::SetRegistrar(Registrar registrar) {
    registrar_ = std::move(registrar);
    // An empty function disables Register now and sets a tooltip explaining why; a non-empty one
    // enables it and clears the tooltip.
    btnRegisterNow->setEnabled(static_cast<bool>(registrar_));
    btnRegisterNow->setToolTip(registrar_ ? QString() : QStringLiteral("Registering file types is not available here"));
}

// Replaces the whole text of the Parameters page.
void TfrmOptions::SetCommandLineHelp(const QString& text) { memParameters->setPlainText(text); }

}  // namespace pelm
