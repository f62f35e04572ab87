/*
 * Implements the live rowing window. It reads the connect settings and draws the status bar with
 * its panels and progress ruler. It ties the window to a training window's record, to the RowLogic
 * that works on the strokes, to a plug-in, and to the RowConnectFlow that owns the device. The
 * flow reaches the window only through the RowConnectSeams built in MakeFlowSeams, and device
 * events arrive through IRowDeviceEvents. Each of the window's own posted calls checks a weak copy
 * of alive_, which expires when the window is destroyed. The record belongs to the training
 * window: when that window is destroyed, SessionGone drops every link to the record and closes
 * this window.
 */
#include "windows/row/untRow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "core/untHost.h"
#include "devices/qt/qtposter.h"
#include "devices/qt/qttimer.h"
#include "devices/qt/serialport.h"
#include "devices/qt/usbportinfo.h"
#include "devices/untInterfaceDV.h"
#include "platform/asciicase.h"
#include "platform/datetime.h"
#include "platform/inifile.h"
#include "ui/untColors.h"
#include "ui/untMDIMain.h"
#include "ui/untMessage.h"
#include "ui/untPlacement.h"
#include "windows/row/row_ruler.h"
#include "windows/row/row_textpage.h"
#include "windows/row/row_texts.h"
#include "windows/row/untConnect.h"
#include "windows/row/untRow_pages.h"
#include "windows/training/untResults.h"
#include "windows/training/untTraining.h"
#include "windows/values/ValueArea.h"
#include "windows/values/value_cell_paint.h"

namespace pelm {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- Settings ------------------------------------------------------------------------

RowConnectSettings ReadRowConnectSettings(const std::string& iniFile) {
    RowConnectSettings s;
    // An empty file name gives the RowConnectSettings defaults. Likewise, each missing key below
    // keeps the default already in s.
    if (iniFile.empty()) return s;
    const IniFile ini(iniFile);
    s.Source = ini.readString("Connect", "Source", s.Source);
    s.InterfaceType = static_cast<std::uint8_t>(ini.readInteger("Connect", "InterfaceType", s.InterfaceType));
    s.StrictProtocol = ini.readBool("Connect", "StrictProtocol", s.StrictProtocol);
    s.RawHeartRate = ini.readBool("Connect", "RawHeartRate", s.RawHeartRate);
    s.AntLibraryName = ReadAntLibraryName(ini);
    s.ConnectType = ini.readInteger("Options", "ConnectType", s.ConnectType);
    s.AutoConnect = ini.readBool("Options", "AutoConnect", s.AutoConnect);
    s.AutoSave = ini.readBool("Options", "AutoSave", s.AutoSave);
    s.SyncPath = SyncFolderOrDefault(ini.readString("Options", "SyncPath", ""), GetUserDataFolder());
    // The tuning comes from the [Row] section, but MakeFlowSeams's default reader replaces it with
    // the layout's tuning.
    RowTuning& t = s.Tuning;
    t.Inertia = ini.readInteger("Row", "Inertia", t.Inertia);
    t.StrokeTrigger = ini.readInteger("Row", "StrokeTrigger", t.StrokeTrigger);
    t.Tension = ini.readInteger("Row", "Tension", t.Tension);
    t.ThresHold = ini.readInteger("Row", "ThresHold", t.ThresHold);
    t.DemoFast = ini.readBool("Row", "DemoFast", t.DemoFast);
    return s;
}

// ---- Status bar ----------------------------------------------------------------------

RowStatusBar::RowStatusBar(TfrmRow* row) : QWidget(row), row_(row) {
    setFixedHeight(kHeight);
    setObjectName(QStringLiteral("StatusBar"));
}

void RowStatusBar::SetText(int panel, const QString& text) {
    auto& slot = texts_.at(static_cast<std::size_t>(panel));
    // An unchanged text causes no repaint, and a changed one repaints only its own panel. at()
    // throws for a panel index outside texts_.
    if (slot == text) return;
    slot = text;
    update(PanelRect(panel));
}

// Every panel except panel 4 has its kWidths width. Panel 4, the ruler, gets what is left after
// subtracting all kWidths, never below zero, and a panel's x is the sum of the widths before it.
// For example, if all kWidths add up to 500, a 640-pixel bar gives panel 4 a width of 140, and
// later panels start 140 pixels after it.
QRect RowStatusBar::PanelRect(int panel) const {
    int fixed = 0;
    for (int w : kWidths) fixed += w;
    const int rest = std::max(0, width() - fixed);
    int x = 0;
    for (int i = 0; i < panel; ++i) x += i == 4 ? rest : kWidths[static_cast<std::size_t>(i)];
    const int w = panel == 4 ? rest : kWidths[static_cast<std::size_t>(panel)];
    return {x, 0, w, height()};
}

void RowStatusBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const TTraining* training = row_->Training();
    // Until a record with a document key is attached, only the background is drawn. Panel 0 is
    // never painted here because the connect button covers it.
    if (!training || training->DocumentKey == 0) return;
    for (int panel = 1; panel <= 5; ++panel) {
        const QRect r = PanelRect(panel).adjusted(1, 2, -1, 0);
        painter.setPen(palette().mid().color());
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        if (panel == 4) {
            // The ruler's small font and the mark's brush stay inside the ruler: panel 5
            // keeps the plain frame and the font of the elapsed time.
            painter.save();
            PaintRuler(painter, r);
            painter.restore();
            continue;
        }
        // Panel 3 gets a coloured fill behind its text only for a record with LimitKind 4, and
        // only while the text is non-empty. The fill is red while IntervalPhase is 1 and green
        // otherwise.
        if (panel == 3 && !texts_[3].isEmpty() && training->Ini.LimitKind == 4) {
            const bool rest = row_->Logic().IntervalPhase() == 1;
            painter.fillRect(r.adjusted(1, 1, -1, -1), rest ? QColor(0xFF, 0, 0) : QColor(0, 0x80, 0));
        }
        painter.setPen(palette().windowText().color());
        painter.drawText(r, Qt::AlignCenter, texts_.at(static_cast<std::size_t>(panel)));
    }
}

