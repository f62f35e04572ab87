/*
 * Runs the Connect dialog: it lists the ports of every listed interface class, lets the user test
 * one source or search all classes for one, and RunConnectDialog returns logic_'s choice.
 * InterfaceCreate builds a set of test devices wired to the feedback labels; InterfaceDestroy
 * frees it. Tests and searches wait inside device opens and Host().delay while events keep
 * running, so each such frame is counted, a close asked for meanwhile is postponed, and
 * stopRequested_ plus closing active_ end the running loop. ShowNextStep derives the hint and the
 * default button from verifiedSource_.
 */
#include "windows/row/untConnect.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untHost.h"
#include "devices/untInterfaceDV.h"
#include "devices/untInterfaceDW.h"
#include "platform/inifile.h"
#include "ui/untColors.h"
#include "ui/untFormMain.h"
#include "windows/row/row_logic.h"

namespace pelm {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The Windows line break of the feedback texts shows as a line break here.
QString LabelText(const std::string& text) {
    QString q = Q(text);
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}

std::int64_t TickNow() { return SystemClock().tickMs(); }

}  // namespace

// Counts the dialog's frames on the stack (test start, search, device handlers); a close
// asked for meanwhile is carried out once the last one returned.
struct TfrmConnect::Frame {
    TfrmConnect& dialog;
    explicit Frame(TfrmConnect& d) : dialog(d) { ++dialog.frames_; }
    ~Frame() {
        // Only the outermost frame acts, and only with a close pending; the result is cleared
        // before posting so no later frame posts it twice, and the zero-delay timer runs done()
        // after the stack has unwound, when frames_ is 0 and the close goes through.
        if (--dialog.frames_ != 0 || !dialog.closePending_) return;
        const int result = *dialog.closePending_;
        dialog.closePending_.reset();
        QTimer::singleShot(0, &dialog, [d = &dialog, result] { d->done(result); });
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

TfrmConnect::TfrmConnect(QWidget* parent, ConnectDialogSeams seams) : TFormDialog(parent), seams_(std::move(seams)) {
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Connect"));
    auto* layout = new QVBoxLayout(ClientArea);
    auto* sourceRow = new QHBoxLayout;
    lblSource = new QLabel(QStringLiteral("So&urce"), ClientArea);
    cmbSource = new QComboBox(ClientArea);
    cmbSource->setObjectName(QStringLiteral("cmbSource"));
    lblSource->setBuddy(cmbSource);
    btbTest = new QPushButton(QStringLiteral("&Test"), ClientArea);
    btbTest->setObjectName(QStringLiteral("btbTest"));
    SetHint(btbTest, "Test current interface / source");
    btbSearch = new QPushButton(QStringLiteral("&Search"), ClientArea);
    btbSearch->setObjectName(QStringLiteral("btbSearch"));
    SetHint(btbSearch, "Search for an interface");
    sourceRow->addWidget(lblSource);
    sourceRow->addWidget(cmbSource, 1);
    sourceRow->addWidget(btbTest);
    sourceRow->addWidget(btbSearch);
    layout->addLayout(sourceRow);
    lblNext = new QLabel(ClientArea);
    lblNext->setObjectName(QStringLiteral("lblNext"));
    lblNext->setWordWrap(true);
    layout->addWidget(lblNext);
    lblTest = new QLabel(ClientArea);
    lblTest->setObjectName(QStringLiteral("lblTest"));
    lblTest->setWordWrap(true);
    KeepTestLine();
    layout->addWidget(lblTest);
    pnlMagnets = new QWidget(ClientArea);
    pnlMagnets->setObjectName(QStringLiteral("pnlMagnets"));
    auto* magnets = new QHBoxLayout(pnlMagnets);
    for (std::size_t i = 0; i < pnlMagnet.size(); ++i) {
        pnlMagnet[i] = new QLabel(pnlMagnets);
        pnlMagnet[i]->setObjectName(QStringLiteral("pnlMagnet%1").arg(i + 1));
        pnlMagnet[i]->setFrameShape(QFrame::Panel);
        pnlMagnet[i]->setAlignment(Qt::AlignCenter);
        magnets->addWidget(pnlMagnet[i]);
    }
    pnlMagnets->hide();
    layout->addWidget(pnlMagnets);
    rgpConnect = new QGroupBox(QStringLiteral("Connect t&ype"), ClientArea);
    rgpConnect->setObjectName(QStringLiteral("rgpConnect"));
    SetHint(rgpConnect, "Type of interface connection");
    rgpButtons = new QButtonGroup(rgpConnect);
    auto* modes = new QVBoxLayout(rgpConnect);
    for (std::size_t i = 0; i < StartModeItems.size(); ++i) {
        auto* item = new QRadioButton(Q(std::string(StartModeItems[i])), rgpConnect);
        // The button id is the StartModeItems index, which SetStartMode receives and showEvent
        // looks up with button().
        rgpButtons->addButton(item, static_cast<int>(i));
        modes->addWidget(item);
    }
    layout->addWidget(rgpConnect);
    layout->addStretch(1);

    connect(btbTest, &QPushButton::clicked, this, [this] { btbTestClick(); });
    connect(btbSearch, &QPushButton::clicked, this, [this] { btbSearchClick(); });
    // Fires only for the user's picks, since every fill and selection by code runs under a
    // QSignalBlocker; another source no longer equals verifiedSource_, so ShowNextStep makes Test
    // the default again.
    connect(cmbSource, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        logic_.SelectSource(text.toStdString());
        ShowNextStep();
    });
    // Enter goes to the default button, which follows the next step, never to the
    // button that last had the mouse.
    btbTest->setAutoDefault(false);
    btbSearch->setAutoDefault(false);
    // On the check, not the click: an accessibility tool toggles without clicking.
    connect(rgpButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) logic_.SetStartMode(id);
    });
    // OK frees the test objects before the dialog closes.
    disconnect(btbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btbOk, &QPushButton::clicked, this, [this] {
        // The buttons are disabled first so no test or search can start between freeing the
        // devices and closing.
        for (QPushButton* b : {btbTest, btbSearch, btbOk}) b->setEnabled(false);
        InterfaceDestroy();
        accept();
    });
    // The list is filled before the dialog shows, with no selection; showEvent then reopens logic_
    // with the saved settings and selects the saved source.
    FillSourceList();
    resize(360, 250);
}

