#pragma once
// TfrmConnect: the modal connect dialog. The rower picks the source (a port of any
// interface class, or "DEMO") and the start mode, and may test the source or search all
// of them for a machine. What it decides lives in ConnectLogic; this class binds it to
// the controls and runs the test and search over the device objects.
//
// The test and the search wait inside the device layer (its open waits for data and the
// short pauses between ports keep the program responsive), so a close asked for while
// one of them is on the stack is carried out once it returned.
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/untDialog.h"
#include "windows/row/connect_logic.h"
#include "windows/row/row_connect.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;

namespace pelm {

struct ConnectDialogSeams {
    // The machine's serial ports and what a device object is built over.
    std::shared_ptr<IPortEnumerator> Ports;
    std::function<InterfaceEnv(std::uint8_t type)> MakeEnv;
    InterfaceDeps Deps;
    // Replaces the set-up table's maker (tests); null keeps the table. Gets Deps.
    RowConnectSeams::MakeInterface Create;
    // Settings file read on show and written on close; an empty or read-only write
    // location leaves the file alone.
    std::string IniRead;
    std::string IniWrite;
    int ConnectType = 0;   // the main window's option: the start mode shown first
};

class TfrmConnect : public TFormDialog {
    Q_OBJECT
public:
    TfrmConnect(QWidget* parent, ConnectDialogSeams seams);
    ~TfrmConnect() override;

    std::string GetSource() const { return logic_.Source(); }
    int GetStartMode() const { return logic_.StartMode(); }
    std::uint8_t InterfaceType() const { return logic_.InterfaceType(); }
    const ConnectLogic& Logic() const { return logic_; }

    void UpdateAppearance(const QFont& font, TColor fontColor, TColor formColor, TColor listColor) override;
    void FillSourceList();
    void InterfaceCreate();
    void InterfaceDestroy();

    void btbTestClick();
    void btbSearchClick();
    bool Testing() const { return testing_; }
    bool Searching() const { return searching_; }

    QLabel* lblSource = nullptr;
    QComboBox* cmbSource = nullptr;
    QPushButton* btbTest = nullptr;
    QPushButton* btbSearch = nullptr;
    QLabel* lblTest = nullptr;
    // The rower's next step: test the source, stop a running test, or take OK.
    QLabel* lblNext = nullptr;
    QWidget* pnlMagnets = nullptr;
    std::array<QLabel*, 4> pnlMagnet{};
    QGroupBox* rgpConnect = nullptr;
    QButtonGroup* rgpButtons = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // Every close (OK, Cancel, Esc, the window's close): the settings are written and
    // the test objects freed. Refused while the dialog's own frames are on the stack.
    void done(int result) override;

private:
    struct Frame;
    TInterface* Device(std::uint8_t type) const;
    void WireDevice(TInterface& iface, std::uint8_t type);
    void SetIdleControls(bool idle);
    void KeepTestLine();
    // The next-step line and the default button from the state: Test until the source
    // is verified, Stop while a test runs, OK once a test found the interface type.
    void ShowNextStep();
    void StopTest();
    void RunTest(const std::string& source);
    bool SearchClass(std::uint8_t type, std::string& found);
    void FinishSearch(const std::string& found, std::uint8_t foundType, bool anyPort);
    void Feedback(TInterface& sender, double wheel, bool beep);
    void ProtocolError(TInterface& sender);
    void SaveSettings();
    std::vector<std::string> PortsOf(std::uint8_t type);
    InterfacePtr<TInterface> MakeDevice(std::uint8_t type);

    ConnectDialogSeams seams_;
    ConnectLogic logic_;
    InterfacePtr<TInterface> marker_;                         // a running set exists
    std::array<InterfacePtr<TInterface>, 7> devices_;         // by interface type
    TInterface* active_ = nullptr;                            // the device of a running test
    std::string verifiedSource_;  // the source a test or search (or the saved settings) found a type for
    bool testing_ = false;
    bool searching_ = false;
    bool stopRequested_ = false;
    int frames_ = 0;
    std::optional<int> closePending_;
    std::uint32_t samples_ = 0;
    std::uint32_t protocolErrors_ = 0;
    std::int64_t lastBeep_ = 0;
    int idleHeight_ = 0;  // the height before a test or search, 0 while none runs
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Shows the dialog modally; the choice on OK, nullopt for any other result.
std::optional<ConnectChoice> RunConnectDialog(QWidget* parent, ConnectDialogSeams seams);

}  // namespace pelm
