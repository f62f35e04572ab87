/*
 * Turns key and signature text into fixed arrays, verifies Ed25519 through a libcrypto found at
 * run time, and hashes downloads with Qt. ParsePublicKey and ParseSignature share DecodeBase64.
 * VerifyEd25519 calls LoadCrypto on every check, which opens the library named in cryptoName and
 * binds six functions by name. The name is shared with SetCryptoLibraryName under one mutex.
 */
#include "app/update_verify.h"

// The header gives the types and constants only; the functions come from dlsym.
#include <openssl/evp.h>

#include <dlfcn.h>

#include <QCryptographicHash>
#include <QMutex>
#include <algorithm>
#include <string>

namespace pelm {

namespace {

// Drops blanks anywhere in the text, not only at its ends, so a key split over lines joins into
// one.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard base64 with padding; nothing for any other character, a wrong length or
// padding anywhere but at the end.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> DecodeBase64(const std::string& text) {
    // For example, N=32 gives kPadded 33, a text of 44 characters and one '='; N=64 gives 66, 88
    // characters and two '='.
    constexpr std::size_t kPadded = (N + 2) / 3 * 3;
    if (text.size() != kPadded / 3 * 4) return std::nullopt;
    // Counts only trailing '='; an all-'=' text makes npos wrap this to the whole length, which
    // never matches, and an '=' earlier reaches Base64Digit and is refused.
    const std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
    if (padding != kPadded - N) return std::nullopt;
    std::array<std::uint8_t, kPadded> bytes{};
    for (std::size_t group = 0; group < text.size() / 4; ++group) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t at = group * 4 + i;
            // Padding positions count as zero digits; the bytes they give lie beyond N and copy_n
            // drops them.
            const int digit = at >= text.size() - padding ? 0 : Base64Digit(text[at]);
            if (digit < 0) return std::nullopt;
            value = value << 6 | static_cast<std::uint32_t>(digit);
        }
        bytes[group * 3] = static_cast<std::uint8_t>(value >> 16);
        bytes[group * 3 + 1] = static_cast<std::uint8_t>(value >> 8);
        bytes[group * 3 + 2] = static_cast<std::uint8_t>(value);
    }
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin(), N, out.begin());
    return out;
}

// The few libcrypto functions the signature check needs, bound on first use. The library
// stays loaded once found.
struct Crypto {
    // Each pointer has the type of the function in the OpenSSL header, so the calls are
    // type-checked though the symbols come from dlsym.
    decltype(&::EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&::EVP_PKEY_free) freeKey = nullptr;
    decltype(&::EVP_MD_CTX_new) newContext = nullptr;
    decltype(&::EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&::EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&::EVP_DigestVerify) verify = nullptr;
};

// Serialises LoadCrypto's use of cryptoName with SetCryptoLibraryName on another thread.
QMutex cryptoMutex;
std::string cryptoName = "libcrypto.so.3";

template <typename F>
bool Bind(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(handle, name));
    return function != nullptr;
}

// The functions, or nothing with why set.
std::optional<Crypto> LoadCrypto(std::string* why) {
    const QMutexLocker lock(&cryptoMutex);
    // RTLD_LOCAL keeps libcrypto's symbols out of the global namespace.
    void* handle = ::dlopen(cryptoName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (why != nullptr) *why = "Cannot verify the signature: " + cryptoName + " was not found";
        return std::nullopt;
    }
    Crypto crypto;
    // Stops at the first missing name; a library lacking any one of the six gives a single
    // message.
    if (!Bind(handle, "EVP_PKEY_new_raw_public_key", crypto.newRawPublicKey) ||
        !Bind(handle, "EVP_PKEY_free", crypto.freeKey) || !Bind(handle, "EVP_MD_CTX_new", crypto.newContext) ||
        !Bind(handle, "EVP_MD_CTX_free", crypto.freeContext) ||
        !Bind(handle, "EVP_DigestVerifyInit", crypto.verifyInit) || !Bind(handle, "EVP_DigestVerify", crypto.verify)) {
        if (why != nullptr) *why = "Cannot verify the signature: " + cryptoName + " lacks the Ed25519 functions";
        return std::nullopt;
    }
    return crypto;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Chosen by length after blanks are removed: exactly 64 characters are read as hex, high digit
// first ("0a" gives 10); any other length goes to base64, which takes only 44. A 64-character text
// with a non-hex digit is refused, not tried as base64.
std::optional<TUpdatePublicKey> ParsePublicKey(std::string_view text) {
    const std::string compact = WithoutBlanks(text);
    if (compact.size() == 64) {
        TUpdatePublicKey key{};
        for (std::size_t i = 0; i < key.size(); ++i) {
            const int hi = Hex(compact[2 * i]);
            const int lo = Hex(compact[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        return key;
    }
    return DecodeBase64<32>(compact);
}

std::optional<TUpdatePublicKey> BuiltInUpdateKey() {
#ifdef PELM_UPDATE_PUBLIC_KEY
    return ParsePublicKey(PELM_UPDATE_PUBLIC_KEY);
#else
    return std::nullopt;
#endif
}

// Exactly 64 bytes are taken raw, unexamined; any other size must be 88 base64 characters with two
// '=' once blanks are gone.
std::optional<std::array<std::uint8_t, 64>> ParseSignature(std::string_view bytes) {
    if (bytes.size() == 64) {
        std::array<std::uint8_t, 64> signature{};
        std::copy(bytes.begin(), bytes.end(), signature.begin());
        return signature;
    }
    return DecodeBase64<64>(WithoutBlanks(bytes));
}

// A failed key creation or verification returns false with why untouched, so why is set only when
// libcrypto is unusable. Ed25519 takes no separate digest, so the init gets null digest and
// engine, and the whole message is verified in one call.
bool VerifyEd25519(const TUpdatePublicKey& key, std::string_view message,
                   const std::array<std::uint8_t, 64>& signature, std::string* why) {
    const std::optional<Crypto> crypto = LoadCrypto(why);
    if (!crypto) return false;
    EVP_PKEY* pkey = crypto->newRawPublicKey(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    if (pkey == nullptr) return false;
    EVP_MD_CTX* ctx = crypto->newContext();
    bool ok = false;
    if (ctx != nullptr && crypto->verifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1) {
        ok = crypto->verify(ctx, signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    }
    // Reached on every path after the key exists; EVP_MD_CTX_free accepts a null ctx.
    crypto->freeContext(ctx);
    crypto->freeKey(pkey);
    return ok;
}

void SetCryptoLibraryName(const std::string& name) {
    const QMutexLocker lock(&cryptoMutex);
    cryptoName = name;
}

struct Sha256::Context {
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view data) {
    context_->hash.addData(QByteArrayView(data.data(), static_cast<qsizetype>(data.size())));
}

// reset lets one object hash the next download.
std::array<std::uint8_t, 32> Sha256::Finish() {
    std::array<std::uint8_t, 32> digest{};
    const QByteArray result = context_->hash.result();
    std::copy_n(reinterpret_cast<const std::uint8_t*>(result.constData()), digest.size(), digest.begin());
    context_->hash.reset();
    return digest;
}

}  // namespace pelm
