#include "app/update_verify.h"

#include <openssl/evp.h>

#include <algorithm>
#include <string>

namespace pelm {

namespace {

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

// Standard base64 with padding; nothing for any other character or a wrong length.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> DecodeBase64(const std::string& text) {
    if (text.size() != (N + 2) / 3 * 4) return std::nullopt;
    std::array<std::uint8_t, (N + 2) / 3 * 3> bytes{};
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length != static_cast<int>(bytes.size())) return std::nullopt;
    const std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
    if (padding != bytes.size() - N) return std::nullopt;
    std::array<std::uint8_t, N> out{};
    std::copy_n(bytes.begin(), N, out.begin());
    return out;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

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

std::optional<std::array<std::uint8_t, 64>> ParseSignature(std::string_view bytes) {
    if (bytes.size() == 64) {
        std::array<std::uint8_t, 64> signature{};
        std::copy(bytes.begin(), bytes.end(), signature.begin());
        return signature;
    }
    return DecodeBase64<64>(WithoutBlanks(bytes));
}

bool VerifyEd25519(const TUpdatePublicKey& key, std::string_view message,
                   const std::array<std::uint8_t, 64>& signature) {
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    if (pkey == nullptr) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = false;
    if (ctx != nullptr && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1) {
        ok = EVP_DigestVerify(ctx, signature.data(), signature.size(),
                              reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

struct Sha256::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) { EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr); }

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view data) { EVP_DigestUpdate(context_->ctx, data.data(), data.size()); }

std::array<std::uint8_t, 32> Sha256::Finish() {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->ctx, digest.data(), &length);
    EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr);
    return digest;
}

}  // namespace pelm
