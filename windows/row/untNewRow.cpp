/*
 * Builds the new-session dialog's form and moves data between its controls and a TTraining record
 * through the new_row_logic helpers. WriteEdits fills the controls from the record, ReadEdits
 * converts them back into it, and accept closes the dialog only when that conversion succeeds.
 * Each showing resets the record to the template, unless OpenUserFile loaded a file while the
 * dialog was hidden; keepLoadedFile_ carries that load to the next showEvent. OpenUserFile takes a
 * given path as it is, or for a "?" file name asks through ChooseUserFile, which accepts only an
 * empty user file.
 */
#include "windows/row/untNewRow.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

#include "core/untFiles.h"
#include "core/untHost.h"
#include "core/untSave.h"
#include "platform/datetime.h"
#include "ui/untColors.h"
#include "ui/filenames.h"
#include "ui/untFileDialog.h"
#include "windows/row/new_row_logic.h"

namespace pelm {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Items are added in the table's order, so WriteEdits and ReadEdits can pass combo indexes
// straight to and from the record's edit values.
QComboBox* ValueCombo(QWidget* parent, std::span<const std::string_view> table) {
    auto* combo = new QComboBox(parent);
    for (const std::string& item : ValueTableItems(table)) combo->addItem(Q(item));
    return combo;
}

}  // namespace

TfrmNewRow::TfrmNewRow(QWidget* parent, NewRowSeams seams) : TFormDialog(parent), seams_(std::move(seams)) {
    setObjectName(QStringLiteral("frmNewRow"));
    setWindowTitle(QStringLiteral("New row window"));
    auto* form = new QFormLayout(ClientArea);
    edtTitle = new QLineEdit(ClientArea);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    // Title and name are limited to 250 characters; the weight edit has no limit here because its
    // text is checked only when ReadEdits converts it.
    edtTitle->setMaxLength(250);
    edtName = new QLineEdit(ClientArea);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(250);
    edtWeight = new QLineEdit(ClientArea);
    edtWeight->setObjectName(QStringLiteral("edtWeight"));
    lblKgs = new QLabel(QStringLiteral("Kgs"), ClientArea);
    auto* weightRow = new QHBoxLayout;
    weightRow->addWidget(edtWeight, 1);
    weightRow->addWidget(lblKgs);
    cmbGender = ValueCombo(ClientArea, GenderNames);
    cmbGender->setObjectName(QStringLiteral("cmbGender"));
    cmbBoat = ValueCombo(ClientArea, BoatTypeNames);
    cmbBoat->setObjectName(QStringLiteral("cmbBoat"));
    cmbSprocket = ValueCombo(ClientArea, SprocketNames);
    cmbSprocket->setObjectName(QStringLiteral("cmbSprocket"));
    form->addRow(QStringLiteral("&Title"), edtTitle);
    form->addRow(QStringLiteral("&Name"), edtName);
    // The label's mnemonic needs the edit itself as buddy: the row's layout cannot take it.
    lblWeight = new QLabel(QStringLiteral("&Weight"), ClientArea);
    lblWeight->setBuddy(edtWeight);
    form->addRow(lblWeight, weightRow);
    form->addRow(QStringLiteral("&Gender"), cmbGender);
    form->addRow(QStringLiteral("&Boat"), cmbBoat);
    form->addRow(QStringLiteral("&Sprocket"), cmbSprocket);
    btnOpen = new QPushButton(QStringLiteral("O&pen ..."));
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->resize(90, 25);
    AddLeftButton(btnOpen);
    // The "?" file name makes OpenUserFile ask with the open dialog instead of taking a path.
    connect(btnOpen, &QPushButton::clicked, this, [this] { OpenUserFile("?"); });
    // The record starts from the template, so the controls hold valid values even before the first
    // showing.
    PrepareNewSessionRecord(record_);
    WriteEdits();
}

void TfrmNewRow::showEvent(QShowEvent* event) {
    TFormDialog::showEvent(event);
    // Every showing starts from the template, except right after a user file was handed
    // in for it (the command line's user file).
    if (!keepLoadedFile_) {
        PrepareNewSessionRecord(record_);
        userFileName_.clear();
    }
    // The flag covers one showing only: the showing after it starts from the template again.
    keepLoadedFile_ = false;
    WriteEdits();
    edtName->setFocus();
}

