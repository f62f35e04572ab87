/*
 * Reads and writes the [Connect] section through IniFile, builds the sorted source list, chooses
 * which interface classes a test tries, and formats the dialog's texts. ConnectLogic holds the
 * dialog's state. Open must come first: it stores the list that SelectSource checks against and
 * the settings that Choice and SettingsToWrite copy. InterfaceOpened updates the interface type
 * that both of these hand on.
 */
#include "windows/row/connect_logic.h"

#include <algorithm>

#include "core/untTypes.h"
#include "platform/asciicase.h"

namespace pelm {

namespace {

constexpr const char* kSection = "Connect";

// Replaces the first "%s" with first, then the next one with second. It stops at the first pattern
// without "%s", so a one-placeholder pattern ignores second. Example: "%s found on %s" with "A"
// and "B" gives "A found on B".
std::string Fill(std::string pattern, std::string_view first, std::string_view second = {}) {
    for (std::string_view value : {first, second}) {
        const std::size_t at = pattern.find("%s");
        if (at == std::string::npos) break;
        pattern.replace(at, 2, value);
    }
    return pattern;
}

// Compares without case, and breaks ties with the raw bytes so sorting gets a strict order. "COM1"
// sorts before "com1" because 'C' is less than 'c' in ASCII.
bool LessNoCase(const std::string& a, const std::string& b) {
    const std::string ua = UpperCaseAscii(a);
    const std::string ub = UpperCaseAscii(b);
    return ua != ub ? ua < ub : a < b;
}

}  // namespace

ConnectSettings ReadConnectSettings(const IniFile& ini) {
    ConnectSettings s;
    s.Source = ini.readString(kSection, "Source", s.Source);
    const std::int32_t type = ini.readInteger(kSection, "InterfaceType", 0);
    const auto typeCount = static_cast<std::int32_t>(InterfaceTypeNames.size());
    // A stored value below 0 or at or past the name table's size reads as 0.
    s.InterfaceType = static_cast<std::uint8_t>(type >= 0 && type < typeCount ? type : 0);
    s.StrictProtocol = ini.readBool(kSection, "StrictProtocol", s.StrictProtocol);
    s.RawHeartRate = ini.readBool(kSection, "RawHeartRate", s.RawHeartRate);
    s.Beeps = ini.readBool(kSection, "Beeps", s.Beeps);
    s.Quick = ini.readBool(kSection, "Quick", s.Quick);
    s.AntLibrary = ReadAntLibraryName(ini);
    return s;
}

std::string ReadAntLibraryName(const IniFile& ini) {
    const std::string name = ini.readString(kSection, "AntLibrary", "");
    // Both a missing key and an empty value give the default name.
    return name.empty() ? std::string(TDWInterface::DefaultLibraryName) : name;
}

void WriteConnectSettings(IniFile& ini, const ConnectSettings& s) {
    // The section is erased first, so a Boolean now false or a library now default leaves no
    // earlier key behind and reads back as the default.
    ini.eraseSection(kSection);
    ini.writeString(kSection, "Source", s.Source);
    ini.writeInteger(kSection, "InterfaceType", s.InterfaceType);
    if (s.StrictProtocol) ini.writeBool(kSection, "StrictProtocol", true);
    if (s.RawHeartRate) ini.writeBool(kSection, "RawHeartRate", true);
    if (s.Quick) ini.writeBool(kSection, "Quick", true);
    if (s.AntLibrary != TDWInterface::DefaultLibraryName) ini.writeString(kSection, "AntLibrary", s.AntLibrary);
}

int StartModeItem(int connectType) {
    // For example, 2 stays 2, while -1 or 7 gives 0 (Direct).
    return connectType >= 0 && connectType < static_cast<int>(StartModeItems.size()) ? connectType : 0;
}

std::vector<std::string> BuildSourceList(const std::vector<std::vector<std::string>>& portLists) {
    std::vector<std::string> list;
    for (const auto& ports : portLists) {
        for (const std::string& port : ports) {
            // Empty names and repeats are skipped, and the first occurrence is kept, across all
            // classes' lists.
            if (port.empty() || std::find(list.begin(), list.end(), port) != list.end()) continue;
            list.push_back(port);
        }
    }
    // Only an exact "DEMO" counts. A port named "demo" stays, and "DEMO" is still added.
    if (std::none_of(list.begin(), list.end(), [](const std::string& s) { return s == "DEMO"; }))
        list.emplace_back("DEMO");
    std::sort(list.begin(), list.end(), LessNoCase);
    return list;
}

std::string InitialSource(const std::vector<std::string>& sources, const std::string& saved) {
    // A saved demo source in any case is returned as the canonical "DEMO".
    if (IsDemoSource(saved)) return "DEMO";
    return std::find(sources.begin(), sources.end(), saved) != sources.end() ? saved : "DEMO";
}

std::vector<std::uint8_t> TestOrder(const SourceKind& kind) {
    std::vector<std::uint8_t> order;
    // For example, demo gives 2,1,5,4,6. A USB adapter port gives 2,5,4. A plain port gives 1,5,4,
    // and a wireless-listed plain port gives 1,5,4,6.
    if (kind.usbAdapterPort || kind.demo) order.push_back(2);
    if (!kind.usbAdapterPort || kind.demo) order.push_back(1);
    order.push_back(5);
    order.push_back(4);
    if (kind.wirelessPort || kind.demo) order.push_back(6);
    return order;
}

std::array<std::string, 4> SplitMagnetStatistics(const std::string& statistics) {
    std::array<std::string, 4> panels;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // Each panel takes 3 characters at offsets 0, 4, 8 and 12. A 10-character text fills
        // panels 0 and 1 and gives panel 2 two characters. Panel 3 stays empty because 12 is not
        // below 10.
        const std::size_t from = i * 4;
        if (from < statistics.size()) panels[i] = statistics.substr(from, 3);
    }
    return panels;
}

