#pragma once
// What a chart window needs of the main window: the registry of open trainings, a few
// options and the layout actions. The main window implements it; tests hand the window
// a small fake registry.
//
// Trainings are addressed by their index in the registry, which is valid only for the
// moment (activating another window renumbers them).
#include <cstdint>
#include <string>

#include "core/untSave.h"
#include "core/untTypes.h"

class QAction;

namespace pelm {

class TMDIChild;

class IChartHost {
public:
    virtual ~IChartHost() = default;
    // ---- Registry ----
    // Open training windows that are not closing.
    virtual int TrainingCount() const = 0;
    // Training index's record (nullptr when there is none). Changes to it are the
    // training's own: the caller announces them through TrainingsChanged.
    virtual TTraining* TrainingRef(int index) = 0;
    // The file training index was read from or last written to, by the name the file
    // system knows (the header keeps only its Windows-1252 copy); empty when it has none.
    virtual std::string TrainingFileName(int index) {
        const TTraining* training = TrainingRef(index);
        return training != nullptr ? GetTrainingFileName(*training) : std::string();
    }
    // The training's window is among the document windows (-1: none).
    virtual int MDIIndexOfTraining(int index) const = 0;
    // A training's data or display fields changed: every chart window and the row window
    // refresh, this one included.
    virtual void TrainingsChanged(TMDIChild* sender) = 0;
    // The training's window marks itself modified and shows its chart settings again.
    virtual void TrainingModified(int index) = 0;
    // Brings the training's window to the front.
    virtual void ShowTraining(int index) = 0;

    // ---- Options ----
    virtual bool CanChangeOptions() const = 0;
    virtual bool InverseColor() const = 0;
    // DescribeHeader parts of the training lists.
    virtual std::uint8_t TrainingsLegend() const = 0;
    virtual std::string LastDir() const = 0;
    virtual void SetLastDir(const std::string& folder) = 0;

    // ---- Dialogs and actions ----
    // The chart options of one training (colour, pen style and width); true on OK.
    virtual bool ExecuteChartOptions(TTraining& training) = 0;
    // The main window's layout actions (checkable); nullptr where there are none.
    virtual QAction* LayoutDataAction() const = 0;
    virtual QAction* LayoutTrainingsAction() const = 0;
};

}  // namespace pelm
