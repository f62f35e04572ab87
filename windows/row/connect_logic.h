#pragma once
// What the connect dialog (TfrmConnect) decides, with no widget: the source list, the
// selection and defaults it opens with, section [Connect] of the settings file, which
// interface classes a test or a search tries and in what order, and the feedback texts
// of a running test. The dialog only binds this to its controls and the device objects.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inifile.h"
#include "windows/row/row_connect.h"

namespace pelm {

// Section [Connect]. Beeps is never written and the Booleans only when true, so a
// false value (and Beeps always) reads as the default after the next close.
struct ConnectSettings {
    std::string Source = "DEMO";
    std::uint8_t InterfaceType = 0;
    bool StrictProtocol = true;
    bool RawHeartRate = false;
    bool Beeps = true;
    bool Quick = false;
    // The ANT stick's library (key AntLibrary): kept when the section is written back,
    // and written only when it is not the default.
    std::string AntLibrary = TDWInterface::DefaultLibraryName;
};

// Key AntLibrary of [Connect]: the ANT stick's library, an absolute path or a bare name
// looked up on the system's library path; missing or empty reads as the default name.
std::string ReadAntLibraryName(const IniFile& ini);

// Reads [Connect]; an interface type outside the name table reads as 0.
ConnectSettings ReadConnectSettings(const IniFile& ini);
// Erases [Connect] and writes it back as the dialog does on every close.
void WriteConnectSettings(IniFile& ini, const ConnectSettings& settings);

// The start modes of the radio group, item index = start mode.
inline constexpr std::array<std::string_view, 4> StartModeItems = {"Direct", "Delayed (5 seconds)", "Warming up",
                                                                   "Synchronised"};
// The main window's ConnectType as the group's item: a value outside 0..3 gives Direct.
int StartModeItem(int connectType);

// Interface classes whose ports the source list shows, in the order they are asked.
inline constexpr std::array<std::uint8_t, 5> ListedInterfaceTypes = {1, 2, 5, 4, 6};
// The order of a search: USB adapter, serial frames, slider monitor, stub, wireless.
// The framed USB training monitor (type 3) is never tried.
inline constexpr std::array<std::uint8_t, 5> SearchOrder = {2, 1, 5, 4, 6};

// Every port of every class once, and "DEMO"; sorted without regard to letter case.
std::vector<std::string> BuildSourceList(const std::vector<std::vector<std::string>>& portLists);

// The entry the dialog opens with: the saved source when the list holds it exactly
// (device names are case-sensitive; "DEMO" in any case), else "DEMO".
std::string InitialSource(const std::vector<std::string>& sources, const std::string& saved);

// Where the source of a test belongs.
struct SourceKind {
    bool demo = false;          // "DEMO" in any letter case
    bool usbAdapterPort = false;  // the port of an attached USB adapter
    bool wirelessPort = false;    // in the wireless interface's own port list
};
// The classes a test of that source tries, in order.
std::vector<std::uint8_t> TestOrder(const SourceKind& kind);

// The four magnet panels' texts: characters 1-3, 5-7, 9-11 and 13-15 of the statistics.
std::array<std::string, 4> SplitMagnetStatistics(const std::string& statistics);

// What a running test shows for one sample.
struct TestFeedback {
    std::string pulseIndicator;
    std::string source;
    std::uint8_t interfaceType = 0;
    std::string deviceText;       // empty: no device text
    std::uint8_t protocol = 0;
    bool demo = false;            // the demonstration data names no protocol
};
std::string TestFeedbackText(const TestFeedback& feedback);

std::string TestingText(const std::string& source);              // "Testing %s ..."
std::string FoundText(std::uint8_t interfaceType, const std::string& source);  // "%s found on %s"
std::string ConnectCaption(std::uint8_t protocol);              // "Connect to %s"

// The dialog's state between opening and closing: what it shows selected and what OK
// gives back to the connect flow.
class ConnectLogic {
public:
    // sources: BuildSourceList's result; connectType: the main window's option.
    void Open(std::vector<std::string> sources, const ConnectSettings& saved, int connectType);

    const std::vector<std::string>& Sources() const { return sources_; }
    const std::string& Source() const { return source_; }
    // Selects an entry of the list; anything else leaves no selection.
    void SelectSource(const std::string& source);
    int StartMode() const { return startMode_; }
    void SetStartMode(int mode);
    std::uint8_t InterfaceType() const { return settings_.InterfaceType; }
    // A test or search interface reported its open.
    void InterfaceOpened(std::uint8_t type) { settings_.InterfaceType = type; }
    const ConnectSettings& Settings() const { return settings_; }

    // What OK hands to the flow.
    ConnectChoice Choice() const;
    // What is written to [Connect] on any close: the selection and the interface type;
    // the other keys as read.
    ConnectSettings SettingsToWrite() const;

private:
    std::vector<std::string> sources_;
    std::string source_;
    int startMode_ = 0;
    ConnectSettings settings_;
};

}  // namespace pelm
