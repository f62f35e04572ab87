// The Options dialog's controls following its working copy, the appearance choosers and
// the axes grids.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "app/untOptions.h"
#include "core/untHost.h"
#include "ui/font_scale.h"
#include "ui/gridmodel.h"
#include "ui/untColors.h"

namespace pelm {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Checks the button with the given id. When the group has no button with that id, every button is
// cleared instead.
void CheckButton(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while clearing and restored afterwards.
    group->setExclusive(false);  // none chosen
    for (QAbstractButton* button : group->buttons()) button->setChecked(false);
    group->setExclusive(true);
}

void ShowSet(QListWidget* list, std::uint8_t set) {
    // Bit i of set drives item i: with set 0b101 the first and third items are checked and the
    // second is not.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState((set >> i) & 1u ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

// Shows a non-empty warning from a logic setter. The result is true when the value was taken, that
// is, when the warning was empty.
bool TfrmOptions::Taken(const std::string& warning) {
    if (!warning.empty()) Host().showWarning(warning);
    return warning.empty();
}

void TfrmOptions::SetValues(const TProgramSettings& values) {
    // The logic normalises the values on the way in, so everything below reads v rather than the
    // argument.
    logic_.SetValues(values);
    const TProgramSettings& v = logic_.Values();
    const QFont font = ToQFont(v.Font);
    // The normalised font and colours are applied before any control is filled.
    UpdateAppearance(font, v.TextColor, v.DialogColor, v.WindowColor);
    // Like the other windows created on their own, the dialog keeps the stored colour.
    SetWidgetColor(this, GetDialogColor(), v.TextColor);
    // The checklists, the auto-save path field and the parameters memo take the window and text
    // colours of the settings being loaded.
    for (QWidget* list : std::initializer_list<QWidget*>{clbTrainingsLegend, clbCalendarLegend, clbFiletypes,
                                                          edtAutoSave, memParameters}) {
        SetFieldColors(list, v.WindowColor, v.TextColor);
    }
    for (QTableWidget* grid : sgdAxes) {
        SetFieldColors(grid, v.WindowColor, v.TextColor);
        // The point size is floored at 1 because pointSize() is -1 for a pixel-sized font. The row
        // height is the larger of twice the points and the line height plus 2: a 9 point font
        // gives 18 unless its metrics need more.
        const int points = std::max(font.pointSize(), 1);
        grid->verticalHeader()->setDefaultSectionSize(std::max(2 * points, grid->fontMetrics().height() + 2));
    }
    UpdateControls();
}

void TfrmOptions::ConnectAppearance() {
    connect(cbxDefault, &QCheckBox::toggled, this, [this](bool on) {
        // Skips toggles caused by UpdateControls setting the box, so only the user's click reaches
        // the logic.
        if (updating_) return;
        logic_.SetDefaultAppearance(on);
        // Refreshes every control, because switching the default on replaces the font and colours
        // shown in the preview.
        UpdateControls();
    });
    connect(btbFont, &QPushButton::clicked, this, [this] { PickFont(); });
    connect(btbText, &QPushButton::clicked, this,
            [this] { PickColor(&OptionsLogic::SetTextColor, logic_.Values().TextColor); });
    connect(btbDialog, &QPushButton::clicked, this,
            [this] { PickColor(&OptionsLogic::SetDialogColor, logic_.Values().DialogColor); });
    connect(btbWindow, &QPushButton::clicked, this,
            [this] { PickColor(&OptionsLogic::SetWindowColor, logic_.Values().WindowColor); });
}

void TfrmOptions::PickFont() {
    const TProgramSettings& v = logic_.Values();
    QFont font = ToQFont(v.Font);
    // The chooser opens only while the default appearance is off. The stored colour and character
    // set go back with the chosen font, and a refused size shows the range warning.
    if (!v.DefaultAppearance && ChooseFont(font)) Taken(logic_.SetFont(FromQFont(font, v.Font.color, v.Font.charSet)));
    // Runs even when nothing was picked, so the preview always shows the logic's current values.
    UpdateControls();
}

void TfrmOptions::PickColor(void (OptionsLogic::*set)(TColor), TColor current) {
    QColor color = ColorToQColor(current);
    // The member pointer picks which of the three colours the chosen one replaces.
    if (!logic_.Values().DefaultAppearance && ChooseColor(color)) (logic_.*set)(QColorToColor(color));
    UpdateControls();
}

bool TfrmOptions::eventFilter(QObject* watched, QEvent* event) {
    // A click released on the preview label acts like the font button, and one on the panel like
    // the dialog colour button. The event is consumed so nothing else handles it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblPreview) {
            PickFont();
            return true;
        }
        if (watched == pnlPreview) {
            PickColor(&OptionsLogic::SetDialogColor, logic_.Values().DialogColor);
            return true;
        }
    }
    return TFormDialog::eventFilter(watched, event);
}

