#include "core/untSave.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untCompute.h"
#include "core/untExport.h"
#include "core/untFiles.h"
#include "core/untFitlog.h"
#include "core/untHost.h"
#include "core/untQiLo.h"
#include "core/untVes.h"
#include "core/untVtg.h"
#include "core/untVtr.h"
#include "platform/asciicase.h"
#include "platform/datetime.h"

namespace pelm {

namespace {

namespace fs = std::filesystem;

// File-type codes (FileTypeExtensions indexes) of the targets the writers know.
constexpr std::uint8_t kQlo = 1;
constexpr std::uint8_t kIni = 2;
constexpr std::uint8_t kVes = 4;
constexpr std::uint8_t kTxt = 7;
constexpr std::uint8_t kXls = 8;
constexpr std::uint8_t kFitlog = 12;

// Content kinds (ContentTypeNames indexes) the writers know beside those of untTypes.h.
constexpr std::uint8_t kForceCurves = 1;
constexpr std::uint8_t kIntervals = 3;
constexpr std::uint8_t kStrokeData = 4;
constexpr std::uint8_t kStroke = 5;
constexpr std::uint8_t kFullStrokeData = 10;

bool StrokeDataText(const std::string& fileName, const TTraining& training, bool showErrors) {
    return ExportStrokeDataText(fileName, training, showErrors);
}

struct WriterRow {
    std::uint8_t contentKind;
    std::uint8_t fileType;  // AnyFileType: every extension
    TrainingWriter writer;
};

constexpr WriterRow kWriters[] = {
    {kForceCurves, kQlo, ExportForceCurvesQiLo},
    {kForceCurves, kTxt, ExportForceCurvesText},
    {kForceCurves, kXls, ExportForceCurvesXls},
    {kIntervals, kQlo, ExportIntervalsQiLo},
    {kIntervals, kTxt, ExportIntervalsText},
    {kIntervals, kXls, ExportIntervalsXls},
    {kStrokeData, kQlo, ExportStrokeDataQiLo},
    {kStrokeData, kTxt, StrokeDataText},
    {kStrokeData, kXls, ExportStrokeDataXls},
    {kStroke, AnyFileType, WriteVtrFile},
    {ContentTraining, kVes, WriteVesFile},
    {ContentTraining, FileTypeVtg, WriteVtgFile},
    {ContentTraining, kFitlog, ExportFitlog},
    {ContentRow, kVes, WriteVesFile},
    {ContentRow, FileTypeVtg, WriteVtgFile},
    {ContentRow, kFitlog, ExportFitlog},
    {ContentUser, FileTypeVtg, WriteVtgFile},
    {ContentUser, kIni, WriteIniFile},
    {ContentManual, AnyFileType, WriteVtgFile},
    {kFullStrokeData, AnyFileType, ExportFullStrokeData},
};

struct FilterKind {
    std::string_view prefix;
    std::uint8_t contentKind;
};

constexpr FilterKind kFilterKinds[] = {
    {"TRAI", ContentTraining}, {"SESS", ContentTraining}, {"FITL", ContentTraining},
    {"USER", ContentUser},     {"INTE", kIntervals},      {"STRO", kStrokeData},
    {"FORC", kForceCurves},    {"FULL", kFullStrokeData},
};

std::string WithoutExtension(const std::string& fileName) {
    const std::string_view ext = FileExtension(fileName);
    return fileName.substr(0, fileName.size() - ext.size());
}

// The save content kind of a training file: a training without data is a user file, a
// live recording becomes an ordinary training once it is on disk.
std::uint8_t SavedContentKind(const TTraining& training, std::uint8_t contentKind) {
    if (IsTrainingEmpty(training)) return ContentUser;
    if (training.Header.ContentType == ContentManual) return ContentManual;
    if (contentKind == ContentRow) return ContentTraining;
    return contentKind;
}

// True when field holds what storing the real name there gives.
bool StandsFor(const ShortString<255>& field, const std::string& real) {
    if (real.empty()) return false;
    ShortString<255> stored;
    stored.set(real);
    return stored.bytes() == field.bytes();
}

}  // namespace

std::string SaveFilterText() {
    std::string text;
    for (const SaveFilter& f : SaveFilters) {
        text.append(f.description).append("|").append(f.pattern).append("|");
    }
    return text;
}

std::uint8_t ContentKindOfFilter(std::string_view description) {
    const std::string prefix = UpperCaseAscii(description.substr(0, 4));
    for (const FilterKind& k : kFilterKinds) {
        if (k.prefix == prefix) return k.contentKind;
    }
    return 0;
}

TrainingWriter SaveWriterFor(std::uint8_t contentKind, std::uint8_t fileType) {
    for (const WriterRow& row : kWriters) {
        if (row.contentKind == contentKind && (row.fileType == AnyFileType || row.fileType == fileType)) {
            return row.writer;
        }
    }
    return nullptr;
}

std::string GetTrainingFileName(const TTraining& training) { return GetTrainingFileName(training, {}); }

std::string GetTrainingFileName(const TTraining& training, const TrainingFileNames& names) {
    const TVtgHeader& header = training.Header;
    const std::string own = header.FileName.str();
    if (own == "?") return {};
    if (!own.empty()) return RealFileName(header.FileName, names.own);
    return RealFileName(header.OrgFileName, names.original);
}

std::string RealFileName(const ShortString<255>& field, const std::string& real) {
    return StandsFor(field, real) ? real : field.str();
}

bool ReadFromForeignFile(const TTraining& training, const TrainingFileNames& names) {
    const TVtgHeader& header = training.Header;
    const std::string own = header.FileName.str();
    const std::string original = header.OrgFileName.str();
    if ((!own.empty() && own != "?") || original.empty() || original == "?") return false;
    return !(names.originalExported && StandsFor(header.OrgFileName, names.original));
}

std::uint8_t DescribeWrittenFile(TTraining& training, const std::string& name, std::uint8_t targetCode,
                                 std::uint8_t contentKind, bool newGuid) {
    TVtgHeader& header = training.Header;
    std::memcpy(training.Magic, VtgMagic, sizeof training.Magic);
    training.Version = GetProgramVersion();
    // The size of what is held now, before the trailing strokes without time go.
    const std::int32_t dataSize = TrainingDataSize(training);
    if (newGuid || IsNullGuid(header.Guid)) CreateGuidOrDefault(header.Guid);
    if (targetCode == FileTypeVtg) {
        contentKind = SavedContentKind(training, contentKind);
        header.FileName.set(name);
        header.FileType = FileTypeVtg;
        header.ContentType = contentKind;
        header.SaveTime = Now();
        header.DataSize = dataSize;
    } else {
        // An export: the own file (name, save time, size, codes) still describes the
        // training; the exported file is recorded as the original one.
        header.OrgFileName.set(name);
        header.OrgFileType = targetCode;
        header.OrgContentType = contentKind;
        header.OrgDate = Now();
    }
    // A session still being rowed has its summary written only when it ends: the file
    // gets the one shown, that of the strokes rowed so far.
    training.Workout = ShownWorkout(training);
    SetStrokeCount(training, -1);
    return contentKind;
}

bool SaveTrainingAs(const std::string& fileName, const TTraining& training, std::uint8_t contentKind) {
    if (fileName.empty()) return false;
    std::error_code ec;
    const std::string folder = fs::absolute(fs::path(fileName), ec).parent_path().string();
    if (ec || !ForceFolders(folder)) {
        Host().showError("Cannot create folder \"" + folder + "\": \"" + fileName + "\" was not written.");
        return false;
    }
    const TrainingWriter writer = SaveWriterFor(contentKind, GetFileTypeCode(fileName));
    if (writer == nullptr) {
        Host().showError("Content \"" + std::string(ContentTypeName(contentKind)) + "\" cannot be saved as a \"" +
                         std::string(FileExtension(fileName)) + "\" file: \"" + fileName + "\" was not written.");
        return false;
    }
    // The writer replaces the file only once it is complete, so a failure keeps the old one.
    return writer(fileName, training, true);
}

bool SaveTrainingDialog(std::string& fileName, const std::string& initialDir, TTraining& training,
                        const SaveDialogFn& dialog) {
    TrainingFileNames names;
    return SaveTrainingDialog(fileName, initialDir, training, names, dialog);
}

bool SaveTrainingDialog(std::string& fileName, const std::string& initialDir, TTraining& training,
                        TrainingFileNames& names, const SaveDialogFn& dialog) {
    std::string name = fileName;
    fileName.clear();
    const TVtgHeader& header = training.Header;
    std::uint8_t targetCode = 0;
    std::uint8_t contentKind = 0;
    const bool fromDialog = name.empty();
    if (!fromDialog && GetFileTypeCode(name) == FileTypeVtg) {
        // A training file stays one. Headers of older files carry no codes (0): they are
        // saved as trainings rather than not at all.
        targetCode = FileTypeVtg;
        contentKind = header.ContentType;
        if (SaveWriterFor(contentKind, FileTypeVtg) == nullptr) contentKind = ContentTraining;
    } else if (!fromDialog) {
        targetCode = header.OrgFileType;
        contentKind = header.OrgContentType;
    } else {
        if (!dialog) return false;
        const SaveDialogRequest request{std::string(SaveDialogTitle), initialDir,
                                        WithoutExtension(GetTrainingFileName(training, names)), SaveFilterText(), 1,
                                        std::string(SaveDefaultExtension)};
        const std::optional<SaveDialogChoice> choice = dialog(request);
        if (!choice || choice->fileName.empty()) return false;
        const int index = std::clamp(choice->filterIndex, 1, static_cast<int>(SaveFilters.size()));
        const SaveFilter& filter = SaveFilters[static_cast<std::size_t>(index - 1)];
        name = choice->fileName;
        // A name typed without extension takes the chosen filter's.
        if (FileExtension(name).empty()) name += std::string(filter.pattern.substr(1));
        targetCode = GetFileTypeCode(name);
        contentKind = ContentKindOfFilter(filter.description);
    }
    const TTraining before = training;
    const bool foreign = ReadFromForeignFile(training, names);
    contentKind = DescribeWrittenFile(training, name, targetCode, contentKind, fromDialog);
    training.Header.Modified = 0;  // as a written training file stores it
    if (!SaveTrainingAs(name, training, contentKind)) {
        training = before;
        training.Header.Modified = 1;
        return false;
    }
    // Only a training file saves the training; after an export it is as unsaved as before.
    if (targetCode != FileTypeVtg) training.Header.Modified = before.Header.Modified;
    if (targetCode == FileTypeVtg) {
        names.own = name;
    } else {
        names.original = name;
        names.originalExported = !foreign;
    }
    fileName = name;
    return true;
}

}  // namespace pelm
