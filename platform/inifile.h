#pragma once
// Settings, desktop and layout files: INI text with the rules of the Windows profile-file
// functions, so that files move freely between this program and its Windows version.
//
//  - Section and key names compare without regard to ASCII letter case; the names asked
//    for and the names in the file are both trimmed of blanks.
//  - A section header is "[" up to the LAST "]" on the line, so a section named after a
//    file such as "C:\Rows\day [2].vtg" reads back whole; text after that "]" is ignored.
//    A line starting with "[" but holding no "]" is an ordinary line.
//  - In a section, a line with "=" is an entry: the first "=" splits key from value, blanks
//    around both are trimmed, keys may hold blanks and anything but "=". Lines without
//    "=" are no entries (never listed, never found). Lines starting with ";" are comments.
//    No inline comments, escapes or multi-line values.
//  - Reading removes one pair of matching enclosing quotes (' or ") from a value.
//  - Duplicates: the first section of a name and the first key of a name win on reading;
//    writing and deleting act on that same first one.
//  - Text is read as UTF-8 when the bytes are valid UTF-8 (a UTF-8 byte-order mark is
//    dropped and written back), otherwise as Windows-1252; it is always written as UTF-8,
//    with the line breaks the file already used (CR LF for new files).
//
// The whole file is held as lines and edited in place, so comments, blank lines and the
// order of everything stay as they were. An index of sections and keys keeps look-ups
// from scanning the lines: desktop files of thousands of windows load in one pass. Nothing reaches the disk until updateFile() or
// save(), which replace the file atomically (the previous file stays intact on failure).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/binfile.h"

namespace pelm {

class IniFile {
public:
    IniFile();                               // empty, in memory
    explicit IniFile(const std::string& path);  // load(path)

    // A missing file (or folder) gives an empty file and true, as the Windows functions
    // read defaults then. false with error() set when the file exists but cannot be read.
    bool load(const std::string& path);
    // The same decoding as load(), from the bytes of a file; the file name is kept.
    void loadFromString(std::string_view bytes);
    // The bytes save() would write.
    std::string toString() const;

    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& path) { fileName_ = path; }
    bool modified() const { return modified_; }
    const FileError& error() const { return error_; }

    // Writes the file when anything was changed since it was loaded or saved.
    bool updateFile();
    // Writes the file now; false with error() set on failure.
    bool save();

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hexadecimal after "$" or "0x" ("$FF00000F" gives -16777201). Anything
    // else, and decimal values outside the 32-bit range, give the default.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // An integer other than 0 is true.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // "." or "," as the decimal separator; texts that are no finite number give the default.
    double readFloat(std::string_view section, std::string_view key, double defaultValue) const;

    // A new key goes after the last entry of its section, a new section to the end of the
    // file after one empty line. false (and nothing written) for names that the format
    // cannot hold: empty, with a line break, a key with "=" or starting with "[" or ";".
    // Line breaks in a value become blanks.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool writeBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"
    // "." as the decimal separator, 15 significant digits.
    bool writeFloat(std::string_view section, std::string_view key, double value);

    // True when the section holds at least one entry (an empty section does not count).
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    // Key names in file order (a duplicate key is listed each time it occurs).
    std::vector<std::string> readSection(std::string_view section) const;
    // Section names in file order, each name once.
    std::vector<std::string> readSections() const;
    // "key=value" for each entry in file order, each with its own value.
    std::vector<std::string> readSectionValues(std::string_view section) const;

    // Removes the section's header and every line up to the next section header.
    bool eraseSection(std::string_view section);
    bool deleteKey(std::string_view section, std::string_view key);

    // The settings file's clean-up: every section header but one on the first line gets
    // exactly one empty line before it, and no other empty lines remain (the first line
    // itself is left as it is).
    void tidy();

private:
    // ASCII letter case does not count in names; lookups take string_views as they are.
    struct CaseBlindHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct CaseBlindEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    template <typename T>
    using NameMap = std::unordered_map<std::string, T, CaseBlindHash, CaseBlindEqual>;

    // Where a section and its entries are, so that look-ups never scan the lines. Every
    // edit keeps it in step with lines_.
    struct Section {
        std::string name;         // trimmed, as spelled in the file
        std::size_t header = 0;   // index of the section header line
        std::size_t end = 0;      // one past the section's last line
        std::size_t insertAt = 0; // one past its last entry or other text: where a new key goes
        NameMap<std::size_t> keys;  // first entry of each key: its line minus header
    };

    void rebuildIndex();
    void indexSection(Section& s) const;
    void shiftSectionsAfter(std::size_t section, bool up);
    const Section* findSection(std::string_view section) const;
    bool findEntry(std::string_view section, std::string_view key, std::size_t& line) const;

    std::vector<std::string> lines_;  // UTF-8, without line breaks
    std::string fileName_;
    bool crlf_ = true;
    bool bom_ = false;
    bool finalBreak_ = true;  // whether the last line ends with a line break
    bool modified_ = false;
    FileError error_;
    std::vector<Section> sections_;      // every section header in file order, duplicates too
    NameMap<std::size_t> sectionByName_;  // the first section of each name
};

}  // namespace pelm
