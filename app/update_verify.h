#pragma once
// The cryptography of the update check: the Ed25519 signature of the information file
// (OpenSSL's libcrypto, loaded only when a signature is checked, so a start of the
// program that checks nothing does not map it) and the SHA-256 of a download.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelm {

using TUpdatePublicKey = std::array<std::uint8_t, 32>;

// A raw 32-byte Ed25519 public key written as 64 hexadecimal digits or as base64 (44
// characters); blanks and line breaks around it are ignored.
std::optional<TUpdatePublicKey> ParsePublicKey(std::string_view text);

// The key the program trusts, set when it is built; nothing when the build has none
// (then every update is saved only, never started).
std::optional<TUpdatePublicKey> BuiltInUpdateKey();

// A signature file: 64 raw bytes, or their base64 text (blanks and line breaks ignored).
std::optional<std::array<std::uint8_t, 64>> ParseSignature(std::string_view bytes);

// True only when signature is a valid Ed25519 signature of message under key. When no
// check could be made at all (libcrypto missing), false with why set.
bool VerifyEd25519(const TUpdatePublicKey& key, std::string_view message,
                   const std::array<std::uint8_t, 64>& signature, std::string* why = nullptr);

// The libcrypto VerifyEd25519 loads ("libcrypto.so.3" unless set; tests set another).
void SetCryptoLibraryName(const std::string& name);

// SHA-256 over data that arrives in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Add(std::string_view data);
    // The digest of everything added; the object starts over afterwards.
    std::array<std::uint8_t, 32> Finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace pelm