std::string TestFeedbackText(const TestFeedback& f) {
    // Lines are separated by "\r". With demo data the text ends in "\r", with no protocol line.
    std::string text = "Receiving ... " + f.pulseIndicator + "\r" + "Source : " + f.source + "\r" + "Device : " +
                       std::string(InterfaceTypeName(f.interfaceType));
    if (!f.deviceText.empty()) text += " (" + f.deviceText + ")";
    text += "\r";
    if (!f.demo) text += "Protocol : " + std::string(ProtocolName(f.protocol));
    return text;
}

std::string TestingText(const std::string& source) { return Fill("Testing %s ...", source); }

std::string FoundText(std::uint8_t interfaceType, const std::string& source) {
    return Fill("%s found on %s", InterfaceTypeName(interfaceType), source);
}

std::string ConnectCaption(std::uint8_t protocol) { return Fill("Connect to %s", ProtocolName(protocol)); }

// ---- ConnectLogic ----

void ConnectLogic::Open(std::vector<std::string> sources, const ConnectSettings& saved, int connectType) {
    sources_ = std::move(sources);
    settings_ = saved;
    // A saved source that is not in the list opens as "DEMO".
    source_ = InitialSource(sources_, saved.Source);
    startMode_ = StartModeItem(connectType);
}

void ConnectLogic::SelectSource(const std::string& source) {
    // A name that is not in the list clears the selection, so Choice then hands on an empty
    // Source.
    source_ = std::find(sources_.begin(), sources_.end(), source) != sources_.end() ? source : std::string();
}

void ConnectLogic::SetStartMode(int mode) { startMode_ = StartModeItem(mode); }

ConnectChoice ConnectLogic::Choice() const {
    ConnectChoice choice;
    choice.Source = source_;
    choice.StartMode = startMode_;
    choice.InterfaceType = settings_.InterfaceType;
    return choice;
}

ConnectSettings ConnectLogic::SettingsToWrite() const {
    // All keys are kept as read, together with any InterfaceOpened update; only Source takes the
    // current selection.
    ConnectSettings s = settings_;
    s.Source = source_;
    return s;
}

}  // namespace pelm
