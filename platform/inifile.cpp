/*
 * Keeps an INI file as a vector of text lines and edits them in place, with an index of sections
 * and keys alongside. load() or loadFromString() decodes the bytes into lines_ and calls
 * rebuildIndex(), which records each section's header, end and insert point and the first line of
 * each key. Key positions are stored as offsets from their section header, so inserting or
 * removing a line only moves header, end and insertAt of later sections (shiftSectionsAfter).
 * Reads find a line through the index and parse it again. Writes set modified_, and save() writes
 * toString() through AtomicFileWriter.
 */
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

// Compared against the first three bytes in loadFromString, and put back in front by toString when
// bom_ is set.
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

// A line of only blanks, Ctrl+Z included, counts as blank for tidy() and for the spacing before a
// new section.
bool IsBlankLine(std::string_view line) { return TrimLeft(line).empty(); }

enum class LineKind { Blank, Comment, Section, Entry, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // entry value, trimmed, quotes still on
};

// The tests run in a fixed order: blank, comment, section, entry. So "[a=b" (a "[" with no "]")
// falls through to the "=" test and becomes an entry with key "[a".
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
        // rfind takes the last "]", so "[day [2].vtg] x" gives the name "day [2].vtg". close is at
        // least 1 because s[0] is "[", so close - 1 cannot wrap; "[]" gives an empty name.
        const auto close = s.rfind(']');
        if (close != std::string_view::npos) {
            p.kind = LineKind::Section;
            p.name = Trim(s.substr(1, close - 1));
            return p;
        }
    }
    // Only the first "=" splits, so "a = b=c" gives key "a" and value "b=c".
    const auto eq = s.find('=');
    // A line with no "=" stays Other. indexSection and rebuildIndex still move a section's insert
    // point past it.
    if (eq == std::string_view::npos) return p;
    p.kind = LineKind::Entry;
    p.name = Trim(s.substr(0, eq));
    p.value = Trim(s.substr(eq + 1));
    return p;
}

std::string_view Unquote(std::string_view v) {
    // Both ends must hold the same quote character and the size must be at least 2. A lone "\""
    // and "\"x'" come back unchanged.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The text parse of the Windows runtime's integer conversion: optional sign, then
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
        // Checking after each digit keeps v below 2^32, so the next v * 16 cannot overflow 64
        // bits.
        if (v > 0xFFFFFFFFull) return false;
    }
    // Hex wraps into the sign bit: "$FF00000F" is 4278190095, which becomes -16777201. "-$1" gives
    // 0u - 1, which is -1.
    if (base == 16) {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        if (negative) u = 0u - u;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    if (negative) {
        // 2147483648 is allowed only with a minus sign, so "-2147483648" gives INT32_MIN.
        if (v > 2147483648ull) return false;
        out = static_cast<std::int32_t>(-static_cast<std::int64_t>(v));
    } else {
        if (v > 2147483647ull) return false;
        out = static_cast<std::int32_t>(v);
    }
    return true;
}

