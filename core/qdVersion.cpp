/*
 * Serves the program's version texts from a compiled-in table of seven named values, looked up
 * through a provider that SetVersionInfoProvider can replace and reset. The title, about-text and
 * manual file-name helpers all read through GetVersionInfoValue, so a replaced provider changes
 * them too. TVerInfo answers only for the running program's own file name and gives empty texts
 * for any other file. Dotted four-part version texts convert to a packed 32-bit number and back.
 */
#include "core/qdVersion.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/qdUtils.h"
#include "core/untHost.h"
#include "platform/asciicase.h"
#include "platform/cp1252.h"
#include "version_config.h"

namespace pelm {

namespace {

struct VersionEntry {
    std::string_view name;
    std::string_view value;
};

constexpr std::array<VersionEntry, 7> kVersionBlock = {{
    {"CompanyName", PELM_COMPANY_NAME},
    {"ProductName", PELM_PRODUCT_NAME},
    {"FileDescription", PELM_FILE_DESCRIPTION},
    {"FileVersion", PELM_FILE_VERSION},
    {"LegalCopyright", PELM_LEGAL_COPYRIGHT},
    {"Website", PELM_WEBSITE},
    {"Email", PELM_EMAIL},
}};

// Names are compared with SameTextAscii; a name that is not in the table gives an empty text.
std::string CompiledInValue(std::string_view name) {
    for (const VersionEntry& entry : kVersionBlock)
        if (SameTextAscii(entry.name, name)) return std::string(entry.value);
    return {};
}

VersionInfoProvider& Provider() {
    // Built on first use and then shared by every lookup; SetVersionInfoProvider replaces it in
    // place.
    static VersionInfoProvider provider = CompiledInValue;
    return provider;
}

// Reads into a 32-bit value, so a number outside that range fails. An empty text, a lone plus sign
// and any trailing character also fail, while a leading minus passes.
std::optional<std::int64_t> ParseDecimal(std::string_view text) {
    std::int32_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (begin == end || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

TVerInfo::TVerInfo() : TVerInfo(GetAppFileName()) {}

TVerInfo::TVerInfo(std::string fileName) { SetFilename(fileName); }

void TVerInfo::SetFilename(const std::string& fileName) {
    fileName_ = fileName;
    // An exact string comparison with the program's path decides whether GetValue answers at all.
    isProgram_ = fileName_ == GetAppFileName();
}

std::string TVerInfo::GetValue(std::string_view name) const {
    return isProgram_ ? GetVersionInfoValue(name) : std::string();
}

std::string GetVersionInfoValue(std::string_view name) { return Provider()(name); }

void SetVersionInfoProvider(VersionInfoProvider provider) {
    // An empty provider is not stored; the compiled-in lookup is restored instead.
    Provider() = provider ? std::move(provider) : VersionInfoProvider(CompiledInValue);
}

std::string GetCompanyName() { return GetVersionInfoValue("CompanyName"); }
std::string GetProductName() { return GetVersionInfoValue("ProductName"); }
std::string GetFileDescription() { return GetVersionInfoValue("FileDescription"); }
std::string GetFileVersion() { return GetVersionInfoValue("FileVersion"); }

std::string GetFileVersionDigits() {
    std::string digits;
    for (char c : GetFileVersion())
        if (c != '.') digits += c;
    return digits;
}

std::string GetProductTitle() {
    const std::string product = GetProductName();
    return product.empty() ? std::string() : product + " " + GetFileVersion();
}

std::string GetDescriptionTitle() {
    const std::string description = GetFileDescription();
    return description.empty() ? std::string() : description + " " + GetFileVersion();
}

std::uint32_t VersionStrToInt(std::string_view text) {
    std::array<std::string_view, 4> parts{};
    std::string_view rest = text;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos) return 0;
        parts[i] = rest.substr(0, dot);
        rest.remove_prefix(dot + 1);
    }
    parts[3] = rest;  // everything after the third dot, further dots included

    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    constexpr std::array<std::int64_t, 4> weights = {1 << 24, 1 << 16, 1 << 8, 1};
    std::int64_t result = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<std::int64_t> part = ParseDecimal(parts[i]);
        if (!part) return 0;
        const std::int64_t term = *part * weights[i];
        if (term < lo || term > hi) return 0;
        result += term;
        if (result < lo || result > hi) return 0;
    }
    return result < 0 ? 0 : static_cast<std::uint32_t>(result);
}

std::string VersionIntToStr(std::uint32_t value) {
    return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
           std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

std::uint32_t GetProgramVersion() { return VersionStrToInt(GetFileVersion()); }

std::string AboutMessageText(std::string_view extra) {
    // Lines end with CR, and the title is followed by an empty line. Each value longer than two
    // characters gets its own line, and extra comes after one more empty line.
    std::string text = GetProductTitle() + "\r";
    auto addIfLong = [&](const std::string& label, const std::string& value) {
        if (Utf8CharCount(value) > 2) text += "\r" + label + value;
    };
    addIfLong("", GetVersionInfoValue("LegalCopyright"));
    addIfLong("Website : ", GetVersionInfoValue("Website"));
    addIfLong("Email : ", GetVersionInfoValue("Email"));
    if (!extra.empty()) text += "\r\r" + std::string(extra);
    return text;
}

void ShowAboutMessage(std::string_view extra) { Host().showInfo(AboutMessageText(extra)); }

std::string GetManualFileName(std::string_view suffix) {
    std::string name = GetAppFileName();
    // The extension is the part after the last dot of the last path component.
    const std::size_t dot = name.rfind('.');
    const std::size_t delimiter = name.find_last_of("/\\");
    if (dot != std::string::npos && (delimiter == std::string::npos || dot > delimiter))
        name.erase(dot);
    return name + std::string(suffix) + GetFileVersionDigits() + ".pdf";
}

}  // namespace pelm
