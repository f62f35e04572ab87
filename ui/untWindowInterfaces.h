#pragma once
// What the main window asks of the windows it creates and talks to. The windows derive
// from their widget base (TMDIChild, TFormDialog) and from one of these; the main window
// finds them among its document windows with dynamic_cast, so tests can use small fakes.
#include <QFont>
#include <string>

#include "core/untFiles.h"
#include "core/untSave.h"
#include "core/untTypes.h"

class QAction;

namespace pelm {

// How a new window is placed (the main window's WindowSize option).
enum TWindowSizeMode : int { wsmDefault = 0, wsmByFile = 1, wsmMaximized = 2, wsmFull = 3 };

// The appearance every window takes from the main window.
class IAppearance {
public:
    virtual ~IAppearance() = default;
    virtual void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor,
                                  TColor listColor) = 0;
};

// A training document window: holds one training record by value; its document key
// (TrainingRecord().DocumentKey) is the window id handed out by the main window.
class ITrainingWindow : public virtual IAppearance {
public:
    // Set once the window accepted to close, while it is still among the document windows.
    virtual bool Closing() const = 0;
    virtual TTraining& TrainingRecord() = 0;
    // fileName: the name the window was opened from, as given (empty for a new training).
    virtual void LoadSettings(const std::string& iniFile, TWindowSizeMode placement,
                              const std::string& fileName) = 0;
    virtual void SaveSettings(const std::string& iniFile) = 0;
    // The record changed: refresh everything shown.
    virtual void UpdateTraining() = 0;
    // Saves under fileName, or asks for a name when it is empty. True when saved.
    virtual bool SaveTrainingAs(const std::string& fileName) = 0;
    // The name Save writes (GetTrainingFileName): a window that keeps the file's real
    // name gives that rather than the header's Windows-1252 copy of it.
    virtual std::string TrainingFileName() { return GetTrainingFileName(TrainingRecord()); }
    // True when closing the window writes its training to a file of its own: the
    // automatic save is on and has a file to write it to.
    virtual bool SavesAutomatically() { return false; }
    // A value typed but not yet taken into the record (it is taken when the focus leaves
    // it): a save takes it first, so what the user sees is what is written.
    virtual bool EditInProgress() const { return false; }
    // False when the value cannot be taken; the user has been told why.
    virtual bool TakeEditInProgress() { return true; }
};

// The analysis windows (summary, intervals, stroke data, force curves, session, race).
class IChartWindow : public virtual IAppearance {
public:
    virtual void CopyDataExecute() = 0;
    // A training window closed: refill the list; close when no training is left.
    virtual void TrainingRemoved() = 0;
    // Rebuild the list from the main window's trainings.
    virtual void FillTrainings(bool selectFirst) = 0;
    virtual void GetTrainingCaption(int index, std::string& caption) = 0;
    virtual void UpdateInfo() = 0;
    virtual void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) = 0;
    virtual void SaveSettings(const std::string& iniFile) = 0;
    // The list's click handler: re-reads the trainings' active flags and redraws.
    virtual void clbTrainingsClick() = 0;
    // Applies the main window's layout action (nullptr: push this window's state).
    virtual void UpdateLayout(QAction* action) = 0;
    // toFile: save the chart as a picture; otherwise copy it to the clipboard.
    virtual void CopyChart(bool toFile) = 0;
    // Interval of the play timer (force-curve and session windows; others ignore it).
    virtual void SetPlayInterval(int milliseconds) = 0;
};

// A window that shows the short names of the stroke or training parameters in lists,
// grid headings, menus or value cells. A language choice renames them in the catalogues;
// the window then shows the new names at once instead of at its next rebuild.
class IParameterNames {
public:
    virtual ~IParameterNames() = default;
    virtual void ParameterNamesChanged() = 0;
};

// The force-curve and session windows: Save As exports the stroke they show.
class IStrokeExport {
public:
    virtual ~IStrokeExport() = default;
    virtual void ExportStroke() = 0;
};

// The live row window.
class IRowWindow : public virtual IAppearance {
public:
    virtual void SessionChanged() = 0;
    virtual void TrainingsChanged() = 0;
    // Closes the row window when it records into the training with that window id.
    virtual void CloseIfSession(int trainingId) = 0;
    virtual void LoadLayout(const std::string& layoutFile, TWindowSizeMode placement) = 0;
    virtual void SaveLayout(const std::string& layoutFile) = 0;
    // The clicked layout action of the main window (already toggled), or nullptr.
    virtual void ApplyLayout(QAction* action) = 0;
    // The window id of the training it records into.
    virtual int SessionTrainingId() const = 0;
};

class IBrowseWindow : public virtual IAppearance {
public:
    // folder: where to start browsing (empty: the stored folder).
    virtual void LoadSettings(const std::string& iniFile, TWindowSizeMode placement,
                              const std::string& folder) = 0;
    virtual void SaveSettings(const std::string& iniFile) = 0;
};

class ICalendarWindow : public virtual IAppearance {
public:
    virtual void LoadSettings(const std::string& iniFile, TWindowSizeMode placement) = 0;
    virtual void SaveSettings(const std::string& iniFile) = 0;
};

// The dialog that sets up a new live session.
class INewSessionDialog : public virtual IAppearance {
public:
    // Loads a user file ("?" asks for one).
    virtual void OpenUserFile(const std::string& fileName) = 0;
    // Modal; true for OK.
    virtual bool Execute() = 0;
    virtual const TTraining& TrainingRecord() const = 0;
};

// Reading training files, replaceable in tests.
class IFileReader {
public:
    virtual ~IFileReader() = default;
    virtual bool ReadTrainingFile(const std::string& fileName, TTraining& training,
                                  bool showErrors, const ProgressCallback& progress) = 0;
    virtual std::uint8_t GetFileTypeCode(const std::string& fileName) = 0;
};

// The core's readers.
class CoreFileReader : public IFileReader {
public:
    bool ReadTrainingFile(const std::string& fileName, TTraining& training, bool showErrors,
                          const ProgressCallback& progress) override {
        return pelm::ReadTrainingFile(fileName, training, showErrors, progress);
    }
    std::uint8_t GetFileTypeCode(const std::string& fileName) override {
        return pelm::GetFileTypeCode(fileName);
    }
};

}  // namespace pelm