bool ParseFloat(std::string_view s, double& out) {
    // std::from_chars does not take a leading "+", so one is stripped here. A second "+" is
    // rejected by the next test.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    std::string text(s);
    const auto comma = text.find(',');
    // One comma becomes the decimal point, and only when there is no ".": "1,5" gives 1.5, while
    // "1,000.5" fails. In "1,2,3" only the first comma is replaced, and the leftover ",3" fails
    // the end check below.
    if (comma != std::string::npos) {
        if (text.find('.') != std::string::npos) return false;
        text[comma] = '.';
    }
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The whole text must be consumed. Infinities and NaN that from_chars accepts are rejected.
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
    // Resets lines, index and flags to those of an empty file first, so a failed load leaves an
    // empty file in memory rather than the previous one.
    loadFromString({});
    BinaryReader reader;
    if (!reader.open(path)) {
        const int code = reader.error().code;
        // A missing file or folder is not an error: the object stays empty and reads give their
        // defaults.
        if (code == WinErrorFileNotFound || code == WinErrorPathNotFound) return true;
        error_ = reader.error();
        return false;
    }
    if (reader.size() > kMaxFileSize) {
        error_ = FileError{WinErrorGeneric, "The file is too large for a settings file"};
        return false;
    }
    std::string bytes(static_cast<std::size_t>(reader.size()), '\0');
    // A short read counts as a failure only when the reader reports an error. Otherwise the buffer
    // is cut to what arrived.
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
    // The decoding is chosen once for the whole file. A single invalid UTF-8 sequence makes every
    // byte count as Windows-1252.
    const std::string text = IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);

    const auto firstBreak = text.find('\n');
    // Only the first line break decides. For "a\r\nb\nc", CR LF is used for every line on save. A
    // file with no "\n" at all gets CR LF; one starting with "\n" gets LF.
    crlf_ = firstBreak == std::string::npos || (firstBreak > 0 && text[firstBreak - 1] == '\r');
    finalBreak_ = text.empty() || text.back() == '\n';

    std::size_t start = 0;
    // A final "\n" adds no empty last line, because the loop stops when start reaches the size.
    // "a\r\n\r\nb" gives "a", "", "b".
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        // Strips one "\r" before each "\n"; any other "\r" stays in the line.
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines_.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    rebuildIndex();
}

std::string IniFile::toString() const {
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    if (bom_) out += kUtf8Bom;
    // Lines {"[a]", "k=1"} with crlf_ and finalBreak_ give "[a]\r\nk=1\r\n".
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) out += eol;
        out += lines_[i];
    }
    if (!lines_.empty() && finalBreak_) out += eol;
    return out;
}

// Returns true without touching the disk when nothing changed.
bool IniFile::updateFile() { return !modified_ || save(); }

bool IniFile::save() {
    error_ = {};
    AtomicFileWriter writer;
    const std::string bytes = toString();
    // On failure modified_ stays set, so a later updateFile() tries again.
    if (!writer.open(fileName_) || !writer.write(bytes.data(), bytes.size()) || !writer.commit()) {
        error_ = writer.error();
        return false;
    }
    modified_ = false;
    return true;
}

std::size_t IniFile::CaseBlindHash::operator()(std::string_view name) const {
    std::size_t h = 14695981039346656037ull;  // FNV-1a over the upper-case bytes
    // Hashes upper-cased bytes so that names SameTextAscii calls equal land in the same bucket. It
    // must stay in step with CaseBlindEqual.
    for (char c : name) h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 1099511628211ull;
    return h;
}

bool IniFile::CaseBlindEqual::operator()(std::string_view a, std::string_view b) const {
    return SameTextAscii(a, b);
}

// The keys of a section whose header and end are known, and where a new key goes.
void IniFile::indexSection(Section& s) const {
    s.keys.clear();
    s.insertAt = s.header + 1;
    for (std::size_t i = s.header + 1; i < s.end; ++i) {
        const ParsedLine p = Parse(lines_[i]);
        // try_emplace keeps the first line of a duplicated key.
        if (p.kind == LineKind::Entry) s.keys.try_emplace(std::string(p.name), i - s.header);
        // Trailing comments and blank lines do not move insertAt. With "[a]", "k=1", "; note", a
        // new key goes between "k=1" and "; note".
        if (p.kind == LineKind::Entry || p.kind == LineKind::Other) s.insertAt = i + 1;
    }
}

// One pass over the lines: sections and their keys as indexSection finds them.
void IniFile::rebuildIndex() {
    sections_.clear();
    sectionByName_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine p = Parse(lines_[i]);
        if (p.kind == LineKind::Section) {
            // The previous section ends where this header starts. Until the next header is seen,
            // end is the file's line count.
            if (!sections_.empty()) sections_.back().end = i;
            // try_emplace leaves a duplicated section name pointing at its first occurrence, while
            // sections_ still gets an entry for each header.
            sectionByName_.try_emplace(std::string(p.name), sections_.size());
            Section& added = sections_.emplace_back();
            added.name = std::string(p.name);
            added.header = i;
            added.end = lines_.size();
            added.insertAt = i + 1;
            continue;
        }
        if (sections_.empty()) continue;  // lines before the first section belong to none
        Section& s = sections_.back();
        if (p.kind == LineKind::Entry) s.keys.try_emplace(std::string(p.name), i - s.header);
        if (p.kind == LineKind::Entry || p.kind == LineKind::Other) s.insertAt = i + 1;
    }
}

