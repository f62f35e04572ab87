// The main window: opening files (menu, dialog, drops, command line), new trainings and
// the actions Save and Save As.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "app/untDesktop.h"
#include "app/untMain.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untFiles.h"
#include "core/untHost.h"
#include "core/untSave.h"
#include "platform/asciicase.h"
#include "platform/binfile.h"
#include "ui/file_urls.h"
#include "ui/filenames.h"
#include "ui/untColors.h"
#include "ui/untFileDialog.h"
#include "ui/untPanelBar.h"
#include "windows/training/untTraining.h"

namespace pelm {

namespace {

// Returns the folder of fileName with a trailing delimiter, or an empty string when the name has
// no folder part: "data/a.csv" gives "data" plus a delimiter, while "a.csv" gives "".
std::string FolderWithDelimiter(const std::string& fileName) {
    const std::string folder = std::filesystem::path(fileName).parent_path().string();
    return folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
}

}  // namespace

// An empty name counts as Missing without touching the file system.
TOpenRefusal CheckOpenable(const std::string& fullName) {
    if (fullName.empty()) return TOpenRefusal::Missing;
    std::error_code ec;
    // The error-code overload never throws; the none type, which a status that could not be read
    // leaves, falls through below as openable.
    const std::filesystem::file_status status = std::filesystem::status(fullName, ec);
    switch (status.type()) {
        case std::filesystem::file_type::not_found: return TOpenRefusal::Missing;
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::regular: return TOpenRefusal::None;
        case std::filesystem::file_type::directory: return TOpenRefusal::Folder;
        default: return TOpenRefusal::NotRegular;
    }
}

// Gives the message shown for a refusal; None gives an empty string.
std::string OpenRefusalText(TOpenRefusal refusal, const std::string& fullName) {
    switch (refusal) {
        case TOpenRefusal::None: return {};
        case TOpenRefusal::Missing: return "File \"" + fullName + "\" not found.";
        case TOpenRefusal::Folder: return "\"" + fullName + "\" is a folder, not a file.";
        case TOpenRefusal::NotRegular:
            return "\"" + fullName + "\" is not a regular file (it is a pipe, socket or device).";
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

// ---- Opening -------------------------------------------------------------------------

void TfrmMain::OpenAnyFile(const std::string& fileName) {
    // A name whose type code is 3 goes to OpenDesktop; every other name opens as a training with
    // the ini file at index 0.
    if (GetFileTypeCode(fileName) == 3) {
        OpenDesktop(fileName);
        return;
    }
    OpenFile(GetIniFileName(0), fileName);
}

void TfrmMain::ReadProgress(double fraction) { SetProgressFraction(fraction); }

// Changes the color only when UniqueColors is set and the color matches one already in use. It
// then takes the first UniqueColors entry that is not in use, and keeps the color if every entry
// is taken. Black is always counted as used, so a black training is recolored even when it is
// alone. The training being opened is not a child yet, so it is not counted.
void TfrmMain::ApplyUniqueColor(TTraining& training) const {
    if (!Settings.UniqueColor) return;
    std::vector<TColor> used{clBlack};
    for (int i = 0; i < MDIChildCount(); ++i) {
        if (auto* window = dynamic_cast<TfrmTraining*>(MDIChildren(i))) {
            const TColor color = window->TrainingRecord().Header.Color;
            if (std::find(used.begin(), used.end(), color) == used.end()) used.push_back(color);
        }
    }
    TColor& color = training.Header.Color;
    if (std::find(used.begin(), used.end(), color) == used.end()) return;
    for (TColor candidate : UniqueColors) {
        if (std::find(used.begin(), used.end(), candidate) == used.end()) {
            color = candidate;
            return;
        }
    }
}

// The window is added to the MDI area before its settings and appearance are loaded. The name is
// passed on as the caller gave it.
void TfrmMain::ShowNewTraining(TfrmTraining* window, const std::string& iniFile, const std::string& fileName) {
    AddMDIChild(window);
    window->LoadSettings(iniFile, static_cast<TWindowSizeMode>(Settings.WindowSize), fileName);
    const TColor formColor = AppearanceFormColor();
    window->UpdateAppearance(font(), Settings.TextColor, formColor, Settings.WindowColor);
    window->UpdateTraining();
    TrainingListChanged(true);
    UpdateActions();
}

TfrmTraining* TfrmMain::OpenFile(const std::string& iniFile, const std::string& fileName) {
    std::error_code ec;
    // The name is made absolute and normalized. An empty name stays empty, and a failed absolute()
    // yields an empty path, so both are refused as Missing.
    const std::string full = fileName.empty() ? fileName : std::filesystem::absolute(fileName, ec).lexically_normal().string();
    if (const TOpenRefusal refusal = CheckOpenable(full); refusal != TOpenRefusal::None) {
        Host().showError(OpenRefusalText(refusal, full));
        SetStatusText({});
        // Only a file that is gone leaves the list: a folder given by mistake says so.
        if (refusal == TOpenRefusal::Missing) RemoveRecentFile(full);
        return nullptr;
    }
    // Where the user works again, the remains of saves killed there go.
    RemoveSaveLeftovers(std::filesystem::path(full).parent_path().string());
    SetStatusText(QStringLiteral("Opening file \"%1\" ...").arg(FileNameToQString(full)));
    // Draws the status text at once, before the read below holds the thread.
    StatusPanels->repaint();
    // Type code 0 is reported as an unsupported extension.
    if (fileReader_->GetFileTypeCode(full) == 0) {
        Host().showError("Extension \"" + std::string(FileExtension(full)) + "\" not supported.");
        SetStatusText({});
        return nullptr;
    }
    TTraining training;
    // Progress goes to the progress display. A failed read only clears the status and opens no
    // window.
    if (!fileReader_->ReadTrainingFile(full, training, true, [this](double f) { ReadProgress(f); })) {
        SetStatusText({});
        return nullptr;
    }
    ApplyUniqueColor(training);
    // A file that is not a training starts at stroke 1, and Active is 1 only when it holds more
    // than one stroke.
    if (training.Header.ContentType != ContentTraining) {
        training.Header.Active = training.Strokes.size() > 1 ? 1 : 0;
        training.Header.CurrentStroke = 1;
    }
    // Each opened window gets a fresh document key, so opening the same file twice gives two
    // distinct trainings.
    training.DocumentKey = NewTrainingId();
    auto* window = new TfrmTraining(this, this);
    window->TrainingRecord() = std::move(training);
    window->SetReadFileName(full);
    ShowNewTraining(window, iniFile, fileName);
    ++Statistics.FilesOpened;
    // The last folder and the recent list are updated only after a successful open, always with
    // the full name.
    Settings.LastDir = FolderWithDelimiter(full);
    AddRecentFile(full);
    SetStatusText({});
    return window;
}

// Counts the trainings titled "Anyone" plus an optional number, compared by ASCII case only. A
// plain match raises n by one; a larger number sets n to that number plus one. For example,
// "Anyone" then "Anyone5" gives 1 and then 6, while the reverse order gives 6 and then 7. With no
// match the result is 0.
int TfrmMain::NextAnyoneNumber() const {
    int n = 0;
    for (const auto& [index, window] : CountedTrainings()) {
        (void)index;
        const std::string title = window->TrainingRecord().Header.Title.str();
        if (title.size() < 6 || !SameTextAscii(std::string_view(title).substr(0, 6), "Anyone")) continue;
        const std::string rest = title.substr(6);
        int value = 0;
        // The rest must be non-empty, hold only digits and signs, and parse as an int; otherwise
        // it counts as a plain match.
        const bool number = !rest.empty() && rest.find_first_not_of("0123456789+-") == std::string::npos &&
                            TryStrToInt(rest, value);
        n = number && value > n ? value + 1 : n + 1;
    }
    return n;
}

TfrmTraining* TfrmMain::NewTraining(const std::string& iniFile) {
    const int n = NextAnyoneNumber();
    const int id = NewTrainingId();
    auto* window = new TfrmTraining(this, this);
    TTraining& training = window->TrainingRecord();
    InitTraining(training);
    training.DocumentKey = id;
    // A result of 0 keeps the default title. Otherwise the number is appended and the title is cut
    // to 255 characters.
    if (n > 0) training.Header.Title.set((training.Header.Title.str() + std::to_string(n)).substr(0, 255));
    ShowNewTraining(window, iniFile, {});
    return window;
}

void TfrmMain::FileOpenExecute() {
    const OpenFilterText filter = BuildOpenFilter(OpenKindsAll, true, true, true);
    const QStringList entries = QtFilterEntries(filter.filter);
    // filterIndex is 1-based. QStringList::value gives an empty string when the index is out of
    // range, so no filter is preselected.
    const QStringList names = FileDialogs().getOpenFileNames(this, QStringLiteral("Open file"),
                                                             QString::fromStdString(Settings.LastDir),
                                                             entries.join(QStringLiteral(";;")),
                                                             entries.value(filter.filterIndex - 1));
    // The names open in the dialog's order, and the window switcher is refreshed once after all of
    // them.
    for (const QString& name : names) OpenAnyFile(FileNameToStd(name));
    UpdateWindowSwitcher();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted here; dropEvent keeps only the local paths.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // The names' own bytes, as the browse list's paste and drop read them.
    for (const std::string& path : LocalPaths(urls)) OpenAnyFile(path.substr(0, 4096));
    UpdateWindowSwitcher();
}

// ---- Actions -----------------------------------------------------------------------------

void TfrmMain::SaveActiveTraining(bool askName) {
    // For a row window, the target is the training of its session.
    QWidget* active = ActiveMDIChild();
    auto* training = dynamic_cast<ITrainingWindow*>(active);
    if (auto* row = dynamic_cast<IRowWindow*>(active)) training = TrainingWindowById(row->SessionTrainingId());
    auto* exporter = dynamic_cast<IStrokeExport*>(active);
    // A window that only exports strokes handles Save As by exporting; a plain Save does nothing
    // there.
    if (training == nullptr && exporter != nullptr && askName) {
        exporter->ExportStroke();
        return;
    }
    if (training == nullptr) return;
    // A shortcut or a toolbar button leaves the focus in the edit being typed in.
    if (!training->TakeEditInProgress()) return;
    // An empty name makes SaveTrainingAs ask for one; otherwise the training is saved under its
    // current file name.
    training->SaveTrainingAs(askName ? std::string() : training->TrainingFileName());
    UpdateActions();
    UpdateWindowSwitcher();
}

void TfrmMain::ConnectFileActions() {
    connect(FileNew, &QAction::triggered, this, [this] {
        // A new training uses the ini file at index 0, and the switcher is refreshed so it lists
        // the new window.
        NewTraining(GetIniFileName(0));
        UpdateWindowSwitcher();
    });
    connect(FileOpen, &QAction::triggered, this, [this] { FileOpenExecute(); });
    connect(FileSave, &QAction::triggered, this, [this] { SaveActiveTraining(false); });
    connect(FileSaveAs, &QAction::triggered, this, [this] { SaveActiveTraining(true); });
}

}  // namespace pelm
