/*
 * Turns update text into decisions using only the strings and values it is given. It builds and
 * checks the information file's address, parses the information's key=value lines, sizes and
 * SHA-256 digests, derives the download's file name and the swap file's name, and tells system
 * folders apart. TUpdateInformation keeps its lines in file order and looks keys up without case,
 * the first match winning; the version, size and checksum accessors all read through Value.
 * DecideInstallMode comes last: it takes the facts GatherInstallFacts collects and returns a mode,
 * along with the first reason in a fixed order that forces a plain download.
 */
#include "app/update_logic.h"

#include <algorithm>
#include <cctype>

#include "core/qdVersion.h"

namespace pelm {

namespace {

// The cast to unsigned char keeps tolower defined for bytes above 127.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Only spaces and tabs are trimmed; line breaks are already gone when the parser calls this.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The address with "https://" in front when it has no scheme; empty for another scheme.
std::string WithScheme(std::string_view address) {
    if (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://")) return std::string(address);
    if (address.find("://") != std::string_view::npos) return {};
    // "host:port" or "mailto:x" without "//" is still a scheme-less host only when the
    // part before ":" could be a host name with a port.
    const std::size_t colon = address.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view after = address.substr(colon + 1);
        const std::size_t end = std::min(after.find('/'), after.size());
        if (end == 0 || !std::all_of(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(end),
                                     [](char c) { return c >= '0' && c <= '9'; }))
            return {};
    }
    return "https://" + std::string(address);
}

}  // namespace

std::string BuildUpdateUrl(std::string_view website, std::string_view productName) {
    const std::string_view site = Trim(website);
    if (site.empty()) return {};
    std::string url = WithScheme(site);
    if (url.empty()) return {};
    if (url.back() != '/') url += '/';
    for (char c : productName) url += Lower(c);
    return url + ".txt";
}

std::string UpdateAddressFromSetting(std::string_view setting, std::string_view productName) {
    const std::string_view value = Trim(setting);
    if (value.empty()) return {};
    // A setting ending in ".txt" is taken as the information file's own address and only gets a
    // scheme. Anything else is a website, to which the product's file name is appended.
    if (EndsWithNoCase(value, ".txt")) return WithScheme(value);
    return BuildUpdateUrl(value, productName);
}

std::string DownloadTooLargeText(std::optional<std::uint64_t> statedSize) {
    if (statedSize)
        return "The download is larger than the update information says (" + std::to_string(*statedSize) +
               " bytes); it was stopped and deleted.";
    return "The download is larger than this program accepts when the update information gives no size (" +
           std::to_string(kUpdateDownloadLimit / (1024 * 1024)) + " MiB); it was stopped and deleted.";
}

std::string UpdateAddressProblem(std::string_view setting, std::string_view productName) {
    // Empty exactly when UpdateAddressFromSetting yields an address, so the two always agree.
    if (!UpdateAddressFromSetting(setting, productName).empty()) return {};
    const std::string_view value = Trim(setting);
    if (value.empty())
        return "No update address is set: Address of the section [Update] in the settings file is empty.";
    return "The update address \"" + std::string(value) +
           "\" of the settings file is not used: only http and https addresses are asked.";
}

bool IsWebAddress(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

// Returns false as soon as anything had to be cut. Example: with limit 10, a buffer of 8 and a
// block of 5, 2 bytes are appended and the result is false; once the buffer is full, only an empty
// block still returns true.
bool AppendLimited(std::string& buffer, std::string_view block, std::size_t limit) {
    if (buffer.size() >= limit) return block.empty();
    const std::size_t room = limit - buffer.size();
    buffer.append(block.substr(0, room));
    return block.size() <= room;
}

std::string NormaliseLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR LF, LF CR and a lone CR or LF each become one LF, while CR CR counts as two breaks.
        // For example, "a\r\n\r" gives "a\n\n".
        if (c == '\r' || c == '\n') {
            const char pair = c == '\r' ? '\n' : '\r';
            if (i + 1 < text.size() && text[i + 1] == pair) ++i;
            out += '\n';
        } else {
            out += c;
        }
    }
    return out;
}

// Lines without '=' or with a blank key are skipped. The value is everything after the first '=',
// so it may contain '=' itself, and duplicate keys are all kept in order.
TUpdateInformation::TUpdateInformation(std::string_view text) {
    const std::string lines = NormaliseLineBreaks(text);
    std::string_view rest = lines;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, eq));
        if (key.empty()) continue;
        lines_.emplace_back(std::string(key), std::string(Trim(line.substr(eq + 1))));
    }
}

// The first line with the key wins, compared without case. An absent key gives the same empty
// string as an empty value; Has tells the two apart.
std::string TUpdateInformation::Value(std::string_view key) const {
    for (const auto& [name, value] : lines_)
        if (EqualNoCase(name, key)) return value;
    return {};
}

bool TUpdateInformation::Has(std::string_view key) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& line) { return EqualNoCase(line.first, key); });
}

std::uint32_t TUpdateInformation::Version() const { return VersionStrToInt(Value("Version")); }

std::optional<std::uint64_t> TUpdateInformation::ReleaseNotesSize() const {
    return ParseByteCount(Value("ReleasenotesSize"));
}

std::optional<std::uint64_t> TUpdateInformation::InstallSize() const { return ParseByteCount(Value("InstallSize")); }

std::optional<std::array<std::uint8_t, 32>> TUpdateInformation::InstallSha256() const {
    return ParseSha256(Value("InstallSha256"));
}

std::optional<std::uint64_t> ParseByteCount(std::string_view text) {
    // At most 12 digits keeps the value far below the uint64 range, so the loop cannot overflow.
    // Signs, spaces, zero and anything above kUpdateDownloadLimit give no size.
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value == 0 || value > kUpdateDownloadLimit) return std::nullopt;
    return value;
}

