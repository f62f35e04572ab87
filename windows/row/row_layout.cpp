/*
 * Reads and writes the [Row] section of an INI file into a RowLayout, checking every value on the
 * way in. LoadLayoutFile fills an IniFile from a path and empties it again when the file cannot be
 * used. ReadRowLayout then runs a Reader over the keys in a fixed order. Each Reader getter leaves
 * its target untouched when the key is absent; when the text is no number or the value is out of
 * range, it appends one message to the refused list and keeps the earlier value. WriteRowLayout
 * writes the same keys back except the tuning ones.
 */
#include "windows/row/row_layout.h"

#include <climits>
#include <string_view>

#include "platform/inifile.h"

namespace pelm {

namespace {

// Every key read or written here lives in this one section.
constexpr std::string_view kSection = "Row";

// A refused text is quoted on the Log page; a hostile file's megabyte line is not.
constexpr std::size_t kQuotedMax = 64;

// Texts up to 64 bytes are quoted whole. A longer one is cut at byte 64, backing up over UTF-8
// continuation bytes so no letter is split, and its full size is added: a 100-byte text becomes
// its first 64 or fewer bytes, then ...", then (100 bytes).
std::string Quoted(const std::string& text) {
    if (text.size() <= kQuotedMax) return "\"" + text + "\"";
    std::size_t cut = kQuotedMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 letters
    return "\"" + text.substr(0, cut) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

// INI text holds no control bytes but tab, the line breaks, vertical tab, form feed and
// the DOS end-of-file mark; UTF-16 text has a zero byte in every ASCII letter.
bool HoldsBinaryBytes(std::string_view text) {
    // Any byte below 0x20 other than the listed ones marks the text as binary. UTF-16 text is
    // caught because an ASCII letter such as 'A' is stored as 0x41 followed by 0x00.
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\v' && b != '\f' && b != 0x1A) return true;
    }
    return false;
}

// Holds references to the INI and to the caller's message list, so it must not outlive either of
// them; ReadRowLayout keeps both alive for its whole run.
class Reader {
public:
    Reader(const IniFile& ini, std::vector<std::string>& refused) : ini_(ini), refused_(refused) {}

    // An integer inside min..max replaces value; anything else present is refused.
    void Int(std::string_view key, int& value, int min, int max) {
        int read = 0;
        if (!Parse(key, read)) return;
        // Width=-5 against the range -1..100000 is refused as "Width: -5 is outside -1..100000;
        // kept <old value>", and the old value stays.
        if (read < min || read > max) {
            Refuse(key, std::to_string(read) + " is outside " + std::to_string(min) + ".." + std::to_string(max),
                   value);
            return;
        }
        value = read;
    }
    // One of the listed values.
    void OneOf(std::string_view key, int& value, std::initializer_list<int> allowed) {
        int read = 0;
        if (!Parse(key, read)) return;
        // The allowed values are scanned in order; a match is stored and returns at once, and
        // falling off the end refuses the value.
        for (int a : allowed) {
            if (a == read) {
                value = read;
                return;
            }
        }
        Refuse(key, std::to_string(read) + " is no choice of this key", value);
    }
    // Any integer: 0 false, others true (as the settings file always read them).
    void Bool(std::string_view key, bool& value) {
        int read = 0;
        if (Parse(key, read)) value = read != 0;
    }
    // A shorter string than count is accepted, and so is an empty one, because find_first_not_of
    // on an empty string finds nothing.
    void Flags(std::string_view key, std::string& value, int count) {
        if (!ini_.valueExists(kSection, key)) return;
        // The current value is passed as the default, so if the read fails nothing changes.
        const std::string read = ini_.readString(kSection, key, value);
        if (static_cast<int>(read.size()) > count) {
            Refuse(key, "holds more flags than there are parameters (" + std::to_string(count) + ")", value);
            return;
        }
        if (read.find_first_not_of("01") != std::string::npos) {
            Refuse(key, "holds characters other than 0 and 1", value);
            return;
        }
        value = read;
    }

private:
    bool Parse(std::string_view key, int& read) {
        if (!ini_.valueExists(kSection, key)) return false;
        // A text that is no 32-bit integer gives the default back, whichever it is.
        const int low = ini_.readInteger(kSection, key, INT_MIN);
        const int high = ini_.readInteger(kSection, key, INT_MAX);
        // The key is read twice with opposite defaults. A real integer such as 42 comes back as 42
        // both times. A text like "abc" comes back as INT_MIN and then INT_MAX, so the two results
        // differ and the text is refused.
        if (low != high) {
            refused_.push_back(std::string(key) + "=" + Quoted(ini_.readString(kSection, key, "")) +
                               " is no number; kept the value before");
            return false;
        }
        read = low;
        return true;
    }
    // Both overloads build "key: why; kept X"; the string overload quotes the kept text through
    // Quoted, so a long value stays short in the message.
    void Refuse(std::string_view key, const std::string& why, int kept) {
        refused_.push_back(std::string(key) + ": " + why + "; kept " + std::to_string(kept));
    }
    void Refuse(std::string_view key, const std::string& why, const std::string& kept) {
        refused_.push_back(std::string(key) + ": " + why + "; kept " + Quoted(kept));
    }

