#pragma once
// What the new-session dialog (TfrmNewRow) does to its record, with no widget: the start
// record of every new session, the edits' values to and from the record, the check that
// a chosen file is an empty user file, and taking a user file over whole.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

// The items of a combo box over a value table: without its leading "-" row, so that the
// item index equals the stored value (a table without "-" is listed whole).
std::vector<std::string> ValueTableItems(std::span<const std::string_view> table);

// The record of a new session: the user's template (or the defaults), saved as a .vtg of
// a live session, never saved yet and unmodified.
void PrepareNewSessionRecord(TTraining& record);

// The six controls as texts and item indices.
struct NewRowEdits {
    std::string Title;
    std::string Name;
    std::string Weight;   // decimal integer, kg
    int Gender = 0;
    int Boat = 0;
    int Sprocket = 0;
};
NewRowEdits EditsFromRecord(const TTraining& record);
// Copies the edits into the record; sets the modified flag when a value changed. A
// weight that is no integer raises ConvertError, one outside MinRowerWeight..
// MaxRowerWeight WeightRangeError; either leaves the record as it was.
void ApplyEdits(TTraining& record, const NewRowEdits& edits);

// A file the dialog may take as a user file: user content and no recorded data.
bool IsEmptyUserFile(const TTraining& training);
// "File \"%s\" is not a valid User file."
std::string NotAUserFileText(const std::string& fileName);

// Reads fileName whole into record and keeps the record's identity (magic, program
// version, document key, client block); the result is a live session recorded now,
// modified, and "?" as file name when the file had none. False (record unchanged) when
// the file cannot be read; the reader has said why when showErrors is set.
bool TakeOverUserFile(TTraining& record, const std::string& fileName, bool showErrors);

// The folder of a file, with its trailing delimiter (the main window's last folder).
std::string FolderOfFile(const std::string& fileName);

}  // namespace pelm