TfrmConnect::~TfrmConnect() { InterfaceDestroy(); }

// ---- Sources and settings ----

InterfacePtr<TInterface> TfrmConnect::MakeDevice(std::uint8_t type) {
    const InterfaceSetup* setup = FindInterfaceSetup(type);
    // No device without a setup, or with neither the setup's Make nor seams_.Create; when both
    // exist seams_.Create is used, and the port enumerator falls back to seams_.Ports when MakeEnv
    // gives none.
    if (!setup || (!setup->Make && !seams_.Create)) return {};
    try {
        InterfaceEnv env = seams_.MakeEnv ? seams_.MakeEnv(type) : InterfaceEnv{};
        if (!env.enumerator) env.enumerator = seams_.Ports;
        return seams_.Create ? seams_.Create(*setup, std::move(env), seams_.Deps) : setup->Make(std::move(env), seams_.Deps);
    } catch (const std::exception& e) {
        // A class that cannot be built here (no thread hand-over, no library) lists nothing.
        DebugLog("Connect : " + std::string(InterfaceTypeName(type)) + " : " + e.what());
        return {};
    }
}

std::vector<std::string> TfrmConnect::PortsOf(std::uint8_t type) {
    if (TInterface* device = Device(type)) return device->PortList();
    return {};
}

void TfrmConnect::FillSourceList() {
    const QSignalBlocker block(cmbSource);
    cmbSource->clear();
    // Devices exist here only to ask for their port lists and are freed at once; lists keeps
    // ListedInterfaceTypes order for BuildSourceList.
    InterfaceCreate();
    std::vector<std::vector<std::string>> lists;
    for (std::uint8_t type : ListedInterfaceTypes) lists.push_back(PortsOf(type));
    InterfaceDestroy();
    const std::vector<std::string> sources = BuildSourceList(lists);
    for (const std::string& s : sources) cmbSource->addItem(Q(s));
    // logic_ gets the new list with its current settings and start mode, so a list rebuilt after a
    // search keeps them.
    logic_.Open(sources, logic_.Settings(), logic_.StartMode());
    cmbSource->setCurrentIndex(-1);
}

