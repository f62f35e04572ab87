/*
 * Runs the options dialog for one value item: check boxes for its flags, line edits for its scale
 * limits, buttons for the shared graph colours, and a preview TValueArea showing a single cell.
 * The dialog edits its own copy, Item; flag and limit changes touch only that copy, while the
 * colour buttons write straight into the shared TValueData. ExecuteValueOptions calls SetArea,
 * UpdateAppearance and sets Item before exec, because showEvent loads the controls and the preview
 * cell from Item. Each change then passes Item to the preview through RefreshPreview.
 * SetValueColorChooser can replace the colour dialog.
 */
#include "windows/values/untValueOptions.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/untColors.h"
#include "windows/values/ValueArea.h"

namespace pelm {

namespace {

// Dependent boxes sit this far right of the box they depend on.
constexpr int kDependentIndent = 18;

bool DefaultChooseColor(QWidget* parent, QColor& color) {
    // The one custom colour the dialog offers is the button face.
    QColorDialog::setCustomColor(0, ColorToQColor(clBtnFace));
    const QColor chosen = QColorDialog::getColor(color, parent);
    if (!chosen.isValid()) return false;
    color = chosen;
    return true;
}

ValueColorChooser& InstalledChooser() {
    // A function-local static that stays empty until SetValueColorChooser installs a chooser.
    static ValueColorChooser chooser;
    return chooser;
}

}  // namespace

void SetValueColorChooser(ValueColorChooser chooser) { InstalledChooser() = std::move(chooser); }

bool ChooseValueColor(QWidget* parent, QColor& color) {
    const ValueColorChooser& chooser = InstalledChooser();
    // An empty std::function falls back to the standard colour dialog.
    return chooser ? chooser(parent, color) : DefaultChooseColor(parent, color);
}

// ---- Building ------------------------------------------------------------------------

TfrmValueOptions::TfrmValueOptions(QWidget* parent) : TFormDialog(parent) {
    setObjectName(QStringLiteral("frmValueOptions"));
    setWindowTitle(QStringLiteral("Options"));
    btbOk->setText(QStringLiteral("&OK"));

    auto* layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->addWidget(BuildItemGroup());
    auto* colors = new QHBoxLayout;
    colors->addWidget(BuildColorGroup(QStringLiteral("gbxBar"), QStringLiteral("Ba&r colors"),
                                      kValueBarColorButtons.data(), kValueBarColorButtons.size(),
                                      btnBarColors.data()),
                      4);
    // The stretch factors 4 and 3 split the row's width between the bar and history groups.
    colors->addWidget(BuildColorGroup(QStringLiteral("gbxHistory"), QStringLiteral("Histor&y colors"),
                                      kValueHistoryColorButtons.data(), kValueHistoryColorButtons.size(),
                                      btnHistoryColors.data()),
                      3);
    // BuildColorGroup gives the groups these object names, and findChild searches the dialog's
    // descendants.
    gbxBar = findChild<QGroupBox*>(QStringLiteral("gbxBar"));
    gbxHistory = findChild<QGroupBox*>(QStringLiteral("gbxHistory"));
    layout->addLayout(colors);

    gbxPreview = new QGroupBox(QStringLiteral("Preview"), ClientArea);
    gbxPreview->setObjectName(QStringLiteral("gbxPreview"));
    auto* previewLayout = new QVBoxLayout(gbxPreview);
    pnlPreview = new QWidget(gbxPreview);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview->setMinimumHeight(90);
    auto* panelLayout = new QVBoxLayout(pnlPreview);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(pnlPreview);
    layout->addWidget(gbxPreview, 1);

    // The preview cell paints once the dialog shows.
    tmrPreview.setSingleShot(true);
    tmrPreview.setInterval(1);
    connect(&tmrPreview, &QTimer::timeout, this, &TfrmValueOptions::RefreshPreview);
    // RefreshPreview stops the timer, so when showEvent refreshes first, the timer does not set
    // the preview a second time.
    tmrPreview.start();

    resize(520, 400);
}

QGroupBox* TfrmValueOptions::BuildItemGroup() {
    gbxItem = new QGroupBox(ClientArea);
    gbxItem->setObjectName(QStringLiteral("gbxItem"));
    auto* grid = new QGridLayout(gbxItem);
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(16);
    // Bar and its options in the first column, history and its options in the second.
    int barRow = 0;
    // Each column counts its own rows, so the bar and history boxes stack independently.
    int historyRow = 0;
    for (std::size_t i = 0; i < kValueFlagBoxes.size(); ++i) {
        const ValueFlagBox& box = kValueFlagBoxes[i];
        auto* check = new QCheckBox(QString::fromUtf8(box.caption), gbxItem);
        check->setObjectName(QString::fromUtf8(box.name));
        cbxFlags[i] = check;
        // On the check, not the click: a key, a click or an accessibility tool may change it.
        connect(check, &QCheckBox::toggled, this, [this, i] { FlagClicked(i); });
        if (box.flag == vfMinMax) continue;  // placed with the scale fields
        // A box goes into the history column when it is vfHistory or depends on it; every other
        // box goes into the bar column.
        const bool history = box.flag == vfHistory || box.parent == vfHistory;
        int& row = history ? historyRow : barRow;
        auto* cell = new QHBoxLayout;
        if (box.parent != 0) cell->addSpacing(kDependentIndent);
        cell->addWidget(check);
        grid->addLayout(cell, row++, history ? 1 : 0);
    }
    auto* limits = new QGridLayout;
    // The cbxFlags.back() box heads the limits block and spans both the label and edit columns.
    limits->addWidget(cbxFlags.back(), 0, 0, 1, 2);
    for (std::size_t i = 0; i < kValueLimitFields.size(); ++i) {
        const ValueLimitField& field = kValueLimitFields[i];
        auto* edit = new QLineEdit(gbxItem);
        edit->setObjectName(QString::fromUtf8(field.name));
        edit->setFixedWidth(90);
        auto* label = new QLabel(QString::fromUtf8(field.caption), gbxItem);
        label->setBuddy(edit);
        limits->addWidget(label, static_cast<int>(i) + 1, 0);
        limits->addWidget(edit, static_cast<int>(i) + 1, 1);
        edtLimits[i] = edit;
        // editingFinished fires on Return or when the edit loses focus, which is when LimitEdited
        // reads the text.
        connect(edit, &QLineEdit::editingFinished, this, [this, i] { LimitEdited(i); });
    }
    // The limits block spans four grid rows in column 2, and column 3 (stretch 1) absorbs the
    // spare width.
    grid->addLayout(limits, 0, 2, 4, 1, Qt::AlignTop | Qt::AlignLeft);
    return gbxItem;
}

QGroupBox* TfrmValueOptions::BuildColorGroup(const QString& name, const QString& caption,
                                             const ValueColorButton* buttons, std::size_t count,
                                             QPushButton** made) {
    auto* group = new QGroupBox(caption, ClientArea);
    group->setObjectName(name);
    auto* row = new QHBoxLayout(group);
    for (std::size_t i = 0; i < count; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(buttons[i].caption), group);
        button->setObjectName(QString::fromUtf8(buttons[i].name));
        // Without auto-default, Return goes to the dialog's default button and not to a focused
        // colour button.
        button->setAutoDefault(false);
        // Seven buttons in a row: narrower than the style's usual push button.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setMinimumWidth(56);
        const ValueColor role = buttons[i].role;
        connect(button, &QPushButton::clicked, this, [this, role] { ColorClicked(role); });
        row->addWidget(button);
        made[i] = button;
    }
    return group;
}

