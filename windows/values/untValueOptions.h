#pragma once
// The value options dialog: the display options of one value item (which parts its cell
// draws, its scale and grid step) and the seven graph colours its TValueData shares with
// all items. Check boxes and fields edit a copy, `Item`, that the opening area stores only
// on OK; a colour the user picks goes into the data at once and stays even on Cancel, as
// it belongs to every item and area of that data. A preview area paints the copy.
//
// The colour dialog is reached through a replaceable seam, so tests answer it without a
// modal window.
#include <QColor>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

#include "ui/untDialog.h"
#include "windows/values/ValueArea_data.h"
#include "windows/values/value_options.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace pelm {

class TValueArea;

class TfrmValueOptions : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmValueOptions(QWidget* parent = nullptr);

    // The data the dialog's colours go to and its preview shows: the area's. The preview
    // takes the area's UseThemes.
    void SetArea(TValueArea& area);
    // The data of the area it was given; nullptr before SetArea or once the data has gone.
    TValueData* Data() const;
    // The edited copy: set before showing, read after OK.
    TValueItem Item;

    // Edits take the list colour and the font colour; the rest as every dialog.
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    // Repaints the preview from Item.
    void RefreshPreview();

    QGroupBox* gbxItem = nullptr;
    std::array<QCheckBox*, kValueFlagBoxes.size()> cbxFlags{};  // in kValueFlagBoxes order
    std::array<QLineEdit*, kValueLimitFields.size()> edtLimits{};  // Min, Max, Step
    QGroupBox* gbxBar = nullptr;
    std::array<QPushButton*, kValueBarColorButtons.size()> btnBarColors{};
    QGroupBox* gbxHistory = nullptr;
    std::array<QPushButton*, kValueHistoryColorButtons.size()> btnHistoryColors{};
    QGroupBox* gbxPreview = nullptr;
    QWidget* pnlPreview = nullptr;
    TValueArea* Preview = nullptr;
    QTimer tmrPreview;

protected:
    // Fills the controls from Item.
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* BuildItemGroup();
    QGroupBox* BuildColorGroup(const QString& name, const QString& caption, const ValueColorButton* buttons,
                               std::size_t count, QPushButton** made);
    void FlagClicked(std::size_t box);
    void UpdateFlagEnabling();
    void LimitEdited(std::size_t field);
    void ColorClicked(ValueColor role);
};

// The colour dialog: gets the colour it opens with, and the chosen colour when the user
// accepts one (then true).
using ValueColorChooser = std::function<bool(QWidget* parent, QColor& color)>;
// The installed chooser: solid colours without the alpha channel, until replaced. An
// empty chooser restores that one.
void SetValueColorChooser(ValueColorChooser chooser);
bool ChooseValueColor(QWidget* parent, QColor& color);

// The options of one item of the area's data, as the area's menu and double click run
// them: the dialog, owned by the area's window, with the area's appearance and preview;
// the edited copy when the user pressed OK.
std::optional<TValueItem> ExecuteValueOptions(TValueArea& area, const TValueItem& item);

}  // namespace pelm
