#pragma once
// The program's identity: product name, description and version from the version block
// compiled into every deliverable (never read from a host process), the 32-bit packed
// version stored in trainings, the about text and the manual's file name.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pelm {

// Reads the version entries of a file. Only the program's own entries exist here: for
// any other file every value is empty.
class TVerInfo {
public:
    TVerInfo();  // the program file
    explicit TVerInfo(std::string fileName);
    const std::string& Filename() const { return fileName_; }
    void SetFilename(const std::string& fileName);
    // Empty when the file has no version block or no such entry.
    std::string GetValue(std::string_view name) const;

private:
    std::string fileName_;
    bool isProgram_ = false;
};

// The entries "CompanyName", "ProductName", "FileDescription", "FileVersion",
// "LegalCopyright", "Website" and "Email" (names compared ignoring case); empty for others.
std::string GetVersionInfoValue(std::string_view name);

// Replaces the entries (tests); nullptr restores the compiled-in ones.
using VersionInfoProvider = std::function<std::string(std::string_view name)>;
void SetVersionInfoProvider(VersionInfoProvider provider);

std::string GetCompanyName();
std::string GetProductName();
std::string GetFileDescription();
std::string GetFileVersion();
std::string GetFileVersionDigits();  // the file version without dots: "1131"
std::string GetProductTitle();       // "PELM 1.1.3.1"; empty without a product name
std::string GetDescriptionTitle();   // "PELM : Remivo 1.1.3.1"; empty without a description

// "a.b.c.d" packed as a*2^24 + b*2^16 + c*2^8 + d in signed 32-bit arithmetic, the parts
// not masked (b = 256 spills into a's byte). A missing or non-integer part, an overflow
// and a negative result give 0.
std::uint32_t VersionStrToInt(std::string_view text);
std::string VersionIntToStr(std::uint32_t value);
std::uint32_t GetProgramVersion();

// Title, empty line, copyright, "Website : ...", "Email : ..." (each only when longer than
// two characters) and, when given, an empty line and extra; lines separated by CR.
std::string AboutMessageText(std::string_view extra);
// Shows AboutMessageText in an information box.
void ShowAboutMessage(std::string_view extra);

// The program's file name without extension + suffix + version digits + ".pdf".
std::string GetManualFileName(std::string_view suffix);

}  // namespace pelm