void RowStatusBar::PaintRuler(QPainter& painter, const QRect& panel) const {
    painter.setPen(palette().windowText().color());
    // During warm-up the text replaces the ruler entirely.
    if (row_->WarmingUpShown()) {
        painter.drawText(panel, Qt::AlignCenter, QStringLiteral("Warming up"));
        return;
    }
    const RowLogic& logic = row_->Logic();
    // RulerGeometry returns x positions relative to the panel, so every x below is shifted by
    // panel.left().
    const RulerLayout layout = RulerGeometry(logic.ProgressTarget(), logic.Progress(), panel.width(),
                                             logic.TargetReached());
    // Without a target the panel keeps only its frame.
    if (!layout.hasTarget) return;
    const int bottom = panel.bottom();
    for (std::size_t i = 0; i < layout.ticks.size(); ++i) {
        const int x = panel.left() + layout.ticks[i];
        painter.drawLine(x, bottom - 6, x, bottom - 4);
        if (i + 1 < layout.ticks.size())
            painter.drawLine(x, bottom - 4, panel.left() + layout.ticks[i + 1], bottom - 4);
    }
    QFont small = painter.font();
    // Labels use 70% of the current point size, but at least 5 points. For example, a 9-point font
    // gives 6.3, and a font with no point size (-1) gives 5.
    small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.7));
    painter.setFont(small);
    for (const RulerLabel& label : layout.labels) {
        // Each label is centred in a 40 by 10 box around its x.
        const QRect box(panel.left() + label.x - 20, panel.top() + 4, 40, 10);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QString::number(label.value));
    }
    const TTraining* training = row_->Training();
    // The mark is filled with the record's colour, or blue when no record is attached.
    const QColor colour = training ? ColorToQColor(training->Header.Color) : QColor(Qt::blue);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(QPoint(panel.left() + layout.markLeft, panel.top() + 4),
                              QPoint(panel.left() + layout.markRight, bottom - 10)));
}

