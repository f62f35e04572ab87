#pragma once
// TfrmRow: the live rowing window. It owns one RowConnectFlow (connect, pause, continue,
// the waits and the close query) and one RowLogic (what the device's events do to the
// record), hands every device event from the first to the second, and binds both to its
// widgets: the connect button in panel 0 of its status bar, the progress ruler (or
// "Warming up") in panel 4, the elapsed time in panel 5, the log page and the value areas.
// It writes into the record of one training window, which it does not own.
//
// Nothing modal runs inside a device event: the results, the automatic close and the
// protocol-error box are posted and run after the event has returned.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/chartmodel.h"
#include "core/qdSettings.h"
#include "core/untTypes.h"
#include "ui/untMDIChild.h"
#include "ui/untWindowInterfaces.h"
#include "windows/row/plugin_host.h"
#include "windows/row/row_connect.h"
#include "windows/row/row_layout.h"
#include "windows/row/row_logic.h"
#include "windows/row/untConnect.h"
#include "windows/values/ValueArea_data.h"

class QAction;
class QCustomPlot;
class QHeaderView;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace pelm {

class IChartHost;
class QtChartRenderer;
class StrokeChartUpdater;
class RowTextPage;
class TValueArea;
class TVideoView;
class TfrmRow;
class RowRawGrid;
class RawTrace;

// The owner-drawn status bar: panel 0 holds the connect button, 1 to 5 are painted.
class RowStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr std::array<int, 6> kWidths{90, 50, 30, 30, 0, 100};  // panel 4 takes the rest

    explicit RowStatusBar(TfrmRow* row);
    void SetText(int panel, const QString& text);
    QString Text(int panel) const { return texts_.at(static_cast<std::size_t>(panel)); }
    // Left edge and width of a panel at the bar's current width.
    QRect PanelRect(int panel) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PaintRuler(QPainter& painter, const QRect& panel) const;

    TfrmRow* row_;
    std::array<QString, 6> texts_;
};

// What the window needs from around it. Every member may stay empty: the defaults are
// the program's own (serial ports and timers over Qt, the settings file, message boxes).
struct RowWindowSeams {
    // What a new interface is built over; default MakeQtInterfaceEnv with Ports.
    std::function<InterfaceEnv(std::uint8_t type)> MakeEnv;
    std::shared_ptr<IPortEnumerator> Ports;
    // The USB look-ups of the adapter interfaces and the thread hand-over of the wireless
    // one, for the flow and the connect dialog; empty members get the Qt ones.
    InterfaceDeps Deps;
    // Replaces the set-up table's maker in the flow and the dialog; null keeps the table.
    RowConnectSeams::MakeInterface Create;
    // The flow's wait timer; default a Qt timer.
    std::function<std::unique_ptr<ITimer>()> MakeTimer;
    // Default: [Connect], [Options] and [Row] of the settings file.
    std::function<RowConnectSettings()> ReadSettings;
    // Default: the connect dialog (TfrmConnect) over the settings file.
    std::function<std::optional<ConnectChoice>(const ConnectChoice&)> ConnectDialog;
    // The end of a session, run after the device event returned. Default: the results
    // (ShowResults) and, with automatic close, the information box and then CloseProgram
    // (shutdown: the computer is switched off once the program ended).
    std::function<void(const SessionEndRequest&)> SessionEnd;
    // The results of the session's record; default the program's modal results dialog.
    std::function<void(const TTraining&)> ShowResults;
    std::function<void(bool shutdown)> CloseProgram;
    // The main window's side of the close: forget the row window, close the training
    // window of the session.
    std::function<void(int trainingId)> SessionClosed;
    // The main window lists its trainings to the analysis windows again
    // (TrainingListChanged), so that they follow the record while it is rowed.
    std::function<void(bool selectFirst)> TrainingListChanged;
    // A language choice renamed the parameters in the catalogues: the main window has
    // its other windows show the new names.
    std::function<void()> ParameterNamesChanged;
    std::function<void()> AddRowingSession;       // RowingSessions + 1
    std::function<void(double days)> AddRowingTime;
    RowOptions Options;
    RowClock Clock;
    // Empty: the user data folder's plugin.so.
    std::string PluginPath;
    // What brings the samples that came since into the Data page, at the screen's
    // refresh; default a Qt timer.
    std::function<std::unique_ptr<ITimer>()> MakeDataTimer;
    // The main window's registry (the reference curves of the other trainings, the
    // InverseColor and CanChangeOptions answers); null: this session alone, options
    // changeable.
    IChartHost* Charts = nullptr;
    // The main window's "Left chart", "Right chart", "Right values" and "Bottom values"
    // actions, whose check marks follow the layout; null where there are none.
    std::array<QAction*, 4> LayoutActions{};
};