void TfrmOptions::UpdateAppearanceControls() {
    const TProgramSettings& v = logic_.Values();
    cbxDefault->setChecked(v.DefaultAppearance);
    // The four choosers are disabled while the default appearance is on, matching setters that
    // ignore them then.
    for (QPushButton* button : {btbFont, btbText, btbDialog, btbWindow}) button->setEnabled(!v.DefaultAppearance);
    const QFont font = ToQFont(v.Font);
    pnlPreview->setFont(font);
    SetWidgetColor(pnlPreview, v.DialogColor);
    // The texts on the dialog colour follow the rule of the real windows: the text colour
    // picked with it where that reads, else the desktop's, else black or white; the button
    // keeps a dialog button's look.
    QPalette captions = pnlPreview->palette();
    // The helper gets the panel's background, the chosen text colour and the application's window
    // text colour for this widget.
    const QColor text = ReadableTextOn(captions.color(QPalette::Active, QPalette::Window), v.TextColor,
                                       QApplication::palette(pnlPreview).color(QPalette::Active, QPalette::WindowText));
    // Only the Active and Inactive groups get the readable colour; the Disabled group keeps its
    // own.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        captions.setColor(group, QPalette::WindowText, text);
    pnlPreview->setPalette(captions);
    // The label takes the same palette so its caption matches the panel's.
    lblPreview->setPalette(captions);
    SetFieldColors(memPreview, v.WindowColor, v.TextColor);
    SetBlackButtonText(btnPreview);
}