// A click anywhere on the bar outside the connect button shows the next page.
void RowStatusBar::mousePressEvent(QMouseEvent* /*event*/) { row_->NextPage(); }

// ---- Creation ------------------------------------------------------------------------

TfrmRow::TfrmRow(TMDIMain* owner, ITrainingWindow* training, RowWindowSeams seams)
    : TMDIChild(owner), seams_(std::move(seams)), trainingWidget_(dynamic_cast<QWidget*>(training)),
      trainingWindow_(training), logic_(*this, seams_.Clock) {
    setObjectName(QStringLiteral("frmRow"));
    setWindowTitle(QStringLiteral("Row"));
    // Both casts must succeed: the widget's destroyed signal is how this window learns that the
    // record is gone.
    if (!trainingWidget_ || !trainingWindow_) throw std::invalid_argument("TfrmRow needs a training window");
    connect(trainingWidget_, &QObject::destroyed, this, [this] { SessionGone(); });
    // Without them the USB adapters find no port and the wireless interface cannot be built.
    if (!seams_.Deps.UsbPorts) seams_.Deps.UsbPorts = std::make_shared<QtUsbPortInfoSource>();
    if (!seams_.Deps.Poster) seams_.Deps.Poster = std::make_shared<QtThreadPoster>();
    BuildWidgets();
    BuildValueDisplay();
    // The logic gets a pointer to the record, which SessionGone clears; the flow is built over the
    // same record.
    logic_.SetTraining(&trainingWindow_->TrainingRecord());
    logic_.SetValueData(&values_);
    logic_.SetPlugin(&plugin_);
    logic_.SetOptions(seams_.Options);
    IRowDeviceEvents& events = *this;
    flow_ = std::make_unique<RowConnectFlow>(trainingWindow_->TrainingRecord(), events, MakeFlowSeams());
    // The value areas are redrawn once a second, whether or not stroke data arrives.
    tmrUpdateAreas_.setInterval(1000);
    connect(&tmrUpdateAreas_, &QTimer::timeout, this, [this] { values_.UpdateAreas(); });
    tmrUpdateAreas_.start();
    UpdateButtonCaption();
    // A reset of the record in its training window starts this session again with it.
    if (auto* t = qobject_cast<TfrmTraining*>(trainingWidget_.data())) {
        t->SetLiveSessionReset([this] { RestartSession(); });
        t->SetLiveSessionEnd([this] { EndSession(); });
    }
    // The plug-in gets the X11 id of the program window holding the row window: asking
    // for the MDI child's own id would make it and its siblings native windows, which the
    // MDI area does not paint or stack well. Offscreen and Wayland give 0.
    QWidget* top = owner ? owner->window() : window();
    const std::uint32_t handle = PluginWindowValue(QGuiApplication::platformName().toStdString(),
                                                   [top] { return static_cast<std::uint64_t>(top->winId()); });
    // An empty PluginPath loads the plug-in from the host's default path.
    plugin_.Load(seams_.PluginPath.empty() ? PluginHost::DefaultPath() : seams_.PluginPath, handle,
                 GetDescriptionTitle());
}

TfrmRow::~TfrmRow() {
    // The timer and the training window's callbacks are cleared first, so no reset or end can
    // reach a window being destroyed.
    tmrUpdateAreas_.stop();
    if (auto* t = qobject_cast<TfrmTraining*>(trainingWidget_.data())) {
        t->SetLiveSessionReset(nullptr);
        t->SetLiveSessionEnd(nullptr);
    }
    // The flow closes and frees its interface; its events still reach the logic.
    flow_.reset();
    // The plug-in is unloaded after the flow, because the flow's closing events may still reach
    // the logic that uses it.
    plugin_.Unload();
}