// After a line was inserted (up) or removed in the given section, the later ones move.
void IniFile::shiftSectionsAfter(std::size_t section, bool up) {
    // Key offsets are relative to the header, so they need no change. This is only correct when
    // the edited line lies inside the given section, before every later one.
    for (std::size_t k = section + 1; k < sections_.size(); ++k) {
        Section& s = sections_[k];
        if (up) {
            ++s.header, ++s.end, ++s.insertAt;
        } else {
            --s.header, --s.end, --s.insertAt;
        }
    }
}

const IniFile::Section* IniFile::findSection(std::string_view section) const {
    // The transparent hash and equality let the trimmed string_view be looked up without building
    // a std::string.
    const auto found = sectionByName_.find(Trim(section));
    return found == sectionByName_.end() ? nullptr : &sections_[found->second];
}

bool IniFile::findEntry(std::string_view section, std::string_view key, std::size_t& line) const {
    const Section* s = findSection(section);
    if (s == nullptr) return false;
    const auto found = s->keys.find(Trim(key));
    if (found == s->keys.end()) return false;
    line = s->header + found->second;
    return true;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    std::size_t line;
    if (!findEntry(section, key, line)) return std::string(defaultValue);
    // The value comes from parsing the line again, so it reflects the current text of the line.
    return std::string(Unquote(Parse(lines_[line]).value));
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
    std::int32_t v;
    // A missing key reads as "", which ParseInteger rejects, so the default is returned.
    return ParseInteger(readString(section, key, ""), v) ? v : defaultValue;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default goes in as 1 or 0. "2" reads as true, and text that is no integer gives the
    // default.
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
    // Names are trimmed before validation, so the stored names match what Parse would yield when
    // the file is read again.
    if (section.empty() || HasLineBreak(section)) return false;
    if (key.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';') {
        return false;
    }
    std::string text(value);
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }

    const auto found = sectionByName_.find(section);
    if (found == sectionByName_.end()) {
        // Adds the separating empty line only when the file does not already end in a blank line.
        if (!lines_.empty() && !IsBlankLine(lines_.back())) lines_.emplace_back();
        // The previous last section's end moves past the blank line just added, so its extent
        // still reaches the new header.
        if (!sections_.empty()) sections_.back().end = lines_.size();  // the blank line is its
        Section& added = sections_.emplace_back();
        added.name = std::string(section);
        added.header = lines_.size();
        lines_.push_back("[" + added.name + "]");
        lines_.push_back(std::string(key) + "=" + text);
        // Both point past the new entry: header, then the entry at offset 1.
        added.end = added.insertAt = lines_.size();
        added.keys.try_emplace(std::string(key), 1);
        sectionByName_.try_emplace(added.name, sections_.size() - 1);
        modified_ = true;
        return true;
    }
    Section& s = sections_[found->second];
    const auto entry = s.keys.find(key);
    if (entry != s.keys.end()) {
        std::string& old = lines_[s.header + entry->second];
        // The key keeps its spelling in the file; only the value changes.
        std::string line = std::string(Parse(old).name) + "=" + text;
        // Rebuilding drops the blanks around "=" and any quotes. Writing "x" over `k = "x"`
        // therefore still changes the line, but writing the exact same line leaves modified_
        // unchanged.
        if (line != old) {
            old = std::move(line);
            modified_ = true;
        }
        return true;
    }
    const std::size_t insertAt = s.insertAt;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  std::string(key) + "=" + text);
    // The offset is computed before insertAt and end advance. Later sections shift by one, but
    // their key offsets do not change.
    s.keys.try_emplace(std::string(key), insertAt - s.header);
    ++s.insertAt;
    ++s.end;
    shiftSectionsAfter(found->second, true);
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
    // Fifteen significant digits in general format: 0.1 gives "0.1", 1e20 gives "1e+20". 64 bytes
    // holds any such result.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return writeString(section, key, std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