void TfrmOptions::UpdateControls() {
    // Normalise runs before anything is read, so the controls show the system font and colours
    // whenever the default appearance is on.
    logic_.Normalise();
    // updating_ stays set until the last control is filled, so handlers that check it, such as the
    // default-appearance toggle, ignore the programmatic changes below.
    updating_ = true;
    const TProgramSettings& v = logic_.Values();
    UpdateAppearanceControls();
    ShowSet(clbTrainingsLegend, v.TrainingsLegend);
    ShowSet(clbCalendarLegend, v.CalendarLegend);
    sbrCalendarWeeks->setValue(v.CalendarWeeks);
    lblCalendarWeeks->setText(QString::number(v.CalendarWeeks));
    lblCalendarPath->SetPath(Q(v.CalendarPath));
    cbxAutoSave->setChecked(v.AutoSave);
    // A path field with focus is left alone so a refresh does not overwrite text being typed.
    if (!edtAutoSave->hasFocus()) edtAutoSave->setText(Q(v.AutoPath));
    for (QWidget* control : std::initializer_list<QWidget*>{edtAutoSave, lblAutoSave, lblAutoSave2, cbxAutoIncrement,
                                                             rgpAutoClose}) {
        // These controls follow AutoSave, as the auto-close choice does in the logic.
        control->setEnabled(v.AutoSave);
    }
    cbxAutoIncrement->setChecked(v.AutoIncrement);
    // AutoClose is the button id; an id with no button leaves the group with nothing checked.
    CheckButton(autoCloseGroup, v.AutoClose);
    sbrPlaySpeed->setValue(v.PlaySpeed);
    lblPlaySpeed->setText(QStringLiteral("%1 Spm").arg(v.PlaySpeed));
    cbxMultipleCopies->setChecked(v.MultipleCopies);
    cbxConfirmExit->setChecked(v.ConfirmExit);
    cbxKORAShortcuts->setChecked(v.KORAShortcuts);
    cbxAudibleCatch->setChecked(v.AudibleCatch);
    cbxInverseColor->setChecked(v.InverseColor);
    cbxUniqueColor->setChecked(v.UniqueColor);
    CheckButton(windowSizeGroup, v.WindowSize);
    // Stops at the shorter of the list and the Register array.
    for (int i = 0; i < clbFiletypes->count() && i < kRegisterTypes; ++i) {
        clbFiletypes->item(i)->setCheckState(v.Register[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    }
    cbxAutoConnect->setChecked(v.AutoConnect);
    CheckButton(connectTypeGroup, v.ConnectType);
    if (!edtSyncPath->hasFocus()) edtSyncPath->setText(Q(v.SyncPath));
    updating_ = false;
}

// ---- Axes ------------------------------------------------------------------------------

void TfrmOptions::FillAxesRow(AxesGrid grid, int entry) {
    // The grid's enumerator indexes sgdAxes the same way it indexes the logic's axes_.
    QTableWidget* table = sgdAxes[static_cast<std::size_t>(grid)];
    // Row 0 is the header, so entry n sits in row n + 1.
    const int row = entry + 1;
    // The table grows to hold the row but never shrinks here.
    if (row >= table->rowCount()) table->setRowCount(row + 1);
    for (int column = 0; column < 5; ++column) {
        QTableWidgetItem* item = table->item(row, column);
        // Cells are created on the first fill and reused afterwards; the table takes ownership
        // through setItem.
        if (item == nullptr) {
            item = new QTableWidgetItem;
            table->setItem(row, column, item);
        }
        item->setText(Q(logic_.AxesCellText(grid, entry, column)));
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        // A cell the logic will not let change stays enabled but is neither selectable nor
        // editable.
        if (logic_.AxesCellEditable(grid, entry, column)) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        item->setFlags(flags);
    }
}

void TfrmOptions::FillAxes(AxesGrid grid) {
    for (int entry = 0; entry < logic_.AxesRowCount(grid); ++entry) FillAxesRow(grid, entry);
}

void TfrmOptions::AxesEdited(AxesGrid grid, int entry, int column, const QString& text) {
    if (column == 1) {
        // The mode column carries the mode as a number; toInt gives 0 for text that is not one.
        Taken(logic_.SetAxisMode(grid, entry, text.toInt()));
    } else {
        Taken(logic_.SetAxesCell(grid, entry, column, text.toStdString()));
    }
    // The row is refilled whether the edit was taken or not. A refused value is replaced by the
    // stored one, and a mode change updates the "-" cells and their flags.
    FillAxesRow(grid, entry);
}

void TfrmOptions::showEvent(QShowEvent* event) {
    TFormDialog::showEvent(event);
    // A show from the window system, such as a restore from minimised, skips the setup, so edits
    // made since the dialog opened are not reloaded.
    if (event->spontaneous()) return;
    memPreview->setPlainText(
        QStringLiteral("Text in window : The quick brown fox jumps over a lazy dog ... 0 1 2 3 4 5 6 7 8 9"));
    pgcOptions->setCurrentIndex(0);
    pgcAxes->setCurrentIndex(0);
    // The axes are reloaded from the catalogues on each opening, discarding any uncommitted edits
    // from an earlier one.
    logic_.LoadAxes();
    for (AxesGrid grid : {AxesGrid::Summary, AxesGrid::Intervals, AxesGrid::StrokeData}) FillAxes(grid);
    // The design widths cut "Maximum", the longer parameter names and the times
    // ("00:10.0") in larger fonts.
    for (QTableWidget* grid : sgdAxes) FitColumnsToHeaders(*grid, grid->rowCount(), 1);
    // The design's 420 pixels hold its texts in a 9 point font; a larger one (a desktop at
    // 12 points, or a raised font DPI) widens the dialog with its texts.
    setFixedWidth(static_cast<int>(std::lround(420 * DesignFontScale(font()))));
    // Activating the layout applies the new width now, so the page widths measured below are the
    // settled ones.
    if (layout() != nullptr) layout()->activate();
    // Then as wide as the axes grids' columns with the grids' frames and scroll bars: the
    // last column is no further than a horizontal scroll away.
    const int around = width() - pgcOptions->currentWidget()->width();
    // around is the width the dialog spends beside the current page. axes is the widest grid's
    // visible columns plus both frames and one vertical scroll bar.
    int axes = 0;
    for (QTableWidget* grid : sgdAxes) {
        int columns = 0;
        for (int c = 0; c < grid->columnCount(); ++c) columns += grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        axes = std::max(axes, columns + 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid));
    }
    // The axes page's margins and the tab pane's frame on both sides, plus 2 pixels, are added to
    // reach the dialog width that fits the widest grid.
    const QMargins page = pgcAxes->parentWidget()->layout()->contentsMargins();
    const int pane = 2 * pgcAxes->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pgcAxes) + 2;
    const int needed = around + page.left() + page.right() + pane + axes;
    // The dialog only grows: when the font-scaled width already fits, it is kept.
    if (needed > width()) {
        setFixedWidth(needed);
        if (layout() != nullptr) layout()->activate();
    }
    // The preview panel is the page width less 104 pixels, but never under 100.
    pnlPreview->setFixedWidth(std::max(pgcOptions->currentWidget()->width() - 104, 100));
}

void TfrmOptions::accept() {
    // An edit still open in a grid or a path field counts.
    if (QWidget* focus = focusWidget()) focus->clearFocus();
    // Only the axes are written out here; the settings stay in the working copy.
    logic_.CommitAxes();
    TFormDialog::accept();
}

}  // namespace pelm
