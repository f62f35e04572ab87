/*
 * Moves a session record (TTraining) between the new-session dialog and files. It prepares the
 * start record and copies the six edit values in and out, setting the modified flag only on a real
 * change. It also checks that a file is an empty user file and takes a read file over while
 * keeping the record's identity fields.
 */
#include "windows/row/new_row_logic.h"

#include <cstring>
#include <filesystem>

#include "core/untFiles.h"
#include "platform/datetime.h"

namespace pelm {

std::vector<std::string> ValueTableItems(std::span<const std::string_view> table) {
    // Example: {"-", "A", "B"} gives {"A", "B"}; {"A", "B"} is listed whole; an empty table gives
    // no items.
    const std::size_t first = !table.empty() && table.front() == "-" ? 1 : 0;
    std::vector<std::string> items;
    for (std::size_t i = first; i < table.size(); ++i) items.emplace_back(table[i]);
    return items;
}

void PrepareNewSessionRecord(TTraining& record) {
    // InitTraining runs first, and the header fields set after it override what it filled in.
    InitTraining(record);
    record.Header.FileType = FileTypeVtg;
    record.Header.ContentType = ContentRow;
    record.Header.FileName.set("?");
    record.Header.Modified = 0;
}

NewRowEdits EditsFromRecord(const TTraining& record) {
    NewRowEdits e;
    e.Title = record.Header.Title.str();
    e.Name = record.Header.Name.str();
    e.Weight = std::to_string(record.Ini.Weight);
    e.Gender = record.Ini.Gender;
    e.Boat = record.Ini.BoatType;
    e.Sprocket = record.Ini.Sprocket;
    return e;
}

void ApplyEdits(TTraining& record, const NewRowEdits& edits) {
    // Converted first: a bad weight changes nothing.
    const std::int32_t weight = TypedRowerWeight(edits.Weight, "Weight");
    bool changed = false;
    // Each field is compared before it is assigned, so one changed value is enough to mark the
    // record.
    auto take = [&changed](auto& field, auto value) {
        if (field != value) changed = true;
        field = value;
    };
    take(record.Ini.Weight, weight);
    take(record.Ini.Gender, edits.Gender);
    take(record.Ini.BoatType, edits.Boat);
    take(record.Ini.Sprocket, edits.Sprocket);
    const std::string oldTitle = record.Header.Title.str();
    const std::string oldName = record.Header.Name.str();
    record.Header.Title.set(edits.Title);
    record.Header.Name.set(edits.Name);
    // Title and name are compared as read back after set, so the test uses what the fields now
    // hold.
    if (record.Header.Title.str() != oldTitle || record.Header.Name.str() != oldName) changed = true;
    // The flag is only ever set here, never cleared, so an earlier modification stays marked.
    if (changed) record.Header.Modified = 1;
}

bool IsEmptyUserFile(const TTraining& training) { return IsUserContent(training) && IsTrainingEmpty(training); }

std::string NotAUserFileText(const std::string& fileName) {
    return "File \"" + fileName + "\" is not a valid User file.";
}

bool TakeOverUserFile(TTraining& record, const std::string& fileName, bool showErrors) {
    TTraining read;
    if (!ReadTrainingFile(fileName, read, showErrors)) return false;
    // The identity is copied into the read record before it replaces the target, so these fields
    // survive the move.
    std::memcpy(read.Magic, record.Magic, sizeof read.Magic);
    read.Version = record.Version;
    read.DocumentKey = record.DocumentKey;
    read.Client = record.Client;
    read.Header.FileType = FileTypeVtg;
    read.Header.ContentType = ContentRow;
    read.Header.Date = Now();
    read.Header.Modified = 1;
    if (read.Header.FileName.str().empty()) read.Header.FileName.set("?");
    record = std::move(read);
    return true;
}

std::string FolderOfFile(const std::string& fileName) {
    std::string folder = std::filesystem::path(fileName).parent_path().string();
    // "a/b.vtg" gives "a/"; a bare "b.vtg" has no parent and gives "".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace pelm
