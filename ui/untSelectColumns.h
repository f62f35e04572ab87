#pragma once
// The column chooser of every string grid (training tables, results, chart data): one
// entry per column after the first, checked while the column is shown. Unchecked columns
// get the width -1, which the stored width lists carry along so that they stay hidden.
// The choice itself is plain code (ColumnChoices, ApplyColumnChoices); the dialog sits
// behind a replaceable seam so that tests and callers never block on a modal window.
#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "ui/untDialog.h"

class QListWidget;

namespace pelm {

class StringGridModel;

// TStringGrid's default column width: a column shown again gets it.
inline constexpr int kDefaultGridColumnWidth = 64;

struct ColumnChoice {
    std::string caption;  // the column's row-0 text
    bool checked = false;

    bool operator==(const ColumnChoice&) const = default;
};

// Columns 1.. of the grid, checked when the width is 0 or more (column 0 is never offered).
std::vector<ColumnChoice> ColumnChoices(const TextGrid& grid);
// For columns 1.. in the order of choices: unchecked -1 (hidden); checked but hidden the
// default width; checked and shown keep their width. Choices past the grid are ignored.
void ApplyColumnChoices(TextGrid& grid, const std::vector<ColumnChoice>& choices,
                        int defaultWidth = kDefaultGridColumnWidth);

class TfrmSelectColumns : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmSelectColumns(QWidget* parent = nullptr);

    // The list filled from choices, shown modally; on OK the list's checks go back into
    // choices. True on OK; Cancel leaves choices as they were.
    bool Execute(std::vector<ColumnChoice>& choices);
    void ShowChoices(const std::vector<ColumnChoice>& choices);
    std::vector<ColumnChoice> Checked() const;

    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;

    QListWidget* clbColumns = nullptr;
};

class ISelectColumnsDialog {
public:
    virtual ~ISelectColumnsDialog() = default;
    // True on OK, with the checks of choices as the user left them.
    virtual bool Execute(QWidget* parent, std::vector<ColumnChoice>& choices) = 0;
};

// The program's one TfrmSelectColumns, made at the first use and kept for the next.
class QtSelectColumnsDialog : public ISelectColumnsDialog {
public:
    bool Execute(QWidget* parent, std::vector<ColumnChoice>& choices) override;
    TfrmSelectColumns& Form();
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor);

private:
    TfrmSelectColumns* form_ = nullptr;  // lives until the program ends; made at first use
    TPendingAppearance appearance_;
};

// The installed dialog (the program's until SetSelectColumnsDialog; nullptr restores it).
// Not owned.
ISelectColumnsDialog& SelectColumnsDialog();
void SetSelectColumnsDialog(ISelectColumnsDialog* dialog);

// Offers the model's columns and applies the answer on OK. True on OK.
bool ExecuteSelectColumns(QWidget* parent, StringGridModel& model);

// The appearance of the program's column chooser, now or when it is made.
void UpdateSelectColumnsAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor);

}  // namespace pelm