void TfrmRow::BuildWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The log, the action page and the text page are added in that order, and the action page is
    // shown first. NextPage cycles through every page in the order they were added.
    pgcRow = new QStackedWidget(this);
    memLog = new QPlainTextEdit(pgcRow);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(8);
    memLog->setFont(fixed);
    tshAction = new QWidget(pgcRow);
    tshAction->setObjectName(QStringLiteral("tshAction"));
    pgcRow->addWidget(memLog);
    pgcRow->addWidget(tshAction);
    // The text page pulls its data through this callback each time, so it reads the current
    // record, last stroke and warm-up state.
    tshText = new RowTextPage(pgcRow, [this] {
        return RowTextPage::Source{Training(), logic_.LastStroke(), WarmingUpShown()};
    });
    tshText->LanguageChosen = [this](int index) { SetLanguage(index); };
    pgcRow->addWidget(tshText);
    pgcRow->setCurrentWidget(tshAction);
    layout->addWidget(pgcRow, 1);
    StatusBar = new RowStatusBar(this);
    layout->addWidget(StatusBar);
    btnConnect = new QPushButton(StatusBar);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    // The button covers panel 0 of the status bar at its fixed width; resizeEvent places it again.
    btnConnect->setGeometry(0, 2, RowStatusBar::kWidths[0], RowStatusBar::kHeight - 2);
    connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
    resize(640, 420);
}

void TfrmRow::BuildValueDisplay() {
    // The stroke parameter table is built on first use only.
    if (StrokeParameterOrder.empty()) BuildStrokeParameters();
    values_.SetIniSection("Row");
    UseProgramLogo(values_);
    for (std::int32_t p : StrokeParameterOrder) {
        // Ids outside the table and parameters with a negative Order are skipped; the rest appear
        // in StrokeParameterOrder's order.
        if (p < 0 || p >= StrokeParameterCount) continue;
        const ParameterType& param = StrokeParameters[static_cast<std::size_t>(p)];
        if (param.Order < 0) continue;
        values_.AddItem(p, param.ShortName, param.LongName, param.Format);
    }
    BuildActionPage();
    BuildDiagnosticPages();
}

RowConnectSeams TfrmRow::MakeFlowSeams() {
    RowConnectSeams s;
    s.Post = [this](std::function<void()> work) { Post(std::move(work)); };
    s.Timer = seams_.MakeTimer ? seams_.MakeTimer() : std::make_unique<QtTimer>();
    s.Ports = seams_.Ports;
    s.Deps = seams_.Deps;
    s.Create = seams_.Create;
    auto ports = seams_.Ports;
    // Without a MakeEnv seam, every interface type gets a Qt environment over the same port
    // enumerator. The chosen maker is kept in flowMakeEnv_, so the connect dialog builds its test
    // devices the same way.
    s.MakeEnv = seams_.MakeEnv ? seams_.MakeEnv : [ports](std::uint8_t) { return MakeQtInterfaceEnv(ports); };
    flowMakeEnv_ = s.MakeEnv;
    // The device tuning is the layout's: the settings file's, or a layout file's over it.
    s.ReadSettings = seams_.ReadSettings ? seams_.ReadSettings : [this] {
        RowConnectSettings settings = ReadRowConnectSettings(GetIniFileName(0));
        settings.Tuning = layout_.Tuning;
        return settings;
    };
    s.ConnectDialog = seams_.ConnectDialog;
    if (!s.ConnectDialog) {
        // The dialog starts with the flow's current choice; its start mode becomes the start mode
        // the dialog shows first.
        s.ConnectDialog = [this](const ConnectChoice& c) { return RunConnectDialog(this, DialogSeams(c)); };
    }
    s.AutoSaveTraining = [this] {
        if (auto* t = qobject_cast<TfrmTraining*>(trainingWidget_.data())) t->AutoSaveTraining();
    };
    // Asked only about a record that holds something to lose.
    s.ConfirmTrainingReset = [this](int reason) {
        TTraining* t = Training();
        bool wasReset = false;
        // With no record there is nothing to lose, so the reset counts as confirmed.
        return !t || ConfirmTrainingReset(*t, reason, wasReset, true);
    };
    s.ResetSession = [this] { ResetSession(); };
    s.ShowMessage = [this](const std::string& text) {
        ShowMessageWindow(Q(text));
        // The message window is watched so that Esc on it cancels the flow's wait (see
        // eventFilter).
        WatchMessageWindow();
    };
    s.HideMessage = [] { HideMessageWindow(); };
    s.SetButtonEnabled = [this](bool on) { btnConnect->setEnabled(on); };
    s.AddRowingSession = seams_.AddRowingSession;
    s.Changed = [this] {
        // The warm-up state reaches the logic before the caption and status bar are redrawn from
        // it.
        logic_.SetWarmingUp(flow_ && flow_->WarmingUp());
        UpdateButtonCaption();
        StatusBar->update();
    };
    s.CloseReady = [this] {
        // While FormCloseQuery is running, the request is ignored. Otherwise the MDI sub-window is
        // closed when there is one, so its frame goes too.
        if (closing_) return;
        if (QMdiSubWindow* sub = TMDIMain::SubWindowOf(this)) {
            sub->close();
        } else {
            close();
        }
    };
    return s;
}

