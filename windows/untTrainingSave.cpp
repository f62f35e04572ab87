/*
 * Writes the training record of a window to a .vtg file. SaveTrainingToFile is the entry point: it
 * asks for a name through the save dialog when none is given, and it refuses every non-.vtg type.
 * It then lets DescribeVtgFile make the header describe the file about to be written, and writes
 * it. A copy of the record taken beforehand is restored if the folder cannot be created or the
 * write fails, so the record describes only a file that was actually written. GetTrainingFileName
 * supplies the name shown in the dialog.
 */
#include "windows/untTrainingSave.h"

#include <QString>
#include <cstring>
#include <filesystem>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untCompute.h"
#include "core/untFiles.h"
#include "core/untHost.h"
#include "core/untVtg.h"
#include "platform/datetime.h"
#include "ui/untFileDialog.h"

namespace pelm {

namespace {

std::string AskFileName(const std::string& lastDir, const TTraining& training, QWidget* parent) {
    // The dialog proposes the training's current file name without folder or extension. For
    // example, "C:/runs/session.vtg" with lastDir "D:/t" becomes "D:/t/session".
    std::filesystem::path proposed = std::filesystem::path(GetTrainingFileName(training)).filename();
    proposed.replace_extension();
    if (!lastDir.empty()) proposed = std::filesystem::path(lastDir) / proposed;
    const QString chosen = FileDialogs().getSaveFileName(parent, QStringLiteral("Export training session"),
                                                         QString::fromStdString(proposed.string()),
                                                         QStringLiteral("Trainings (*.vtg)"));
    // An empty result means the dialog was cancelled, and the caller treats it as no save.
    if (chosen.isEmpty()) return {};
    std::string name = chosen.toStdString();
    if (FileExtension(name).empty()) name += ".vtg";  // the dialog's default extension
    return name;
}

// The header fields that describe a training file written now under name.
void DescribeVtgFile(TTraining& training, const std::string& name, bool newGuid) {
    TVtgHeader& header = training.Header;
    // The magic bytes and the program version are always overwritten, so a record loaded from
    // another file type is stamped as a .vtg written by this program.
    std::memcpy(training.Magic, VtgMagic, sizeof training.Magic);
    training.Version = GetProgramVersion();
    // A new GUID is made when asked for or when none exists yet; a plain re-save under a known
    // name keeps the existing identity.
    if (newGuid || IsNullGuid(header.Guid)) CreateGuidOrDefault(header.Guid);
    std::uint8_t content = header.ContentType;
    // An empty training is marked as user content. Row content is promoted to training content;
    // every other content type is kept.
    if (IsTrainingEmpty(training)) {
        content = ContentUser;
    } else if (content == ContentRow) {
        content = ContentTraining;
    }
    // Only the first 255 characters of the name are stored in the header field.
    header.FileName.set(name.substr(0, 255));
    header.FileType = FileTypeVtg;
    header.ContentType = content;
    header.SaveTime = Now();
    SetStrokeCount(training, -1);
    // The data size is computed after all other header changes, including the stroke count reset
    // just above.
    header.DataSize = TrainingDataSize(training);
}

}  // namespace

std::string GetTrainingFileName(const TTraining& training) {
    const std::string own = training.Header.FileName.str();
    // "?" in the header is treated as no name at all, and in that case the original file name is
    // not used either.
    if (own == "?") return {};
    if (!own.empty()) return own;
    return training.Header.OrgFileName.str();
}

bool SaveTrainingToFile(std::string& fileName, const std::string& lastDir, TTraining& training,
                        QWidget* parent) {
    bool fromDialog = false;
    if (fileName.empty()) {
        fileName = AskFileName(lastDir, training, parent);
        if (fileName.empty()) return false;
        // A name picked in the dialog also requests a new GUID from DescribeVtgFile.
        fromDialog = true;
    }
    if (GetFileTypeCode(fileName) != FileTypeVtg) {
        Host().showError("Saving in the format \"" + std::string(FileExtension(fileName)) +
                         "\" is not available yet; training sessions can be saved as .vtg files only.");
        // The name is cleared so the caller does not keep an unsaved name as the training's file
        // name.
        fileName.clear();
        return false;
    }
    // The whole record is copied, not only the header, because DescribeVtgFile also changes the
    // magic, the version and the stroke count.
    const TTraining before = training;
    DescribeVtgFile(training, fileName, fromDialog);
    training.Header.Modified = 0;
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    // A bare file name has an empty parent path, so no folder needs to be created for it.
    bool ok = folder.empty() || ForceFolders(folder);
    if (!ok) {
        Host().showError("Cannot create folder \"" + folder + "\".");
    } else {
        ok = WriteVtgFile(fileName, training, true);
    }
    if (!ok) {
        // On failure the record is put back as it was before the save and marked modified, so the
        // window still shows unsaved changes.
        training = before;
        training.Header.Modified = 1;
        fileName.clear();
    }
    return ok;
}

}  // namespace pelm
