#pragma once
// What the update check decides without a network or a screen: where the information
// file lies, what it says, whether it names a newer version, what a download may be
// called and whether a download may ever be started.
//
// The server publishes "<product>.txt" (Key=Value lines) and beside it
// "<product>.txt.sig", a detached Ed25519 signature over the exact bytes of the text.
// A download is started only when that signature verifies against the key built into
// the program and the file's size and SHA-256 equal the signed "InstallSize" and
// "InstallSha256"; everything else is saved where the user says and never started.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelm {

// The information file and the release notes are read up to this many bytes; the rest
// of a longer text is dropped.
inline constexpr std::size_t kUpdateTextLimit = 65535;
// A signature file is 64 bytes, or their base64 text; anything longer is not one.
inline constexpr std::size_t kUpdateSignatureLimit = 1024;
// The largest download accepted when the information gives no usable size.
inline constexpr std::uint64_t kUpdateDownloadLimit = 512ull * 1024 * 1024;
// A download name longer than this is refused (the file system's limit).
inline constexpr std::size_t kUpdateFileNameLimit = 255;

// "https://" in front of a website without a scheme; an explicit "http://" or
// "https://" stays as written (letter case of the scheme ignored). A "/" at the end
// when there is none, then the product name in lower case and ".txt". Empty for an empty
// website or one with any other scheme.
std::string BuildUpdateUrl(std::string_view website, std::string_view productName);

// The address of the information file from the setting: a value ending in ".txt" is the
// file's own address (scheme rules as above), any other value a website for
// BuildUpdateUrl. An empty setting gives an empty address (no update check).
std::string UpdateAddressFromSetting(std::string_view setting, std::string_view productName);

// Why a setting gives no address to check, in words for the greyed Help > Update; empty
// when it gives one.
std::string UpdateAddressProblem(std::string_view setting, std::string_view productName);

// True for an http or https address with a host; only those are fetched or opened.
bool IsWebAddress(std::string_view url);

// Appends block to buffer as far as the limit allows. False once something had to be
// dropped: the caller stops reading there, so no later block lands after a gap.
bool AppendLimited(std::string& buffer, std::string_view block, std::size_t limit = kUpdateTextLimit);

// Every CR LF, LF CR, single CR and single LF becomes one "\n".
std::string NormaliseLineBreaks(std::string_view text);

// The information file: Key=Value lines in any line-break convention, keys looked up
// with letter case ignored; the first line of a key counts. Keys and values are trimmed;
// lines without "=" and unknown keys are ignored.
class TUpdateInformation {
public:
    TUpdateInformation() = default;
    explicit TUpdateInformation(std::string_view text);

    // Empty when the key is missing.
    std::string Value(std::string_view key) const;
    bool Has(std::string_view key) const;

    // VersionStrToInt of "Version": 0 for a missing or malformed version.
    std::uint32_t Version() const;
    // A decimal byte count of "ReleasenotesSize" / "InstallSize"; nothing when the value
    // is missing, not a plain decimal number, zero or above kUpdateDownloadLimit.
    std::optional<std::uint64_t> ReleaseNotesSize() const;
    std::optional<std::uint64_t> InstallSize() const;
    // "InstallSha256": 64 hexadecimal digits, either letter case.
    std::optional<std::array<std::uint8_t, 32>> InstallSha256() const;

private:
    std::vector<std::pair<std::string, std::string>> lines_;
};

// A byte count as the information file gives it: digits only, 1..kUpdateDownloadLimit.
std::optional<std::uint64_t> ParseByteCount(std::string_view text);
std::optional<std::array<std::uint8_t, 32>> ParseSha256(std::string_view hex);
std::string Sha256Hex(const std::array<std::uint8_t, 32>& digest);

// Why a download was stopped at its limit: the size the information states, or without
// one the program's own cap kUpdateDownloadLimit.
std::string DownloadTooLargeText(std::optional<std::uint64_t> statedSize);

// True when the server's version is above our own (the dialog opens only then).
bool IsNewerVersion(const TUpdateInformation& information, std::uint32_t ownVersion);

// The file name an address ends in: the query and fragment cut off, the last path
// segment percent-decoded. Empty (refused) for "", ".", "..", a name holding "/", "\",
// NUL or another control character, a bad percent escape, or a name longer than
// kUpdateFileNameLimit bytes.
std::string DownloadFileName(std::string_view url);

// The program file's name with its extension replaced by ".$$$" ("pelm" gets it added):
// where a new copy of the program waits for the helper to swap it in.
std::string SwapFileName(std::string_view programFile);

// A folder that belongs to the system's package manager: never replaced by the program.
bool IsSystemFolder(std::string_view folder);

// How the Install button works.
enum class TInstallMode {
    SelfUpdate,  // the program file itself: downloaded to SwapFileName, swapped by the helper
    Installer,   // another file: downloaded beside the program and started
    Download,    // saved where the user says, never started
};

// What became of the information file's signature.
enum class TSignatureState {
    Missing,     // the server gave none
    Valid,       // verified against the program's key
    Mismatch,    // one came and does not verify: changed text, another key or no signature at all
    Unchecked,   // it could not be checked here (no key in the program, no crypto library)
};

struct TInstallFacts {
    bool signatureValid = false;   // the information file's signature verified
    // Why it is not valid, for the text that says so.
    TSignatureState signature = TSignatureState::Missing;
    bool sizeValid = false;        // InstallSize usable
    bool sha256Valid = false;      // InstallSha256 usable
    bool helperAvailable = false;  // the swap helper exists and is executable
    bool systemFolder = false;     // the program lies in a folder of the system
    bool folderWritable = false;   // the program's folder is the user's own and writable
    std::string fileName;          // DownloadFileName of the Install address
    std::string programName;       // the program file's name, without folder
};

struct TInstallDecision {
    TInstallMode mode = TInstallMode::Download;
    // Why the download is not started (empty for the two installing modes): one sentence
    // the dialog shows, saying how to update instead where there is a way.
    std::string reason;
};

TInstallDecision DecideInstallMode(const TInstallFacts& facts);

}  // namespace pelm