ConnectDialogSeams TfrmRow::DialogSeams(const ConnectChoice& choice) const {
    ConnectDialogSeams dialog;
    dialog.Ports = seams_.Ports;
    dialog.MakeEnv = flowMakeEnv_;
    dialog.Deps = seams_.Deps;
    dialog.Create = seams_.Create;
    // The dialog reads settings from GetIniFileName(0) and writes them to GetIniFileName(1).
    dialog.IniRead = GetIniFileName(0);
    dialog.IniWrite = GetIniFileName(1);
    dialog.ConnectType = choice.StartMode;
    return dialog;
}

// ---- Operations ----------------------------------------------------------------------

TTraining* TfrmRow::Training() const {
    ITrainingWindow* window = TrainingWindow();
    return window ? &window->TrainingRecord() : nullptr;
}

ITrainingWindow* TfrmRow::TrainingWindow() const { return trainingWidget_ ? trainingWindow_ : nullptr; }

int TfrmRow::SessionTrainingId() const {
    const TTraining* t = Training();
    return t ? t->DocumentKey : 0;
}

bool TfrmRow::WarmingUpShown() const { return flow_ && flow_->WarmingUp(); }

double TfrmRow::RowingSoFar() const {
    const TInterface* iface = flow_ ? flow_->CurrentInterface() : nullptr;
    // Rowing time counts only while the current interface is opened or paused. It is 0 when no
    // start is recorded or when the clock is not past the start.
    if (iface == nullptr || (iface->State() != dvsOpened && iface->State() != dvsPaused)) return 0;
    const TDateTimeValue start = logic_.RowingStart();
    const TDateTimeValue now = Now();
    return start > 0 && now > start ? now - start : 0;
}

void TfrmRow::NextPage() {
    // The index wraps from the last page back to the first; with no pages nothing changes.
    if (pgcRow->count() > 0) pgcRow->setCurrentIndex((pgcRow->currentIndex() + 1) % pgcRow->count());
}

void TfrmRow::btnConnectClick() {
    // A press reaches the flow only while a record is attached.
    if (Training()) flow_->Press();
}

void TfrmRow::CancelWait() { flow_->Cancel(); }

void TfrmRow::ResetSession() {
    logic_.ResetSession();
    if (ITrainingWindow* w = TrainingWindow()) w->UpdateTraining();
    StatusBar->update();
}

void TfrmRow::RestartSession() {
    // A restart from the training window resets the flow's device count before the session values.
    flow_->RestartDeviceCount();
    ResetSession();
}

void TfrmRow::EndSession() {
    // Before the countdown ended nothing was recorded: a connect still under way is left
    // to the close that follows.
    if (flow_->State() == RowFlowState::Running) RowCloseInterface();
}

void TfrmRow::FocusDefaultControl() { btnConnect->setFocus(); }