bool IniFile::sectionExists(std::string_view section) const {
    const Section* s = findSection(section);
    // Only the first section of that name is checked, so an empty first section reads as absent
    // even if a later one has keys.
    return s != nullptr && !s->keys.empty();
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    std::size_t line;
    return findEntry(section, key, line);
}

std::vector<std::string> IniFile::readSection(std::string_view section) const {
    std::vector<std::string> keys;
    const Section* s = findSection(section);
    if (s == nullptr) return keys;
    // Walks the lines instead of the key map, so duplicates appear and the order is file order.
    for (std::size_t i = s->header + 1; i < s->end; ++i) {
        const ParsedLine p = Parse(lines_[i]);
        if (p.kind == LineKind::Entry) keys.emplace_back(p.name);
    }
    return keys;
}

std::vector<std::string> IniFile::readSections() const {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        // A name is listed only at the position of its first header. at() always finds it, because
        // rebuildIndex and writeString add every name.
        if (sectionByName_.at(sections_[k].name) == k) names.push_back(sections_[k].name);
    }
    return names;
}

std::vector<std::string> IniFile::readSectionValues(std::string_view section) const {
    std::vector<std::string> values;
    const Section* s = findSection(section);
    if (s == nullptr) return values;
    for (std::size_t i = s->header + 1; i < s->end; ++i) {
        const ParsedLine p = Parse(lines_[i]);
        if (p.kind == LineKind::Entry) {
            values.push_back(std::string(p.name) + "=" + std::string(Unquote(p.value)));
        }
    }
    return values;
}

bool IniFile::eraseSection(std::string_view section) {
    const Section* s = findSection(section);
    if (s == nullptr) return false;
    // Only the first section of that name goes. Its end is the next header of any name, or the end
    // of the file.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(s->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(s->end));
    rebuildIndex();  // a later section of the same name becomes the first
    modified_ = true;
    return true;
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
    const auto found = sectionByName_.find(Trim(section));
    if (found == sectionByName_.end()) return false;
    Section& s = sections_[found->second];
    const auto entry = s.keys.find(Trim(key));
    if (entry == s.keys.end()) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(s.header + entry->second));
    // The section's own header and end stay valid after shrinking end. indexSection then
    // recomputes the key offsets and insertAt that the erase moved.
    --s.end;
    indexSection(s);  // a later entry of the same key becomes the first
    shiftSectionsAfter(found->second, false);
    modified_ = true;
    return true;
}

void IniFile::tidy() {
    if (lines_.empty()) return;
    // Built backwards, as the clean-up walks from the last line up to the second.
    std::vector<std::string> reversed;
    reversed.reserve(lines_.size() + lines_.size() / 2);
    // Runs from the last line down to index 1; when i drops to 0 the condition fails, so size_t
    // never wraps. With one line the loop does not run.
    for (std::size_t i = lines_.size() - 1; i >= 1; --i) {
        if (IsBlankLine(lines_[i])) continue;
        reversed.push_back(lines_[i]);
        // The empty string is pushed after the header in reversed order, so it lands just before
        // the header. Any kept line starting with "[" gets one. For "[a]", "k=1", "", "", "[b]",
        // "x=2" the result is "[a]", "k=1", "", "[b]", "x=2".
        if (lines_[i].front() == '[') reversed.emplace_back();
    }
    reversed.push_back(lines_.front());
    std::vector<std::string> tidied(reversed.rbegin(), reversed.rend());
    // Only a real change replaces the lines, rebuilds the index and marks the file modified.
    if (tidied != lines_) {
        lines_ = std::move(tidied);
        rebuildIndex();
        modified_ = true;
    }
}

}  // namespace pelm