// ---- Area, appearance, preview -------------------------------------------------------

void TfrmValueOptions::SetArea(TValueArea& area) {
    // The preview area is created on the first SetArea only and reused afterwards.
    if (!Preview) {
        Preview = new TValueArea(pnlPreview);
        Preview->setObjectName(QStringLiteral("Preview"));
        // Set before SetData, which rebuilds the menu, so the preview never builds one.
        Preview->SetPreview(true);
        pnlPreview->layout()->addWidget(Preview);
    }
    // The preview shares the area's data, so colour changes from ColorClicked show in it and in
    // the real areas alike.
    Preview->SetData(area.Data());
    Preview->SetUseThemes(area.UseThemes());
    // The preview cell looks as the area's cells do: its digits in the area's text colour.
    Preview->UpdateAppearance(area.font(), area.FontColor(), area.Color(), area.ListColor());
}

// Null until SetArea has created the preview.
TValueData* TfrmValueOptions::Data() const { return Preview ? Preview->Data() : nullptr; }

void TfrmValueOptions::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TFormDialog::UpdateAppearance(font, fontColor, formColor, listColor);
    if (Preview) Preview->UpdateAppearance(font, fontColor, formColor, listColor);
    for (QLineEdit* edit : edtLimits) SetListColors(edit, listColor, fontColor);
}

