#pragma once
// TfrmNewRow: the modal new-session dialog, created once and reused. It asks for title,
// rower name, weight, gender, boat and sprocket of a new live session, or takes a user
// file over whole, and keeps the answer in a record of its own, which the main window
// copies into the session's training window. The record work is in new_row_logic.
#include <functional>
#include <string>

#include "core/untTypes.h"
#include "ui/untDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace pelm {

// What the dialog needs of the main window.
struct NewRowSeams {
    std::function<std::string()> LastDir;
    std::function<void(const std::string&)> SetLastDir;
    std::function<bool()> CanOpenUserFiles;   // empty: allowed
};

class TfrmNewRow : public TFormDialog {
    Q_OBJECT
public:
    explicit TfrmNewRow(QWidget* parent = nullptr, NewRowSeams seams = {});

    // The dialog's record; read it after the dialog closed with OK.
    TTraining& Record() { return record_; }

    // Loads a user file into the record: "?" (as the file-name part) asks for one with the
    // open dialog and takes it only when it is an empty user file; a path is taken as it
    // is. True when a file was taken. A file loaded before the dialog is shown stays for
    // that showing.
    bool OpenUserFile(const std::string& fileName);
    // The file the record was taken from, by the name the file system knows (the
    // header keeps only its Windows-1252 copy); empty for the template.
    const std::string& UserFileName() const { return userFileName_; }
    // Controls -> record (OK); raises ConvertError for a weight that is no integer or
    // outside MinRowerWeight..MaxRowerWeight (WeightRangeError).
    void ReadEdits();
    // Record -> controls, and the user level's say on the controls.
    void WriteEdits();
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;

    QLineEdit* edtTitle = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtWeight = nullptr;
    QLabel* lblWeight = nullptr;
    QLabel* lblKgs = nullptr;
    QComboBox* cmbGender = nullptr;
    QComboBox* cmbBoat = nullptr;
    QComboBox* cmbSprocket = nullptr;
    QPushButton* btnOpen = nullptr;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string ChooseUserFile();

    NewRowSeams seams_;
    TTraining record_;
    bool keepLoadedFile_ = false;
    std::string userFileName_;
};

}  // namespace pelm
