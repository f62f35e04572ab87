/*
 * Lets the user hide or show grid columns. ColumnChoices reads one choice per column from index 1
 * on, using the header row's caption, checked when the width is not negative. The dialog shows the
 * choices as a checkable list and writes only their check states back. ApplyColumnChoices turns
 * them into widths again. ExecuteSelectColumns ties these steps together on a model through
 * whichever ISelectColumnsDialog is installed, falling back to one program-wide Qt dialog that is
 * created on first use.
 */
#include "ui/untSelectColumns.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "ui/gridmodel.h"
#include "ui/untColors.h"

namespace pelm {

std::vector<ColumnChoice> ColumnChoices(const TextGrid& grid) {
    std::vector<ColumnChoice> choices;
    // Column 0 is skipped, so choice i stands for column i + 1. A negative width marks a hidden
    // column.
    for (int col = 1; col < grid.ColCount(); ++col)
        choices.push_back({grid.Cell(col, 0), grid.colWidths[static_cast<std::size_t>(col)] >= 0});
    return choices;
}

void ApplyColumnChoices(TextGrid& grid, const std::vector<ColumnChoice>& choices, int defaultWidth) {
    // The loop stops at the shorter of the choices and the grid's columns, so the grid is never
    // indexed past its end.
    for (std::size_t i = 0; i < choices.size() && static_cast<int>(i) + 1 < grid.ColCount(); ++i) {
        int& width = grid.colWidths[i + 1];
        if (!choices[i].checked) {
            // An unchecked column is hidden with -1, whatever its width was.
            width = -1;
        } else if (width < 0) {
            // Shown again at the window's own width, which its header may widen.
            width = defaultWidth;
            // Only a column shown again gets the default width and its stored flag cleared. A
            // checked column that was already visible keeps both.
            if (i + 1 < grid.storedWidths.size()) grid.storedWidths[i + 1] = false;
        }
    }
}

// ---- The dialog -----------------------------------------------------------------------

TfrmSelectColumns::TfrmSelectColumns(QWidget* parent) : TFormDialog(parent) {
    setWindowTitle(QStringLiteral("Select column(s)"));
    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(4, 4, 4, 4);
    clbColumns = new QListWidget(ClientArea);
    clbColumns->setObjectName(QStringLiteral("clbColumns"));
    layout->addWidget(clbColumns);
    resize(240, 320);
}

void TfrmSelectColumns::ShowChoices(const std::vector<ColumnChoice>& choices) {
    clbColumns->clear();
    for (const ColumnChoice& choice : choices) {
        auto* item = new QListWidgetItem(QString::fromStdString(choice.caption), clbColumns);
        // Items are not editable: the user can toggle the checks but not rename the captions.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(choice.checked ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<ColumnChoice> TfrmSelectColumns::Checked() const {
    std::vector<ColumnChoice> choices;
    for (int i = 0; i < clbColumns->count(); ++i) {
        const QListWidgetItem* item = clbColumns->item(i);
        choices.push_back({item->text().toStdString(), item->checkState() == Qt::Checked});
    }
    return choices;
}

bool TfrmSelectColumns::Execute(std::vector<ColumnChoice>& choices) {
    ShowChoices(choices);
    if (exec() != QDialog::Accepted) return false;
    const std::vector<ColumnChoice> checked = Checked();
    // Check states are copied back by position, and captions in `choices` stay as they were. A
    // cancel leaves `choices` untouched.
    for (std::size_t i = 0; i < choices.size() && i < checked.size(); ++i) choices[i].checked = checked[i].checked;
    return true;
}

void TfrmSelectColumns::UpdateAppearance(const QFont& font, TColor fontColor, TColor, TColor listColor) {
    // The form colour passed in is ignored, and the dialog keeps DesignColor.
    TFormDialog::UpdateAppearance(font, fontColor, DesignColor, listColor);
    SetWidgetTextColor(this, clWindowText);
    SetListColors(clbColumns, listColor, fontColor);
    update();
}

// ---- The seam -------------------------------------------------------------------------

TfrmSelectColumns& QtSelectColumnsDialog::Form() {
    if (form_ == nullptr) {
        // The form is created on first use, and the appearance recorded so far is applied to it
        // then.
        form_ = new TfrmSelectColumns;
        appearance_.ApplyTo(*form_);
    }
    return *form_;
}

void QtSelectColumnsDialog::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor,
                                             TColor listColor) {
    appearance_.Update(form_, font, fontColor, formColor, listColor);
}

bool QtSelectColumnsDialog::Execute(QWidget* parent, std::vector<ColumnChoice>& choices) {
    TfrmSelectColumns& form = Form();
    // One dialog for the whole program: it is placed over the asking window, not owned by it.
    if (parent != nullptr) form.move(parent->window()->geometry().center() - form.rect().center());
    return form.Execute(choices);
}

namespace {
QtSelectColumnsDialog& ProgramSelectColumnsDialog() {
    // A function-local static, built on the first call.
    static QtSelectColumnsDialog dialog;
    return dialog;
}
ISelectColumnsDialog* g_selectColumns = nullptr;
}  // namespace

ISelectColumnsDialog& SelectColumnsDialog() {
    // A dialog installed through SetSelectColumnsDialog takes over. Installing nullptr returns to
    // the program's Qt dialog.
    return g_selectColumns != nullptr ? *g_selectColumns : ProgramSelectColumnsDialog();
}

void SetSelectColumnsDialog(ISelectColumnsDialog* dialog) { g_selectColumns = dialog; }

bool ExecuteSelectColumns(QWidget* parent, StringGridModel& model) {
    std::vector<ColumnChoice> choices = ColumnChoices(model.grid());
    // A cancelled dialog leaves the grid untouched.
    if (!SelectColumnsDialog().Execute(parent, choices)) return false;
    // Columns shown again get ApplyColumnChoices' default width.
    model.updateGrid([&choices](TextGrid& grid) { ApplyColumnChoices(grid, choices); });
    return true;
}

void UpdateSelectColumnsAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    // Appearance always goes to the program's own dialog, even while another dialog is installed.
    ProgramSelectColumnsDialog().UpdateAppearance(font, fontColor, formColor, listColor);
}

}  // namespace pelm