void TfrmNewRow::WriteEdits() {
    const NewRowEdits e = EditsFromRecord(record_);
    edtTitle->setText(Q(e.Title));
    edtName->setText(Q(e.Name));
    edtWeight->setText(Q(e.Weight));
    cmbGender->setCurrentIndex(e.Gender);
    cmbBoat->setCurrentIndex(e.Boat);
    cmbSprocket->setCurrentIndex(e.Sprocket);
    // An empty CanOpenUserFiles counts as allowed. When it returns false, every edit, every combo
    // and the Open button are disabled, but the record's values are still written into them.
    const bool allowed = !seams_.CanOpenUserFiles || seams_.CanOpenUserFiles();
    for (QWidget* w : std::initializer_list<QWidget*>{edtTitle, edtName, edtWeight, cmbGender, cmbBoat, cmbSprocket,
                                                      btnOpen})
        w->setEnabled(allowed);
}

void TfrmNewRow::ReadEdits() {
    NewRowEdits e;
    e.Title = edtTitle->text().toStdString();
    e.Name = edtName->text().toStdString();
    e.Weight = edtWeight->text().toStdString();
    e.Gender = cmbGender->currentIndex();
    e.Boat = cmbBoat->currentIndex();
    e.Sprocket = cmbSprocket->currentIndex();
    ApplyEdits(record_, e);
}

void TfrmNewRow::accept() {
    try {
        // A ConvertError from the weight keeps the dialog open with the weight edit focused, so
        // the rower can correct it and press OK again.
        ReadEdits();
    } catch (const ConvertError& e) {
        Host().showError(e.what());
        edtWeight->setFocus();
        return;
    }
    TFormDialog::accept();
}

std::string TfrmNewRow::ChooseUserFile() {
    // filterIndex is one-based, so the preselected entry is entries[filterIndex - 1]; value()
    // yields an empty string when that index is out of range.
    const OpenFilterText filter = BuildOpenFilter(OpenKindsUserAndTraining, true, true, true);
    const QStringList entries = QtFilterEntries(filter.filter);
    const QString folder = Q(seams_.LastDir ? seams_.LastDir() : std::string());
    const QStringList names = FileDialogs().getOpenFileNames(this, QStringLiteral("Open user file"), folder,
                                                             entries.join(QStringLiteral(";;")),
                                                             entries.value(filter.filterIndex - 1));
    // Only the first chosen name is used. A cancel returns empty, and OpenUserFile then reports
    // false.
    if (names.isEmpty()) return {};
    const std::string chosen = FileNameToStd(names.front());
    TTraining candidate;
    // The file is read into a scratch record first. A file that fails to read or is not an empty
    // user file therefore leaves the dialog's record untouched.
    if (!ReadTrainingFile(chosen, candidate, true)) return {};
    if (!IsEmptyUserFile(candidate)) {
        Host().showError(NotAUserFileText(chosen));
        return {};
    }
    return chosen;
}

bool TfrmNewRow::OpenUserFile(const std::string& fileName) {
    std::string name = fileName;
    // Only the file-name part is compared, so "folder/?" asks with the dialog too.
    if (std::filesystem::path(name).filename() == "?") {
        name = ChooseUserFile();
        if (name.empty()) return false;
    }
    std::error_code ec;
    // A path that is missing or is not a regular file returns false and leaves the record and
    // userFileName_ unchanged; the error_code overload keeps the check from throwing.
    if (!std::filesystem::is_regular_file(name, ec)) return false;
    if (!TakeOverUserFile(record_, name, true)) return false;
    userFileName_ = name;
    if (seams_.SetLastDir) seams_.SetLastDir(FolderOfFile(name));
    WriteEdits();
    // If the file was loaded while the dialog is hidden, the next showEvent keeps it instead of
    // resetting to the template. While the dialog is visible, WriteEdits has already shown it.
    if (!isVisible()) keepLoadedFile_ = true;
    return true;
}

void TfrmNewRow::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TFormDialog::UpdateAppearance(font, fontColor, formColor, listColor);
    for (QWidget* w : std::initializer_list<QWidget*>{edtTitle, edtName, edtWeight, cmbGender, cmbBoat, cmbSprocket}) {
        w->setFont(font);
        SetWidgetColor(w, listColor);
        SetListColors(w, listColor, fontColor);
    }
    const int textHeight = QFontMetrics(font).height();
    // Rows are 25 pixels high up to a 16-pixel text height, then text height plus 13. For example,
    // a 20-pixel font gives 33-pixel rows.
    const int rowHeight = textHeight > 16 ? textHeight + 13 : 25;
    for (QWidget* w : std::initializer_list<QWidget*>{edtTitle, edtName, edtWeight, cmbGender, cmbBoat, cmbSprocket})
        w->setFixedHeight(rowHeight);
    // The panel height passed is the row height plus 15, for example 40 for 25-pixel rows.
    SetButtonPanelHeight(rowHeight + 15, rowHeight);
    // Runs after the fixed heights are set, so the dialog shrinks or grows to the new row sizes.
    adjustSize();
}

}  // namespace pelm