class TfrmRow : public TMDIChild,
                public IRowWindow,
                private IRowDeviceEvents,
                private IRowLogicHost {
    Q_OBJECT
public:
    // training: the window whose record the session writes into; must be a QWidget.
    TfrmRow(TMDIMain* owner, ITrainingWindow* training, RowWindowSeams seams = {});
    ~TfrmRow() override;

    // ---- IRowWindow ----
    void SessionChanged() override;
    void TrainingsChanged() override {}
    void CloseIfSession(int trainingId) override;
    void LoadLayout(const std::string& layoutFile, TWindowSizeMode placement) override;
    void SaveLayout(const std::string& layoutFile) override;
    // No action: the main window's four layout actions take the window's flags; the
    // clicked (already toggled) action: the window takes the actions' marks. Then the
    // page is arranged and both charts built again.
    void ApplyLayout(QAction* action) override;
    int SessionTrainingId() const override;
    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;

    // ---- Operations ----
    void btnConnectClick();
    // Esc: ends a wait of the connect flow.
    void CancelWait();
    void ResetSession();
    // The training window reset the record this window records into (its Reset, a
    // workout edit): the session starts again from zero, the device staying connected.
    void RestartSession();
    // The training window is about to save the record on its close: the session being
    // rowed ends first, as a disconnect ends it, so the file holds its summary.
    void EndSession();
    void UpdateButtonCaption();
    // The row window's language (0 English, 1 Dutch; any other value English): its
    // messages, its Text page and the parameter names of the program-wide catalogues.
    void SetLanguage(int index);
    // The connect button takes the focus, so that the space bar or Enter acts on it.
    void FocusDefaultControl();
    // The window became the current one: a message left on the screen goes, the values
    // are repainted and the connect button takes the focus.
    void FormActivate() override;

    // ---- Parts (public so tests look at them as the user would) ----
    RowConnectFlow& Flow() { return *flow_; }
    RowLogic& Logic() { return logic_; }
    TValueData& Values() { return values_; }
    TTraining* Training() const;
    ITrainingWindow* TrainingWindow() const;
    RowStatusBar* StatusBar = nullptr;
    QPushButton* btnConnect = nullptr;
    QStackedWidget* pgcRow = nullptr;
    QPlainTextEdit* memLog = nullptr;
    QWidget* tshAction = nullptr;
    RowTextPage* tshText = nullptr;
    TValueArea* BottomValues = nullptr;  // exist while their area is shown
    TValueArea* RightValues = nullptr;

    // ---- Layout (Action page) ----
    RowLayout& LayoutState() { return layout_; }
    const RowLayout& LayoutState() const { return layout_; }
    // The values of the last load the layout file refused, one line each.
    const std::vector<std::string>& LayoutRefused() const { return layoutRefused_; }
    // The left chart again: the session's two series and the reference curves.
    void UpdateLeftChart();
    // The right side again: the session's stroke-data chart, the video note or nothing.
    void UpdateRightChart();
    // The right chart after one more stroke: extended in place when nothing else changed.
    void RefreshRightChart();
    // The Action page's parts at the page's current size.
    void ArrangeActionPage();
    // A drag of a splitter to the area's new size: beyond the limits it becomes the
    // nearest limit and the step is refused (false).
    bool SetRightValuesWidth(int width);
    bool SetBottomValuesHeight(int height);
    QWidget* pnlCharts = nullptr;
    QWidget* pnlLeft = nullptr;
    QWidget* pnlRight = nullptr;
    QCustomPlot* chtLeft = nullptr;   // exist while their side shows them
    QCustomPlot* chtRight = nullptr;
    TVideoView* vvwVideo = nullptr;  // the camera picture when the right side shows it
    QWidget* splRight = nullptr;  // splitter bars
    QWidget* splBottom = nullptr;
    QMenu* popLeft = nullptr;
    QMenu* popRight = nullptr;
    QtChartRenderer* LeftRenderer() const { return leftRenderer_; }
    QtChartRenderer* RightRenderer() const { return rightRenderer_; }
    // ---- Diagnostic pages ----
    QWidget* tshData = nullptr;
    QPushButton* btnSave = nullptr;
    QTableView* grdData = nullptr;
    QCustomPlot* chtHeart = nullptr;
    QCustomPlot* chtWheel = nullptr;
    RowRawGrid* RawGrid() const { return rawGrid_; }
    // "Save...": the grid as an Excel workbook; false with a message on failure.
    bool SaveDataGrid(const std::string& fileName);
    void btnSaveClick();

    // What the connect dialog of this window is built over, starting from choice.
    ConnectDialogSeams DialogSeams(const ConnectChoice& choice) const;

    // What the status bar's ruler shows.
    bool WarmingUpShown() const;
    // Days rowed so far in the session while its device is connected (open or paused);
    // 0 otherwise, the closed session's time having gone to the statistic already.
    double RowingSoFar() const;
    // Selects the next page (a click on the status bar).
    void NextPage();

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWidgets();
    void BuildValueDisplay();
    void BuildActionPage();
    void BuildDiagnosticPages();
    // Widens the Data page's columns to hold their headings and texts in the current font.
    void FitDataHeadings();
    void BuildPopups();
    void ShowArea(TValueArea*& area, bool shown, const char* name, const char* section, const char* items);
    void SyncLayoutActions(QAction* clicked);
    void RenderLeft();
    void RenderDiagnostics();
    void SetUpRowHeader(QHeaderView* header) const;
    void ClearRawSamples();
    bool CanChangeOptions() const;
    // The menu opens at a right click on the widget while options may be changed.
    void OfferMenu(QWidget* over, QMenu* menu);
    RowConnectSeams MakeFlowSeams();
    void SessionGone();
    void Post(std::function<void()> work);
    void RunSessionEnd(const SessionEndRequest& request);
    void ShowProtocolError(TPelmProtocolSet protocols);
    // An error box after the device event returned, then the focus back on the button.
    void PostErrorBox(std::string text);
    void WatchMessageWindow();

    // ---- IRowDeviceEvents ----
    void InterfaceStateChange(TInterface& sender, TPelmState from, TPelmState to) override;
    void InterfaceOpening(TInterface& sender) override;
    void InterfaceOpened(TInterface& sender) override;
    void InterfacePaused(TInterface& sender) override;
    void InterfaceContinued(TInterface& sender) override;
    void InterfaceClosing(TInterface& sender) override;
    void InterfaceClosed(TInterface& sender) override;
    void InterfaceError(TInterface& sender, const std::string& text) override;
    void InterfaceProtocolError(TInterface& sender) override;
    void DVInterfaceRawData(TInterface& sender, double wheel, int heartRaw, int heartCorrected) override;
    void DVInterfaceStartingStroke(TInterface& sender) override;
    void DVInterfaceForceData(TInterface& sender, int puls, double length, double force, double dt) override;
    void DVInterfaceStartingRecover(TInterface& sender) override;
    void InterfaceStrokeData(TInterface& sender, const TVtgStrokeData& data) override;
    void InterfaceForceCurve(TInterface& sender, const TVtgForceCurve& data) override;
    void YRInterfaceNotFound(TInterface& sender) override;
    void YRInterfaceStartingWorkout(TInterface& sender, const TVtgIni& settings) override;
    void YRInterfaceWorkoutStarted(TInterface& sender) override;

    // ---- IRowLogicHost ----
    void RowLog(const std::string& line) override;
    void RowStatus(int panel, const std::string& text) override;
    void RowHideMessage() override;
    void RowTone(unsigned frequencyHz, int durationMs) override;
    void RowDriveEnded() override;
    void RowRawSample(int index, double wheel, int heartRaw, int heartCorrected) override;
    void RowDriveStarted() override;
    void RowForcePoint(int puls, double length, double force, double shownForce) override;
    void RowCurveReceived() override;
    void RowStrokeShown() override;
    void RowTrainingChanged(TrainingRefresh what) override;
    void RowSessionReset() override;
    void RowStateChanged() override;
    void RowRowingTime(double days) override;
    void RowSaveLayout() override;
    bool RowSessionSavedAutomatically() override;
    void RowCloseInterface() override;
    void RowPostSessionEnd(const SessionEndRequest& request) override;
    void RowPostProtocolError() override;

    RowWindowSeams seams_;
    QPointer<QWidget> trainingWidget_;
    ITrainingWindow* trainingWindow_ = nullptr;  // valid while trainingWidget_ is
    TValueData values_;
    RowLogic logic_;
    PluginHost plugin_;
    std::function<InterfaceEnv(std::uint8_t type)> flowMakeEnv_;  // the flow's and the dialog's
    std::unique_ptr<RowConnectFlow> flow_;
    QTimer tmrUpdateAreas_;
    int languageApplied_ = -1;  // none yet: the first layout load applies one
    bool closing_ = false;
    bool closeAllowed_ = false;
    RowLayout layout_;
    std::vector<std::string> layoutRefused_;
    struct Look {
        bool set = false;
        QFont font;
        TColor fontColor = 0, formColor = 0, listColor = 0;
    } look_;
    // A chart of the window takes the appearance's font and its text on the window's colour.
    void ApplyChartLook(QtChartRenderer& renderer) const;
    QtChartRenderer* leftRenderer_ = nullptr;
    QtChartRenderer* rightRenderer_ = nullptr;
    std::unique_ptr<StrokeChartUpdater> rightUpdater_;
    ChartModel leftModel_;
    bool leftPending_ = false;
    RowRawGrid* rawGrid_ = nullptr;
    std::unique_ptr<RawTrace> heartTrace_;
    std::unique_ptr<RawTrace> wheelTrace_;
    bool diagnosticsPending_ = false;
    // The longest magnet texts the Data page has shown, which its columns are wide for.
    std::size_t widestPattern_ = 0;
    std::size_t widestDetection_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The connect settings from the settings file: [Connect] Source, InterfaceType,
// StrictProtocol, RawHeartRate; [Options] ConnectType, AutoConnect, AutoSave, SyncPath;
// [Row] Inertia, StrokeTrigger, Tension, ThresHold, DemoFast.
RowConnectSettings ReadRowConnectSettings(const std::string& iniFile);

}  // namespace pelm