void TfrmRow::FormActivate() {
    TMDIChild::FormActivate();
    // A wait of the connect flow keeps its message: the program getting the focus back
    // from that very message window activates this window too.
    const RowFlowState state = flow_->State();
    if (state == RowFlowState::Idle || state == RowFlowState::Running) HideMessageWindow();
    values_.UpdateAreas();
    FocusDefaultControl();
}

void TfrmRow::UpdateButtonCaption() {
    const TTraining* t = Training();
    // A missing record or flow counts as state 0 or language 0.
    btnConnect->setText(Q(ConnectButtonCaption(t ? t->State : 0, WarmingUpShown(), flow_ ? flow_->Language : 0)));
}

void TfrmRow::SetLanguage(int index) {
    const std::uint8_t language = LanguageIndex(index);
    languageApplied_ = language;
    flow_->Language = language;
    ApplyCatalogueLanguage(language);
    // The value display took its captions from the catalogue.
    values_.RenameItems([](std::int32_t id) { return GetStrokeParamName(id); });
    UpdateButtonCaption();
    tshText->ApplyLanguage(language);
    // The other open windows show the catalogue's names too.
    if (seams_.ParameterNamesChanged) seams_.ParameterNamesChanged();
}

void TfrmRow::SessionChanged() {
    TTraining* t = Training();
    // Only a record with a document key sets the title, chart and session values.
    if (!t || t->DocumentKey == 0) return;
    setWindowTitle(Q("Row " + t->Header.Title.str()));
    UpdateLeftChart();
    // With a current interface, the record's settings go to the device; without one, only the
    // logic's value targets are reset.
    if (TInterface* iface = flow_->CurrentInterface()) {
        ApplySessionValues(*iface, t->Ini);
    } else {
        logic_.ResetValueTargets();
    }
    StatusBar->update();
}

void TfrmRow::CloseIfSession(int trainingId) {
    // Closes only for the window's own session and never while FormCloseQuery runs. The 0 posted
    // by SessionGone matches because the dropped record makes SessionTrainingId return 0.
    if (trainingId != SessionTrainingId() || closing_) return;
    if (QMdiSubWindow* sub = TMDIMain::SubWindowOf(this)) {
        sub->close();
    } else {
        close();
    }
}

void TfrmRow::SessionGone() {
    // The record goes with its window (the signal comes from inside its destructor, where
    // the guard still points to it): nothing may read or write it any more.
    trainingWindow_ = nullptr;
    logic_.SetTraining(nullptr);
    // No summary to write: a paused device is let go without its close being reported
    // (the main window may be on its way out with this window).
    if (flow_) flow_->RequestClose(false);
    // The close is posted, so it runs after the training window's destructor has returned; the
    // weak token skips it if this window went first.
    std::weak_ptr<int> alive = alive_;
    Post([this, alive] {
        if (!alive.expired()) CloseIfSession(0);
    });
}

// ---- Close ---------------------------------------------------------------------------

bool TfrmRow::FormCloseQuery() {
    // A query made while one is running is refused. After a query has succeeded, later ones pass
    // straight through.
    if (closing_) return false;
    if (closeAllowed_) return true;
    // The flow disconnects now, or, when its own frames are on the stack, says so and
    // asks again through CloseReady once they returned.
    closing_ = true;
    if (!flow_->RequestClose()) {
        // On refusal, closing_ is cleared so that CloseReady can close the window later.
        closing_ = false;
        return false;
    }
    // The layout is saved, and SessionClosed gets the record id once, before closeAllowed_ lets
    // later queries through.
    SaveLayout(GetIniFileName(1));
    const int id = SessionTrainingId();
    closing_ = false;
    closeAllowed_ = true;
    if (seams_.SessionClosed) seams_.SessionClosed(id);
    return true;
}

void TfrmRow::FormClose() {
    tmrUpdateAreas_.stop();
    TMDIChild::FormClose();
}

void TfrmRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc cancels the flow's wait and does not reach the MDI child's own key handling.
        CancelWait();
        return;
    }
    TMDIChild::keyPressEvent(event);
}