void TfrmValueOptions::RefreshPreview() {
    tmrPreview.stop();
    // Item is the dialog's unsaved copy, so the preview paints the pending edits.
    if (Preview) Preview->SetPreviewItem(Item);
}

// ---- Showing and editing -------------------------------------------------------------

void TfrmValueOptions::showEvent(QShowEvent* event) {
    TFormDialog::showEvent(event);
    if (event->spontaneous()) return;  // a window restored: the controls hold their edits
    if (Preview) {
        Preview->ClearArea();
        // The preview is reset to one cell showing Item's ID.
        Preview->AddCellToRow(0, Item.ID);
    }
    gbxItem->setTitle(QString::fromStdString(ValueItemCaption(Item)));
    for (std::size_t i = 0; i < kValueFlagBoxes.size(); ++i) {
        // The blocker keeps setChecked from running FlagClicked, which would rewrite Item while it
        // is still being loaded.
        const QSignalBlocker blocker(cbxFlags[i]);
        cbxFlags[i]->setChecked((Item.Flags & kValueFlagBoxes[i].flag) != 0);
    }
    for (std::size_t i = 0; i < kValueLimitFields.size(); ++i)
        edtLimits[i]->setText(QString::fromStdString(FormatValueLimit(Item, kValueLimitFields[i].limit)));
    // Enabling is computed once, after every box holds Item's flags.
    UpdateFlagEnabling();
    // Centres the dialog on its screen's available area.
    if (const QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
    RefreshPreview();
}

void TfrmValueOptions::FlagClicked(std::size_t box) {
    SetValueFlag(Item, kValueFlagBoxes[box].flag, cbxFlags[box]->isChecked());
    UpdateFlagEnabling();
    RefreshPreview();
}

void TfrmValueOptions::UpdateFlagEnabling() {
    for (std::size_t i = 0; i < kValueFlagBoxes.size(); ++i)
        cbxFlags[i]->setEnabled(ValueFlagBoxEnabled(kValueFlagBoxes[i], Item.Flags));
}

void TfrmValueOptions::LimitEdited(std::size_t field) {
    QLineEdit* edit = edtLimits[field];
    const ValueLimit limit = kValueLimitFields[field].limit;
    // Only a changed text is read: reading back what the format shows could round the
    // stored value (a minimum of 0.4 shown as "0").
    const std::string shown = FormatValueLimit(Item, limit);
    const std::string text = edit->text().toStdString();
    if (text == shown) return;
    // A text ReadValueLimit rejects is replaced by the stored value's text, so the edit never
    // shows a value Item does not hold.
    if (!ReadValueLimit(Item, limit, text)) edit->setText(QString::fromStdString(shown));
    RefreshPreview();
}

void TfrmValueOptions::ColorClicked(ValueColor role) {
    TValueData* values = Data();
    if (!values) return;
    QColor color = ColorToQColor(values->Color(role));
    if (!ChooseValueColor(this, color)) return;
    // The modal colour dialog may have outlived the data.
    values = Data();
    if (!values) return;
    // The colour lands in the shared data and not in Item, so it stays even when the dialog is
    // cancelled.
    values->SetColor(role, QColorToColor(color));
    RefreshPreview();
}

// ---- The area's request --------------------------------------------------------------

std::optional<TValueItem> ExecuteValueOptions(TValueArea& area, const TValueItem& item) {
    // The area's window owns the dialog: should that window go while the dialog is open,
    // the dialog goes with it and counts as cancelled.
    QPointer<TfrmValueOptions> dialog = new TfrmValueOptions(area.window());
    // Kept alive after exec so Item can still be read, then deleted explicitly below.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->SetArea(area);
    dialog->UpdateAppearance(area.font(), area.FontColor(), area.Color(), area.ListColor());
    dialog->Item = item;
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The dialog is gone, destroyed along with its parent window, so the request counts as
    // cancelled.
    if (!dialog) return std::nullopt;
    std::optional<TValueItem> edited;
    if (accepted) edited = dialog->Item;
    // QPointer does not delete; data() gives the raw pointer for the explicit delete.
    delete dialog.data();
    return edited;
}

}  // namespace pelm
