// TfrmRow: the device's events handed to the stroke road, and what the stroke road asks
// of the window.
#include <QApplication>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/untHost.h"
#include "devices/untInterfaceDV.h"
#include "ui/untMessage.h"
#include "windows/row/row_textpage.h"
#include "windows/row/untRow.h"
#include "windows/row/untRow_pages.h"
#include "windows/training/untTraining.h"

namespace pelm {

namespace {

// Everything after the last slash, or the whole text when it has none, so "DEMO" passes unchanged.
std::string ShortSourceName(const std::string& source) {
    // "ttyUSB0" of "/dev/ttyUSB0": six characters of the path would lose the number.
    const std::size_t slash = source.find_last_of('/');
    return slash == std::string::npos ? source : source.substr(slash + 1);
}

}  // namespace

// ---- Device events -------------------------------------------------------------------

void TfrmRow::InterfaceStateChange(TInterface& sender, TPelmState /*from*/, TPelmState to) {
    // An interface type with no set-up entry hands the logic an empty class name instead of
    // reading through a null pointer.
    const InterfaceSetup* setup = FindInterfaceSetup(sender.InterfaceType());
    logic_.OnStateChange(to, setup ? setup->ClassName : "", sender.GetSourceName());
}

// Panel 1 gets the short source ("DEMO" for the demo source, else the port name) and panel 5 the
// opening text, while the searching message names the type and source in the flow's language.
void TfrmRow::InterfaceOpening(TInterface& sender) {
    const std::string source = sender.Source() == SourceDemo ? std::string("DEMO") : sender.PortName();
    RowStatus(1, ShortSourceName(source));
    RowStatus(5, "Opening ...");
    ShowMessageWindow(QString::fromStdString(
        SearchingMessage(InterfaceTypeName(sender.InterfaceType()), sender.GetSourceName(), flow_->Language)));
    WatchMessageWindow();
}

// Each state event enables the connect button again before the logic updates the record; the Text
// page is refreshed on open, its timer stops on pause and on closing and starts again on continue.
void TfrmRow::InterfaceOpened(TInterface& /*sender*/) {
    btnConnect->setEnabled(true);
    logic_.OnOpened();
    tshText->UpdateTextPage();
}

void TfrmRow::InterfacePaused(TInterface& /*sender*/) {
    btnConnect->setEnabled(true);
    logic_.OnPaused();
    tshText->StopTimer();
}

void TfrmRow::InterfaceContinued(TInterface& /*sender*/) {
    btnConnect->setEnabled(true);
    logic_.OnContinued();
    tshText->StartTimer();
}

void TfrmRow::InterfaceClosing(TInterface& /*sender*/) {
    logic_.OnClosing();
    tshText->StopTimer();
}

void TfrmRow::InterfaceClosed(TInterface& /*sender*/) {
    btnConnect->setEnabled(true);
    logic_.OnClosed();
}

// The logic takes the error first; the box itself is only posted, so this event returns before
// anything modal opens.
void TfrmRow::InterfaceError(TInterface& /*sender*/, const std::string& text) {
    btnConnect->setEnabled(true);
    logic_.OnError(text);
    // Modal: shown once the device event returned.
    PostErrorBox(DeviceErrorText(text));
}

void TfrmRow::InterfaceProtocolError(TInterface& /*sender*/) { logic_.OnProtocolError(); }

// One sample per raw reading; only a TDVInterface sender adds the calculating flag, whether all
// magnets are valid (the flywheel turning) and its pulse indicator in panel 2, any other sender
// leaves those fields at their defaults.
void TfrmRow::DVInterfaceRawData(TInterface& sender, double wheel, int heartRaw, int heartCorrected) {
    RawSample sample;
    sample.wheel = wheel;
    sample.heartRaw = heartRaw;
    sample.heartCorrected = heartCorrected;
    if (auto* dv = dynamic_cast<TDVInterface*>(&sender)) {
        sample.calculating = dv->DoCalculate;
        sample.flywheelTurning = dv->Calculator().AllMagnetsValid();
        RowStatus(2, dv->GetPulseIndicator());
    }
    logic_.OnRawData(sample);
}

void TfrmRow::DVInterfaceStartingStroke(TInterface& /*sender*/) { logic_.OnStartingStroke(); }

// The time step dt is not passed on; the logic gets pulse, length and force only.
void TfrmRow::DVInterfaceForceData(TInterface& /*sender*/, int puls, double length, double force, double /*dt*/) {
    logic_.OnForceData(puls, length, force);
}

void TfrmRow::DVInterfaceStartingRecover(TInterface& /*sender*/) { logic_.OnStartingRecover(); }

void TfrmRow::InterfaceStrokeData(TInterface& /*sender*/, const TVtgStrokeData& stroke) {
    logic_.OnStrokeData(stroke);
    tshText->StartTimer();  // the Text page steps from the first stroke on
}

void TfrmRow::InterfaceForceCurve(TInterface& /*sender*/, const TVtgForceCurve& curve) { logic_.OnForceCurve(curve); }

// The searching message goes and the caption is brought back before the not-found box is posted.
void TfrmRow::YRInterfaceNotFound(TInterface& /*sender*/) {
    HideMessageWindow();
    UpdateButtonCaption();
    PostErrorBox(RowMessage(RowText::MonitorNotFound, flow_->Language));
}

// The monitor's workout settings are not used here; only the waiting message is shown.
void TfrmRow::YRInterfaceStartingWorkout(TInterface& /*sender*/, const TVtgIni& /*settings*/) {
    ShowMessageWindow(QString::fromStdString(RowMessage(RowText::MonitorWaitingForWorkout, flow_->Language)));
    WatchMessageWindow();
}

void TfrmRow::YRInterfaceWorkoutStarted(TInterface& /*sender*/) { logic_.OnWorkoutStarted(); }

// ---- What the stroke road asks -------------------------------------------------------

void TfrmRow::RowLog(const std::string& line) { memLog->appendPlainText(QString::fromStdString(line)); }

// Panel 0 holds the connect button, so only panels 1 to 5 take text; any other number is ignored.
void TfrmRow::RowStatus(int panel, const std::string& text) {
    if (panel >= 1 && panel <= 5) StatusBar->SetText(panel, QString::fromStdString(text));
}

void TfrmRow::RowHideMessage() { HideMessageWindow(); }

void TfrmRow::RowTone(unsigned frequencyHz, int durationMs) { Host().tone(frequencyHz, durationMs); }

void TfrmRow::RowDriveEnded() {
    // Once per drive the force-curve table and the analysis windows show the record as
    // it stands; the stroke table follows each stroke.
    UpdateLeftChart();
    // qobject_cast gives null both for another window class and once the guarded training widget
    // is gone, so the force curves are then skipped.
    if (auto* training = qobject_cast<TfrmTraining*>(trainingWidget_.data())) training->UpdateForceCurves();
    if (seams_.TrainingListChanged) seams_.TrainingListChanged(false);
}

// The repaint lets the status bar's ruler follow the stroke just shown.
void TfrmRow::RowStrokeShown() {
    RefreshRightChart();
    StatusBar->update();
}

// With no training window nothing happens; a stroke refresh on a TfrmTraining hands it only the
// last stroke, while any other refresh, or another window class, has the window reload the whole
// record.
void TfrmRow::RowTrainingChanged(TrainingRefresh what) {
    ITrainingWindow* window = TrainingWindow();
    if (!window) return;
    auto* training = dynamic_cast<TfrmTraining*>(window);
    if (what == TrainingRefresh::Strokes && training) {
        training->StrokeStored(logic_.LastStroke());
    } else {
        window->UpdateTraining();
    }
}

// The raw samples are cleared before the diagnostics are drawn, so the Data page shows the empty
// session; both charts are rebuilt and the analysis windows listed again without selecting the
// first.
void TfrmRow::RowSessionReset() {
    ClearRawSamples();
    RenderDiagnostics();
    UpdateLeftChart();
    UpdateRightChart();
    if (seams_.TrainingListChanged) seams_.TrainingListChanged(false);
}

void TfrmRow::RowStateChanged() {
    UpdateButtonCaption();
    StatusBar->update();
}

void TfrmRow::RowRowingTime(double days) {
    if (seams_.AddRowingTime) seams_.AddRowingTime(days);
}

// While the window is closing nothing is saved from here.
void TfrmRow::RowSaveLayout() {
    if (!closing_) SaveLayout(GetIniFileName(1));
}

// Only an interface that is opening, opened or paused is closed; with no current interface or in
// any other state nothing happens.
void TfrmRow::RowCloseInterface() {
    if (TInterface* iface = flow_->CurrentInterface()) {
        const TPelmState s = iface->State();
        if (s == dvsOpening || s == dvsOpened || s == dvsPaused) iface->Close();
    }
}

}  // namespace pelm