void TfrmRow::WatchMessageWindow() {
    if (TfrmMessage* w = MessageWindow()) {
        // Removing the filter first keeps it from being installed twice when messages repeat on
        // the same window.
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

bool TfrmRow::eventFilter(QObject* watched, QEvent* event) {
    // Esc on the message window closes it, which is the cancel of the flow's waits.
    if (event->type() == QEvent::KeyPress && watched == MessageWindow() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        std::weak_ptr<int> alive = alive_;
        // The cancel is posted, so it runs after the message window's own key handling; the event
        // itself still goes on to the base filter.
        Post([this, alive] {
            if (!alive.expired()) CancelWait();
        });
    }
    return TMDIChild::eventFilter(watched, event);
}

void TfrmRow::resizeEvent(QResizeEvent* event) {
    TMDIChild::resizeEvent(event);
    // The connect button keeps its place over panel 0 at every size.
    btnConnect->setGeometry(0, 2, RowStatusBar::kWidths[0], RowStatusBar::kHeight - 2);
    values_.UpdateAreas();
}

void TfrmRow::showEvent(QShowEvent* event) {
    TMDIChild::showEvent(event);
    // Each showing refreshes the title, chart and session values from the record.
    SessionChanged();
    FocusDefaultControl();
}

// ---- Posting -------------------------------------------------------------------------

void TfrmRow::Post(std::function<void()> work) {
    // No context object: freed interfaces travel this way and must go even after the
    // window itself went. Callers that touch the window check alive_ themselves.
    QTimer::singleShot(0, qApp, std::move(work));
}

bool TfrmRow::RowSessionSavedAutomatically() {
    ITrainingWindow* window = TrainingWindow();
    return window != nullptr && window->SavesAutomatically();
}

void TfrmRow::RowPostSessionEnd(const SessionEndRequest& request) {
    std::weak_ptr<int> alive = alive_;
    Post([this, alive, request] {
        if (!alive.expired()) RunSessionEnd(request);
    });
}

void TfrmRow::RunSessionEnd(const SessionEndRequest& request) {
    // A SessionEnd seam, when set, takes over the whole end.
    if (seams_.SessionEnd) return seams_.SessionEnd(request);
    if (request.showResults) {
        if (const TTraining* training = Training()) {
            // The dialog is modal: the row window may be closed while it is open, so the
            // rest of the end runs only when the window is still there.
            std::weak_ptr<int> alive = alive_;
            const std::function<void(const TTraining&)> show = seams_.ShowResults;
            if (show) {
                show(*training);
            } else {
                ShowResultsDialog(*training);
            }
            if (alive.expired()) return;
        }
    }
    if (!request.autoClose) return;
    std::weak_ptr<int> alive = alive_;
    // The information box is modal as well, so the token is checked again after it.
    Host().showInfo(request.closeText);
    if (alive.expired()) return;
    // A copy: the program's close closes this window first, which is then on its way out.
    if (const std::function<void(bool)> closeProgram = seams_.CloseProgram) closeProgram(request.shutdown);
}

void TfrmRow::RowPostProtocolError() {
    TPelmProtocolSet protocols;
    // The protocol set is copied now, while the interface still exists; the box is shown later
    // from that copy.
    if (TInterface* iface = flow_->CurrentInterface()) protocols = iface->ProtocolSet;
    std::weak_ptr<int> alive = alive_;
    Post([this, alive, protocols] {
        if (!alive.expired()) ShowProtocolError(protocols);
    });
}

void TfrmRow::PostErrorBox(std::string text) {
    std::weak_ptr<int> alive = alive_;
    Post([this, alive, text = std::move(text)] {
        if (alive.expired()) return;
        Host().showError(text);
        // The error box is modal: focus returns to the connect button only if the window survived
        // it.
        if (!alive.expired()) FocusDefaultControl();
    });
}

void TfrmRow::ShowProtocolError(TPelmProtocolSet protocols) {
    Host().beep();
    Host().showError(ProtocolErrorText(protocols, false, GetFileDescription(), GetVersionInfoValue("Website"),
                                       GetVersionInfoValue("Email")));
}

}  // namespace pelm
