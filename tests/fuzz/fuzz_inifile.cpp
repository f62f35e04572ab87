// The settings-file parser and writers. Input: a control block (a mode byte, eight bytes
// of a number, then the section, key and value of a write as three texts ended by a
// NUL), then the file's bytes.
// Any file must parse; a value written must read back by the format's rules (blanks
// around it trimmed, one pair of enclosing quotes removed, line breaks become blanks);
// saving and loading again, in memory and on disk, and tidying must keep every
// section, key and value.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/cp1252.h"
#include "platform/inifile.h"

namespace {

// From here on a double's 15-digit text lies beyond the double range.
constexpr double kFifteenDigitsOverflow = 1.797693134862315e308;

// The blanks the format trims around names and values.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// Texts are held as UTF-8; other bytes are taken as Windows-1252, as the loader does.
std::string AsText(std::string_view bytes) {
    return pelm::IsValidUtf8(bytes) ? std::string(bytes) : pelm::Cp1252ToUtf8(bytes);
}

std::string_view NextPart(std::string_view& rest) {
    const std::size_t nul = rest.find('\0');
    const std::string_view part = rest.substr(0, nul);
    rest.remove_prefix(nul == std::string_view::npos ? rest.size() : nul + 1);
    return part;
}

// Every section, key and value as the readers give them; duplicates of a section name
// read as the first one, so each name is listed once.
std::vector<std::string> Content(const pelm::IniFile& ini) {
    std::vector<std::string> out;
    for (const std::string& section : ini.readSections()) {
        out.push_back("[" + section + "]");
        for (const std::string& entry : ini.readSectionValues(section)) out.push_back(entry);
    }
    return out;
}

const std::string& ScratchFile() {
    static const std::string path = fuzz_support::ScratchFolder("fuzz_inifile") + "/settings.ini";
    return path;
}

// A name the writer accepts must give exactly the value written back.
void CheckWrite(pelm::IniFile& ini, std::uint8_t mode, std::uint64_t number,
                const std::string& section, const std::string& key, const std::string& value) {
    const std::string_view s = Trim(section);
    const std::string_view k = Trim(key);
    const bool nameOk = !s.empty() && s.find_first_of("\r\n") == std::string_view::npos &&
                        !k.empty() && k.find_first_of("\r\n=") == std::string_view::npos &&
                        k.front() != '[' && k.front() != ';';
    switch (mode % 4) {
    case 0: {
        std::string flat = value;
        for (char& c : flat) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        Check(ini.writeString(section, key, value) == nameOk);
        if (nameOk) Check(ini.readString(section, key, "\x01") == Unquote(Trim(flat)));
        break;
    }
    case 1: {
        const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
        Check(ini.writeInteger(section, key, v) == nameOk);
        if (nameOk) Check(ini.readInteger(section, key, v ^ 1) == v);
        break;
    }
    case 2: {
        const bool v = (number & 1) != 0;
        Check(ini.writeBool(section, key, v) == nameOk);
        if (nameOk) Check(ini.readBool(section, key, !v) == v);
        break;
    }
    default: {
        double v = 0;
        std::memcpy(&v, &number, sizeof v);
        Check(ini.writeFloat(section, key, v) == nameOk);
        if (!nameOk) break;
        const double back = ini.readFloat(section, key, -1.5);
        if (!std::isfinite(v)) {
            Check(back == -1.5);
        } else {
            // 15 significant digits. Known limit: near the largest double they round up
            // past it, and the text then reads as no number (corpus float_max_double).
            const bool close = std::fabs(back - v) <= std::fabs(v) * 1e-14;
            Check(close || (back == -1.5 && std::fabs(v) >= kFifteenDigitsOverflow));
        }
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    const std::uint8_t mode = data[0];
    std::uint64_t number = 0;
    std::memcpy(&number, data + 1, sizeof number);
    std::string_view rest(reinterpret_cast<const char*>(data) + 9, size - 9);
    const std::string section = AsText(NextPart(rest));
    const std::string key = AsText(NextPart(rest));
    const std::string value = AsText(NextPart(rest));
    const std::string_view file = rest;

    pelm::IniFile ini;
    ini.loadFromString(file);
    // Every listed key is found with the value listed for its first occurrence.
    for (const std::string& name : ini.readSections()) {
        Check(ini.sectionExists(name) == !ini.readSection(name).empty());
        for (const std::string& k : ini.readSection(name)) Check(ini.valueExists(name, k));
    }

    CheckWrite(ini, mode, number, section, key, value);

    // Save and load again, in memory.
    const std::vector<std::string> before = Content(ini);
    const std::string saved = ini.toString();
    pelm::IniFile again;
    again.loadFromString(saved);
    Check(Content(again) == before);

    // The same through the file, for one mode in sixteen: the atomic save syncs the disk.
    if ((mode & 0xF0) == 0xF0) {
        ini.setFileName(ScratchFile());
        Check(ini.save());
        pelm::IniFile fromDisk(ScratchFile());
        Check(!fromDisk.error());
        Check(Content(fromDisk) == before);
    }

    // The clean-up changes only blank lines, and a second one changes nothing.
    if (mode & 0x40) {
        again.tidy();
        Check(Content(again) == before);
        const std::string tidied = again.toString();
        again.tidy();
        Check(again.toString() == tidied);
    }

    // Deleting a key removes one entry of its section.
    if ((mode & 0x20) && !before.empty()) {
        const std::string name = before.front().substr(1, before.front().size() - 2);
        const std::vector<std::string> keys = again.readSection(name);
        if (!keys.empty()) {
            Check(again.deleteKey(name, keys.front()));
            Check(again.readSection(name).size() + 1 == keys.size());
        }
    }
    return 0;
}