std::optional<std::array<std::uint8_t, 32>> ParseSha256(std::string_view hex) {
    // Exactly 64 hex digits, in either case, are required; a prefix such as "0x" makes parsing
    // fail.
    if (hex.size() != 64) return std::nullopt;
    std::array<std::uint8_t, 32> digest{};
    for (std::size_t i = 0; i < 32; ++i) {
        const int hi = HexDigit(hex[2 * i]);
        const int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return digest;
}

std::string Sha256Hex(const std::array<std::uint8_t, 32>& digest) {
    // Lower-case digits, high nibble first, so ParseSha256 reads the result back to the same
    // digest.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : digest) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

bool IsNewerVersion(const TUpdateInformation& information, std::uint32_t ownVersion) {
    // Strictly greater: the same version is not an update.
    return information.Version() > ownVersion;
}

std::string DownloadFileName(std::string_view url) {
    std::string_view path = url.substr(0, std::min(url.find_first_of("?#"), url.size()));
    const std::size_t scheme = path.find("://");
    if (scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const std::size_t slash = path.find('/');
        // An address that is only a host names no file.
        if (slash == std::string_view::npos) return {};
        path.remove_prefix(slash);
    }
    const std::size_t last = path.rfind('/');
    const std::string_view segment = last == std::string_view::npos ? path : path.substr(last + 1);
    std::string name;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        char c = segment[i];
        if (c == '%') {
            if (i + 2 >= segment.size()) return {};
            const int hi = HexDigit(segment[i + 1]);
            const int lo = HexDigit(segment[i + 2]);
            if (hi < 0 || lo < 0) return {};
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        const auto byte = static_cast<unsigned char>(c);
        // This check runs after decoding, so "%2F", "%5C" or an encoded control byte cannot put a
        // separator or control character into the name. A '%' without two hex digits after it
        // fails too.
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') return {};
        name += c;
    }
    if (name.empty() || name == "." || name == ".." || name.size() > kUpdateFileNameLimit) return {};
    return name;
}

std::string SwapFileName(std::string_view programFile) {
    const std::size_t slash = programFile.rfind('/');
    const std::size_t dot = programFile.rfind('.');
    // A dot counts as an extension only in the last segment and not as its first character. For
    // example, "/a/pelm.bin" gives "/a/pelm.$$$", while "/a.b/pelm" and "/a/.pelm" just get ".$$$"
    // appended.
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
    return std::string(hasExtension ? programFile.substr(0, dot) : programFile) + ".$$$";
}

bool IsSystemFolder(std::string_view folder) {
    static constexpr std::string_view kSystemFolders[] = {"/usr",    "/bin", "/sbin", "/lib", "/lib32",   "/lib64",
                                                          "/libx32", "/opt", "/snap", "/etc", "/var/lib", "/nix"};
    std::string_view path = folder;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.empty() || path.front() != '/') return true;  // not an absolute folder: trust nothing
    if (path == "/") return true;
    for (std::string_view system : kSystemFolders) {
        // A match must end at a path boundary: "/usr/local/bin" is a system folder, "/usrdata" is
        // not, and "/var" itself is not, since only "/var/lib" is listed.
        if (path.size() >= system.size() && path.substr(0, system.size()) == system &&
            (path.size() == system.size() || path[system.size()] == '/'))
            return true;
    }
    return false;
}

namespace {

std::string SignatureReason(TSignatureState state) {
    // Missing and Valid share the not-signed text; GatherInstallFacts turns a valid signature
    // without a key into Unchecked before this is reached.
    switch (state) {
        case TSignatureState::Mismatch:
            return "The update information does not match its signature: it was changed after it was signed, "
                   "or it is not signed with this program's key. The download is saved but never started; "
                   "install it only if you trust where it came from.";
        case TSignatureState::Unchecked:
            return "The signature of the update information could not be checked on this computer, so the "
                   "download is saved but never started. Check it and install it yourself.";
        case TSignatureState::Missing:
        case TSignatureState::Valid:
            break;
    }
    return "The update information is not signed: the server has no signature for it, so the download "
           "is saved but never started. Check it and install it yourself.";
}

}  // namespace

TInstallDecision DecideInstallMode(const TInstallFacts& f) {
    // The first reason that applies is the one the user can do something about.
    if (f.systemFolder)
        return {TInstallMode::Download,
                "This copy is installed in a system folder and is not replaced by itself: update it with "
                "the package manager of your distribution (for example \"sudo apt upgrade\"), or download "
                "the new version and install it yourself."};
    if (!f.signatureValid) return {TInstallMode::Download, SignatureReason(f.signature)};
    if (!f.sizeValid || !f.sha256Valid)
        return {TInstallMode::Download,
                "The update information gives no size and SHA-256 checksum to verify the download with, so "
                "it is saved but never started."};
    if (f.fileName.empty())
        return {TInstallMode::Download,
                "The download's address names no usable file name, so it is saved where you choose and "
                "never started."};
    if (!f.folderWritable)
        return {TInstallMode::Download,
                "The program's folder is not yours to write, so the new version is saved where you choose "
                "and not started: install it yourself."};
    if (!f.helperAvailable)
        return {TInstallMode::Download,
                "The update helper \"upswap\" is not installed beside the program, so the new version is "
                "saved where you choose and not started."};
    // All checks have passed at this point. A download whose file name matches the program's own,
    // compared without case ("pelm" and "PELM"), is a SelfUpdate; any other name is an Installer.
    // No reason text is given.
    return {EqualNoCase(f.fileName, f.programName) ? TInstallMode::SelfUpdate : TInstallMode::Installer, {}};
}

}  // namespace pelm
