#include "platform/inifile.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/asciicase.h"
#include "platform/cp1252.h"

namespace pelm {

namespace {

// Settings, desktop and layout files are a few kilobytes; a far larger "settings file"
// is damaged or something else, and is not read into memory (held as lines, each byte
// of a file of line breaks would cost a string).
constexpr std::uint64_t kMaxFileSize = 2u * 1024 * 1024;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The Windows functions count the DOS end-of-file mark (Ctrl+Z) as a blank as well.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsBlankLine(std::string_view line) { return TrimLeft(line).empty(); }

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // entry value, trimmed, quotes still on
};

ParsedLine Parse(std::string_view line) {
    ParsedLine p;
    const std::string_view s = TrimLeft(line);
    if (s.empty()) {
        p.kind = LineKind::Blank;
        return p;
    }
    if (s.front() == ';') {
        p.kind = LineKind::Comment;
        return p;
    }
    if (s.front() == '[') {
        const auto close = s.rfind(']');
        if (close != std::string_view::npos) {
            p.kind = LineKind::Section;
            p.name = Trim(s.substr(1, close - 1));
            return p;
        }
    }
    const auto eq = s.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = LineKind::Entry;
    p.name = Trim(s.substr(0, eq));
    p.value = Trim(s.substr(eq + 1));
    return p;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The text parse of the original runtime's integer conversion: optional sign, then
// decimal digits, or hex digits after "$" (or "0x"); hex fills all 32 bits.
bool ParseInteger(std::string_view s, std::int32_t& out) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (v > 0xFFFFFFFFull) return false;
    }
    if (base == 16) {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        if (negative) u = 0u - u;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    if (negative) {
        if (v > 2147483648ull) return false;
        out = static_cast<std::int32_t>(-static_cast<std::int64_t>(v));
    } else {
        if (v > 2147483647ull) return false;
        out = static_cast<std::int32_t>(v);
    }
    return true;
}

bool ParseFloat(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    std::string text(s);
    const auto comma = text.find(',');
    if (comma != std::string::npos) {
        if (text.find('.') != std::string::npos) return false;
        text[comma] = '.';
    }
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

IniFile::IniFile() = default;

IniFile::IniFile(const std::string& path) { load(path); }

bool IniFile::load(const std::string& path) {
    fileName_ = path;
    error_ = {};
    loadFromString({});
    BinaryReader reader;
    if (!reader.open(path)) {
        const int code = reader.error().code;
        if (code == WinErrorFileNotFound || code == WinErrorPathNotFound) return true;
        error_ = reader.error();
        return false;
    }
    if (reader.size() > kMaxFileSize) {
        error_ = FileError{WinErrorGeneric, "The file is too large for a settings file"};
        return false;
    }
    std::string bytes(static_cast<std::size_t>(reader.size()), '\0');
    if (!reader.read(bytes.data(), bytes.size()) && reader.error()) {
        error_ = reader.error();
        return false;
    }
    bytes.resize(reader.lastCount());
    loadFromString(bytes);
    return true;
}

void IniFile::loadFromString(std::string_view bytes) {
    lines_.clear();
    modified_ = false;
    bom_ = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    if (bom_) bytes.remove_prefix(kUtf8Bom.size());
    const std::string text = IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);

    const auto firstBreak = text.find('\n');
    crlf_ = firstBreak == std::string::npos || (firstBreak > 0 && text[firstBreak - 1] == '\r');
    finalBreak_ = text.empty() || text.back() == '\n';

    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines_.emplace_back(text, start, stop - start);
        start = end + 1;
    }
}

std::string IniFile::toString() const {
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    if (bom_) out += kUtf8Bom;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) out += eol;
        out += lines_[i];
    }
    if (!lines_.empty() && finalBreak_) out += eol;
    return out;
}

bool IniFile::updateFile() { return !modified_ || save(); }

bool IniFile::save() {
    error_ = {};
    AtomicFileWriter writer;
    const std::string bytes = toString();
    if (!writer.open(fileName_) || !writer.write(bytes.data(), bytes.size()) || !writer.commit()) {
        error_ = writer.error();
        return false;
    }
    modified_ = false;
    return true;
}