    const IniFile& ini_;
    std::vector<std::string>& refused_;
};

}  // namespace

// These values match the member defaults, so a load never inherits them from an earlier one.
// Placement, areas and chart choices are left as they are.
void RowLayout::ResetTransient() {
    Tuning = RowTuning{};
    ScaleParams = 1;
    UpdateParams = 15;
    LanguageParams = 0;
}

std::vector<std::string> ReadRowLayout(const IniFile& ini, RowLayout& layout, int parameterCount,
                                       int strokeParams) {
    std::vector<std::string> refused;
    Reader r(ini, refused);
    // Axis indexes run from 0 to strokeParams-1, so 20 stroke parameters allow up to 19. With
    // strokeParams 0 the range of RightX is empty and every RightX value is refused.
    const int lastParam = strokeParams - 1;
    r.Int("Left", layout.Placement.Left, -RowLayout::MaxPlacement, RowLayout::MaxPlacement);
    r.Int("Top", layout.Placement.Top, -RowLayout::MaxPlacement, RowLayout::MaxPlacement);
    r.Int("Width", layout.Placement.Width, -1, RowLayout::MaxPlacement);
    r.Int("Height", layout.Placement.Height, -1, RowLayout::MaxPlacement);
    r.Bool("LeftChart", layout.LeftChart);
    r.Bool("RightChart", layout.RightChart);
    r.Bool("RightValues", layout.RightValues);
    // RightValues has just been read from the file, so the width is read only when the file
    // itself, or the earlier value if the key is missing, leaves the area shown.
    if (layout.RightValues)
        r.Int("WidthRightValues", layout.WidthRightValues, RowLayout::MinWidthRightValues, RowLayout::MaxAreaSize);
    r.Bool("BottomValues", layout.BottomValues);
    if (layout.BottomValues)
        r.Int("HeightBottomValues", layout.HeightBottomValues, RowLayout::MinHeightBottomValues,
              RowLayout::MaxAreaSize);
    r.OneOf("LeftIndex", layout.LeftIndex, {-1, 0});
    r.Bool("LeftReference", layout.LeftReference);
    r.Bool("LeftPrevious", layout.LeftPrevious);
    r.OneOf("RightIndex", layout.RightIndex, {-1, -2, -3});
    r.Int("RightX", layout.RightX, 0, lastParam);
    r.Int("RightY", layout.RightY, -1, lastParam);
    r.Int("RightZ", layout.RightZ, -1, lastParam);
    // The tuning keys are read even though WriteRowLayout never writes them, so they can only come
    // from a file that was edited or made elsewhere.
    RowTuning& t = layout.Tuning;
    r.Int("Inertia", t.Inertia, RowLayout::MinInertia, RowLayout::MaxInertia);
    r.Int("StrokeTrigger", t.StrokeTrigger, 0, RowLayout::MaxForceTuning);
    r.Int("Tension", t.Tension, 0, RowLayout::MaxForceTuning);
    r.Int("ThresHold", t.ThresHold, 0, RowLayout::MaxForceTuning);
    r.Bool("DemoFast", t.DemoFast);
    // CheckParams is limited by the number of visible parameters, not by the size of the stroke
    // catalogue.
    r.Flags("CheckParams", layout.CheckParams, parameterCount);
    r.Int("ScaleParams", layout.ScaleParams, 1, 15);
    r.Int("UpdateParams", layout.UpdateParams, 1, 30);
    r.Int("LanguageParams", layout.LanguageParams, 0, 1);
    return refused;
}

std::string LoadLayoutFile(const std::string& path, IniFile& ini) {
    // An empty error message from the INI layer is replaced with a generic reason. In either case
    // the INI is emptied so that nothing partly loaded is read afterwards.
    if (!ini.load(path)) {
        const std::string why = ini.error().message;
        ini.loadFromString({});
        return why.empty() ? "the file cannot be read" : why;
    }
    // The check runs on the text the INI holds after loading, and it rejects the whole file on a
    // single control byte.
    if (HoldsBinaryBytes(ini.toString())) {
        ini.loadFromString({});
        return "it is no INI text (binary data or UTF-16 text)";
    }
    // An empty string means the file loaded and may be read.
    return {};
}

// The keys are written in the same order ReadRowLayout reads them, and the two sizes are written
// under the same flags that gate their reading.
void WriteRowLayout(IniFile& ini, const RowLayout& layout) {
    const auto integer = [&ini](std::string_view key, int value) { ini.writeInteger(kSection, key, value); };
    const auto boolean = [&ini](std::string_view key, bool value) { ini.writeBool(kSection, key, value); };
    integer("Left", layout.Placement.Left);
    integer("Top", layout.Placement.Top);
    integer("Width", layout.Placement.Width);
    integer("Height", layout.Placement.Height);
    boolean("LeftChart", layout.LeftChart);
    boolean("RightChart", layout.RightChart);
    boolean("RightValues", layout.RightValues);
    if (layout.RightValues) integer("WidthRightValues", layout.WidthRightValues);
    boolean("BottomValues", layout.BottomValues);
    if (layout.BottomValues) integer("HeightBottomValues", layout.HeightBottomValues);
    integer("LeftIndex", layout.LeftIndex);
    boolean("LeftReference", layout.LeftReference);
    boolean("LeftPrevious", layout.LeftPrevious);
    integer("RightIndex", layout.RightIndex);
    integer("RightX", layout.RightX);
    integer("RightY", layout.RightY);
    integer("RightZ", layout.RightZ);
    // CheckParams is written as a raw string; nothing here checks it, so it relies on the check
    // already made when it was read.
    ini.writeString(kSection, "CheckParams", layout.CheckParams);
    integer("ScaleParams", layout.ScaleParams);
    integer("UpdateParams", layout.UpdateParams);
    integer("LanguageParams", layout.LanguageParams);
}

}  // namespace pelm