void TfrmConnect::showEvent(QShowEvent* event) {
    TFormDialog::showEvent(event);
    ConnectSettings saved;
    if (!seams_.IniRead.empty()) saved = ReadConnectSettings(IniFile(seams_.IniRead));
    std::vector<std::string> sources;
    for (int i = 0; i < cmbSource->count(); ++i) sources.push_back(cmbSource->itemText(i).toStdString());
    logic_.Open(std::move(sources), saved, seams_.ConnectType);
    {
        const QSignalBlocker block(cmbSource);
        // findText gives -1 for a saved source no longer listed, which leaves no selection.
        cmbSource->setCurrentIndex(cmbSource->findText(Q(logic_.Source()), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    if (QAbstractButton* item = rgpButtons->button(logic_.StartMode())) item->setChecked(true);
    // A saved source with a known interface type counts as verified, so OK can be the default at
    // once.
    verifiedSource_ = logic_.InterfaceType() != 0 ? logic_.Source() : std::string();
    ShowNextStep();
}

void TfrmConnect::ShowNextStep() {
    // Verified needs a non-empty source equal to verifiedSource_ and a known interface type.
    const bool verified =
        !logic_.Source().empty() && logic_.Source() == verifiedSource_ && logic_.InterfaceType() != 0;
    QString next;
    if (searching_) {
        next.clear();
    } else if (testing_) {
        next = verified ? QStringLiteral("Data received: press [Stop], then OK to connect.")
                        : QStringLiteral("Waiting for data: press [Stop] to end the test.");
    } else if (logic_.Source().empty()) {
        next = QStringLiteral("Choose a source, then press [Test].");
    } else if (!verified) {
        next = QStringLiteral("Press [Test] to verify the source before OK.");
    } else {
        next = QStringLiteral("Source verified: press OK to connect.");
    }
    lblNext->setText(next);
    // OK is the default only for a verified source while idle; otherwise Test is, so Enter never
    // confirms an unverified source.
    const bool okNext = verified && !testing_ && !searching_;
    btbTest->setDefault(!okNext);
    btbOk->setDefault(okNext);
}

void TfrmConnect::SaveSettings() {
    const std::string& name = seams_.IniWrite;
    // Nothing is written without IniWrite, for a file that is not writable, or when the file fails
    // to load.
    if (name.empty() || !IsFileWritable(name)) return;
    IniFile ini;
    if (!ini.load(name)) return;
    WriteConnectSettings(ini, logic_.SettingsToWrite());
    ini.updateFile();
}

void TfrmConnect::done(int result) {
    // While frames_ is above 0 the result is kept for Frame's destructor, which calls done again
    // once the stack has unwound.
    if (frames_ > 0) {
        // A test start or search is on the stack: it stops, and the close follows.
        closePending_ = result;
        stopRequested_ = true;
        if (active_) active_->Close();
        return;
    }
    // On the final close, accepted or not, the settings are saved and the devices freed.
    SaveSettings();
    InterfaceDestroy();
    TFormDialog::done(result);
}

// The test's line keeps one line's room while it is empty, as before the first test: an
// emptied label would give it up and leave a band above the buttons.
void TfrmConnect::KeepTestLine() { lblTest->setMinimumHeight(lblTest->fontMetrics().height()); }

void TfrmConnect::UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) {
    TFormDialog::UpdateAppearance(font, fontColor, formColor, listColor);
    // A new font changes the line height, so the test line's reserved height is set again.
    KeepTestLine();
    cmbSource->setFont(font);
    SetWidgetColor(cmbSource, listColor);
    SetListColors(cmbSource, listColor, fontColor);
    for (QPushButton* b : {btbTest, btbSearch}) {
        b->setFont(font);
        SetBlackButtonText(b);
    }
}

// ---- Test objects ----

TInterface* TfrmConnect::Device(std::uint8_t type) const {
    // devices_ is indexed by interface type number; a type past its end gives null.
    return type < devices_.size() ? devices_[type].get() : nullptr;
}

void TfrmConnect::InterfaceCreate() {
    // A previous set is freed first; the beep time and the sample and error counts restart for
    // Feedback and ProtocolError.
    InterfaceDestroy();
    lastBeep_ = TickNow();
    samples_ = 0;
    protocolErrors_ = 0;
    InterfaceEnv env;
    env.enumerator = seams_.Ports;
    // marker_ tells InterfaceDestroy that a wired set exists; without it that call only resets
    // devices_.
    marker_ = InterfacePtr<TInterface>(TInterface::Create<TNullInterface>(std::move(env)).release());
    for (std::uint8_t type : ListedInterfaceTypes) {
        devices_[type] = MakeDevice(type);
        if (devices_[type]) WireDevice(*devices_[type], type);
    }
}

void TfrmConnect::WireDevice(TInterface& iface, std::uint8_t type) {
    const ConnectSettings& s = logic_.Settings();
    // Every handler holds a Frame, so a close asked for inside it waits until the handler returns.
    iface.OnError = [this](TInterface&, const std::string& text) {
        Frame f(*this);
        lblTest->setText(LabelText(text));
    };
    iface.OnProtocolError = [this](TInterface& sender) {
        Frame f(*this);
        ProtocolError(sender);
    };
    // Type 4 gets only the two error handlers; type 5 stops after raw data and calculation,
    // without debug, protocol settings or added protocols.
    if (type == 4) return;
    iface.OnOpened = [this](TInterface& sender) {
        Frame f(*this);
        logic_.InterfaceOpened(sender.InterfaceType());
        // Only during a test does an open mark the source verified; a search sets verifiedSource_
        // in FinishSearch.
        if (testing_) verifiedSource_ = logic_.Source();
        ShowNextStep();
    };
    auto* dv = dynamic_cast<TDVInterface*>(&iface);
    if (!dv) return;
    // Raw data may beep, and a wheel value below 1.0 also refreshes the magnet panels.
    dv->OnRawData = [this](TInterface& sender, double wheel, int, int) {
        Frame f(*this);
        Feedback(sender, wheel, true);
    };
    dv->DoCalculate = true;
    if (type == 5) return;
    iface.Debug = true;
    dv->StrictProtocol = s.StrictProtocol;
    // Type 6 keeps its own RawHeartRate; the setup's added protocols join the device's protocol
    // set.
    if (type != 6) dv->RawHeartRate = s.RawHeartRate;
    if (const InterfaceSetup* setup = FindInterfaceSetup(type)) {
        for (int p = 0; p < PelmProtocolCount; ++p) {
            const auto protocol = static_cast<TPelmProtocol>(p);
            if (setup->AddedProtocols.contains(protocol)) iface.ProtocolSet.insert(protocol);
        }
    }
    if (auto* dw = dynamic_cast<TDWInterface*>(&iface)) {
        dw->AntLibraryName = s.AntLibrary;
        dw->OnStatusMessage = [this](TInterface& sender, const std::string&) {
            Frame f(*this);
            // A status message counts as feedback only with valid data; wheel 1.0 and no beep
            // leave the magnet panels and the speaker alone.
            if (sender.ValidData()) Feedback(sender, 1.0, false);
        };
    }
}

void TfrmConnect::InterfaceDestroy() {
    // Cleared first so a Stop or a close no longer reaches a device being freed.
    active_ = nullptr;
    if (!marker_) {
        for (auto& d : devices_) d.reset();
        return;
    }
    marker_.reset();
    // Closed at once and freed once every frame now on the stack has returned: a device
    // may be inside its own wait below this call.
    auto holder = std::make_shared<std::vector<InterfacePtr<TInterface>>>();
    for (auto& d : devices_) {
        if (!d) continue;
        // Handlers are dropped before Close so a closing device no longer calls into the dialog.
        d->OnError = nullptr;
        d->OnProtocolError = nullptr;
        d->OnOpened = nullptr;
        if (auto* dv = dynamic_cast<TDVInterface*>(d.get())) {
            dv->OnRawData = nullptr;
            dv->DoCalculate = false;
        }
        if (auto* dw = dynamic_cast<TDWInterface*>(d.get())) dw->OnStatusMessage = nullptr;
        const TPelmState s = d->State();
        if (s != dvsClosed && s != dvsClosing) d->Close();
        holder->push_back(std::move(d));
    }
    // Posted to qApp, not the dialog, so the devices are still freed when this runs from the
    // destructor.
    if (!holder->empty()) QTimer::singleShot(0, qApp, [holder] { holder->clear(); });
    setWindowTitle(QStringLiteral("Connect"));
}

// ---- Test ----

void TfrmConnect::SetIdleControls(bool idle) {
    // Test is left out: during a test it is the Stop button.
    for (QWidget* w : std::initializer_list<QWidget*>{btbSearch, btbOk, btbCancel, lblSource, cmbSource})
        w->setEnabled(idle);
    rgpConnect->setVisible(idle);
    // idleHeight_ 0 means no height was recorded, so nothing shrinks.
    if (!idle || idleHeight_ == 0) return;
    // The dialog grew for the lines and panels a test or search shows; they are gone
    // again, and so is the room they took (else a blank band stays above the buttons).
    for (QLayout* l : {ClientArea->layout(), layout()})
        if (l != nullptr) l->activate();
    // The layouts are activated first so minimumHeight reflects the hidden panels; a dialog grown
    // from 250 to 320 pixels high returns to 250 unless its minimum is larger.
    if (height() > idleHeight_) resize(width(), std::max(idleHeight_, minimumHeight()));
    idleHeight_ = 0;
}

void TfrmConnect::StopTest() {
    InterfaceDestroy();
    testing_ = false;
    stopRequested_ = false;
    pnlMagnets->hide();
    btbTest->setText(QStringLiteral("&Test"));
    lblTest->clear();
    SetIdleControls(true);
    ShowNextStep();
}

void TfrmConnect::btbTestClick() {
    if (testing_) {
        // With no frame on the stack the test start has returned with its source receiving, so
        // Stop ends the test at once.
        if (frames_ == 0) return StopTest();
        // The test start is still trying classes: it stops once the current one returned.
        stopRequested_ = true;
        if (active_) active_->Close();
        return;
    }
    // The Frame spans the whole test start, so a close arriving during an open is postponed.
    Frame f(*this);
    // Before anything shows: showing the panels lays the dialog out at once.
    idleHeight_ = height();
    testing_ = true;
    for (QLabel* m : pnlMagnet) m->setText(QStringLiteral("x"));
    pnlMagnets->show();
    btbTest->setText(QStringLiteral("S&top"));
    SetIdleControls(false);
    ShowNextStep();
    // A fresh device set for every test; RunTest leaves the successful device open and receiving
    // until Stop.
    InterfaceCreate();
    RunTest(logic_.Source());
}

void TfrmConnect::RunTest(const std::string& source) {
    SourceKind kind;
    kind.demo = IsDemoSource(source);
    const auto listed = [&](std::uint8_t type) {
        const std::vector<std::string> ports = PortsOf(type);
        return std::find(ports.begin(), ports.end(), source) != ports.end();
    };
    // Whether the source is the demonstration source, and whether class 2 or class 6 lists it,
    // decide TestOrder.
    kind.usbAdapterPort = !kind.demo && listed(2);
    kind.wirelessPort = !kind.demo && listed(6);
    for (std::uint8_t type : TestOrder(kind)) {
        TInterface* iface = Device(type);
        if (!iface) continue;
        lblTest->setText(Q(TestingText(source)));
        active_ = iface;
        try {
            iface->OpenAndWait(kind.demo ? SourceDemo : SourceSerial, source);
        } catch (const std::exception& e) {
            DebugLog(std::string("Connect : ") + e.what());
            // A failing open closes every device and ends the loop, so the result is Nothing
            // found.
            for (auto& d : devices_)
                if (d) d->Close();
            break;
        }
        // A Stop or close that came in during the open ends the test here.
        if (stopRequested_) return StopTest();
        const TPelmState s = iface->State();
        // A port answers with its first valid frame; the demonstration data has none yet
        // when the open returns, so an open that went through counts.
        if (iface->ValidData() || (kind.demo && (s == dvsOpening || s == dvsOpened))) return;
        iface->Close();
        active_ = nullptr;
    }
    active_ = nullptr;
    lblTest->setText(QStringLiteral("Nothing found"));
    std::weak_ptr<int> alive = alive_;
    // Nothing found stays a second while events run; the weak copy shows whether alive_ still
    // exists before StopTest is called.
    Host().delay(1000);
    if (!alive.expired()) StopTest();
}

void TfrmConnect::Feedback(TInterface& sender, double wheel, bool beep) {
    // samples_ is what ProtocolErrorTolerated weighs the error count against.
    ++samples_;
    auto* dv = dynamic_cast<TDVInterface*>(&sender);
    if (dv && wheel < 1.0) {
        const auto panels = SplitMagnetStatistics(dv->GetMagnetStatistics());
        for (std::size_t i = 0; i < panels.size(); ++i) pnlMagnet[i]->setText(Q(panels[i]));
    }
    TestFeedback f;
    f.pulseIndicator = dv ? dv->GetPulseIndicator() : std::string();
    f.source = sender.GetSourceName();
    f.interfaceType = sender.InterfaceType();
    f.deviceText = sender.DeviceText;
    f.protocol = sender.Protocol;
    f.demo = sender.Source() == SourceDemo;
    lblTest->setText(LabelText(TestFeedbackText(f)));
    const std::int64_t now = TickNow();
    // At most one beep per 50 ms, and only with beeps on; lastBeep_ advances either way.
    if (beep && now - lastBeep_ > 50) {
        if (logic_.Settings().Beeps) Host().tone(1000, 50);
        lastBeep_ = now;
    }
    setWindowTitle(Q(ConnectCaption(sender.Protocol)));
}

void TfrmConnect::ProtocolError(TInterface& sender) {
    ++protocolErrors_;
    // Errors tolerated for the samples received so far are ignored; otherwise the device is
    // closed.
    if (ProtocolErrorTolerated(protocolErrors_, samples_)) return;
    // The protocol set is copied because the posted box runs after the device's event, when the
    // device may already be freed.
    const TPelmProtocolSet protocols = sender.ProtocolSet;
    sender.Close();
    // The box is modal: it runs after the device's event returned.
    QTimer::singleShot(0, qApp, [protocols] {
        Host().beep();
        Host().showError(ProtocolErrorText(protocols, true, GetFileDescription(), GetVersionInfoValue("Website"),
                                           GetVersionInfoValue("Email")));
    });
}

// ---- Search ----

void TfrmConnect::btbSearchClick() {
    if (testing_ || searching_) return;
    Frame f(*this);
    // The height is kept so SetIdleControls can shrink back after the search.
    idleHeight_ = height();
    searching_ = true;
    btbTest->setEnabled(false);
    SetIdleControls(false);
    ShowNextStep();
    InterfaceCreate();
    std::string found;
    std::uint8_t foundType = 0;
    bool anyPort = false;
    for (std::uint8_t type : SearchOrder) {
        // anyPort records whether any class other than 4 listed a port; with none, and nothing
        // found, the result says no sources were found.
        if (type != 4 && !PortsOf(type).empty()) anyPort = true;
        // The first class that opens a port ends the search; a stop request ends it after the
        // current class.
        if (SearchClass(type, found)) {
            foundType = type;
            break;
        }
        if (stopRequested_) break;
    }
    FinishSearch(found, foundType, anyPort);
}

bool TfrmConnect::SearchClass(std::uint8_t type, std::string& found) {
    TInterface* iface = Device(type);
    if (!iface) return false;
    // Type 4 is tried once with an empty port and names its find through GetSourceName; other
    // classes show their ports in the combo box, signals blocked so logic_ keeps its source.
    std::vector<std::string> ports = type == 4 ? std::vector<std::string>{std::string()} : PortsOf(type);
    if (type != 4) {
        const QSignalBlocker block(cmbSource);
        cmbSource->clear();
        for (const std::string& p : ports) cmbSource->addItem(Q(p));
    }
    active_ = iface;
    for (const std::string& port : ports) {
        if (stopRequested_) break;
        iface->Close();
        if (type != 4) {
            const QSignalBlocker block(cmbSource);
            cmbSource->setCurrentText(Q(port));
        }
        lblTest->setText(Q(TestingText(port)));
        try {
            iface->OpenAndWait(SourceSerial, port);
        } catch (const std::exception& e) {
            DebugLog(std::string("Connect : ") + e.what());
            iface->Close();
        }
        Host().delay(100);
        // A port counts only if the device is in the opened state 100 ms after the open returned;
        // it is closed either way, so the search leaves no port open.
        const bool opened = iface->State() == dvsOpened;
        iface->Close();
        if (opened) {
            found = type == 4 ? iface->GetSourceName() : port;
            active_ = nullptr;
            return true;
        }
    }
    active_ = nullptr;
    return false;
}

void TfrmConnect::FinishSearch(const std::string& found, std::uint8_t foundType, bool anyPort) {
    if (!found.empty() || foundType != 0) {
        lblTest->setText(Q(FoundText(foundType, found)));
    } else if (!anyPort) {
        lblTest->setText(QStringLiteral("No source(s) found"));
    }
    // The result stays 2 s unless the search was stopped.
    if (!stopRequested_) Host().delay(2000);
    InterfaceDestroy();
    // FillSourceList creates and frees its own set, after the search's devices are already gone.
    FillSourceList();
    lblTest->clear();
    // An empty found clears the source; a found name counts as verified only with a known class.
    logic_.SelectSource(found);
    if (!found.empty() && foundType != 0) verifiedSource_ = logic_.Source();
    {
        const QSignalBlocker block(cmbSource);
        cmbSource->setCurrentIndex(cmbSource->findText(Q(found), Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    searching_ = false;
    stopRequested_ = false;
    btbTest->setEnabled(true);
    SetIdleControls(true);
    ShowNextStep();
}

// ---- Running it ----

std::optional<ConnectChoice> RunConnectDialog(QWidget* parent, ConnectDialogSeams seams) {
    // Any result other than Accepted gives no choice.
    TfrmConnect dialog(parent, std::move(seams));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Logic().Choice();
}

}  // namespace pelm