bool IniFile::findSection(std::string_view section, Range& range) const {
    section = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine p = Parse(lines_[i]);
        if (p.kind != LineKind::Section || !SameTextAscii(p.name, section)) continue;
        range.header = i;
        range.end = i + 1;
        while (range.end < lines_.size() && Parse(lines_[range.end]).kind != LineKind::Section) {
            ++range.end;
        }
        return true;
    }
    return false;
}

bool IniFile::findEntry(std::string_view section, std::string_view key, std::size_t& line) const {
    Range r;
    if (!findSection(section, r)) return false;
    key = Trim(key);
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
        const ParsedLine p = Parse(lines_[i]);
        if (p.kind == LineKind::Entry && SameTextAscii(p.name, key)) {
            line = i;
            return true;
        }
    }
    return false;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    std::size_t line;
    if (!findEntry(section, key, line)) return std::string(defaultValue);
    return std::string(Unquote(Parse(lines_[line]).value));
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    std::int32_t v;
    return ParseInteger(readString(section, key, ""), v) ? v : defaultValue;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(std::string_view section, std::string_view key,
                          double defaultValue) const {
    double v;
    return ParseFloat(readString(section, key, ""), v) ? v : defaultValue;
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || HasLineBreak(section)) return false;
    if (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';') {
        return false;
    }
    std::string text(value);
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }

    Range r;
    if (!findSection(section, r)) {
        if (!lines_.empty() && !IsBlankLine(lines_.back())) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::string(key) + "=" + text);
        modified_ = true;
        return true;
    }
    std::size_t insertAt = r.header + 1;
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
        const ParsedLine p = Parse(lines_[i]);
        if (p.kind == LineKind::Entry && SameTextAscii(p.name, key)) {
            // The key keeps its spelling in the file; only the value changes.
            std::string line = std::string(p.name) + "=" + text;
            if (line != lines_[i]) {
                lines_[i] = std::move(line);
                modified_ = true;
            }
            return true;
        }
        if (p.kind == LineKind::Entry || p.kind == LineKind::Other) insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  std::string(key) + "=" + text);
    modified_ = true;
    return true;
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::writeFloat(std::string_view section, std::string_view key, double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return writeString(section, key, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

bool IniFile::sectionExists(std::string_view section) const {
    return !readSection(section).empty();
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    std::size_t line;
    return findEntry(section, key, line);
}

std::vector<std::string> IniFile::readSection(std::string_view section) const {
    std::vector<std::string> keys;
    Range r;
    if (!findSection(section, r)) return keys;
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
        const ParsedLine p = Parse(lines_[i]);
        if (p.kind == LineKind::Entry) keys.emplace_back(p.name);
    }
    return keys;
}

std::vector<std::string> IniFile::readSections() const {
    std::vector<std::string> names;
    for (const std::string& line : lines_) {
        const ParsedLine p = Parse(line);
        if (p.kind != LineKind::Section) continue;
        bool seen = false;
        for (const std::string& n : names) seen = seen || SameTextAscii(n, p.name);
        if (!seen) names.emplace_back(p.name);
    }
    return names;
}

std::vector<std::string> IniFile::readSectionValues(std::string_view section) const {
    std::vector<std::string> values;
    Range r;
    if (!findSection(section, r)) return values;
    for (std::size_t i = r.header + 1; i < r.end; ++i) {
        const ParsedLine p = Parse(lines_[i]);
        if (p.kind == LineKind::Entry) {
            values.push_back(std::string(p.name) + "=" + std::string(Unquote(p.value)));
        }
    }
    return values;
}

bool IniFile::eraseSection(std::string_view section) {
    Range r;
    if (!findSection(section, r)) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r.header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(r.end));
    modified_ = true;
    return true;
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
    std::size_t line;
    if (!findEntry(section, key, line)) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
    modified_ = true;
    return true;
}

void IniFile::tidy() {
    if (lines_.empty()) return;
    // Built backwards, as the clean-up walks from the last line up to the second.
    std::vector<std::string> reversed;
    reversed.reserve(lines_.size() + lines_.size() / 2);
    for (std::size_t i = lines_.size() - 1; i >= 1; --i) {
        if (IsBlankLine(lines_[i])) continue;
        reversed.push_back(lines_[i]);
        if (lines_[i].front() == '[') reversed.emplace_back();
    }
    reversed.push_back(lines_.front());
    std::vector<std::string> tidied(reversed.rbegin(), reversed.rend());
    if (tidied != lines_) {
        lines_ = std::move(tidied);
        modified_ = true;
    }
}

}  // namespace pelm
