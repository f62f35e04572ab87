// The signature of the update information and the checksum of a download, against
// keys and signatures the openssl command makes for this run.
#include <gtest/gtest.h>

#include <string>

#include "app/update_logic.h"
#include "app/update_verify.h"
#include "update_peers.h"

namespace pelm {
namespace {

// Copies exactly size() bytes, so zero bytes inside the data stay in the string instead of ending
// it early.
std::string Bytes(const QByteArray& data) {
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

// A signature made by the signer is accepted only for the unchanged text under the signer's own
// key; each later check changes one thing and must fail.
TEST(UpdateVerify, AcceptsOnlyTheSignersExactText) {
    test::TestSigner signer;
    test::TestSigner stranger;
    ASSERT_TRUE(signer.ok() && stranger.ok());
    const QByteArray text = "Version=9.0.0.0\r\nInstall=https://x.org/pelm\r\nInstallSize=10\r\n";
    const auto signature = ParseSignature(Bytes(signer.Sign(text)));
    ASSERT_TRUE(signature);
    EXPECT_TRUE(VerifyEd25519(signer.PublicKey(), Bytes(text), *signature));

    QByteArray flipped = text;
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    EXPECT_FALSE(VerifyEd25519(signer.PublicKey(), Bytes(flipped), *signature)) << "a flipped byte of the text";
    auto badSignature = *signature;
    badSignature[5] ^= 0x20;
    EXPECT_FALSE(VerifyEd25519(signer.PublicKey(), Bytes(text), badSignature)) << "a flipped byte of the signature";
    EXPECT_FALSE(VerifyEd25519(stranger.PublicKey(), Bytes(text), *signature)) << "another key";
    // The added "\n" is one byte at the end; the signature covers the exact bytes, so this alone
    // must make it fail.
    EXPECT_FALSE(VerifyEd25519(signer.PublicKey(), Bytes(text + "\n"), *signature)) << "one byte more";
}

TEST(UpdateVerify, WithoutLibcryptoNothingIsValidAndTheReasonIsGiven) {
    test::TestSigner signer;
    ASSERT_TRUE(signer.ok());
    const QByteArray text = "Version=9.0.0.0";
    const auto signature = ParseSignature(Bytes(signer.Sign(text)));
    ASSERT_TRUE(signature);
    std::string why;
    // The result is kept and the real library name restored before any expectation runs, so later
    // checks and tests load libcrypto again.
    SetCryptoLibraryName("libcrypto-not-here.so.3");
    const bool missingValid = VerifyEd25519(signer.PublicKey(), Bytes(text), *signature, &why);
    SetCryptoLibraryName("libcrypto.so.3");
    EXPECT_FALSE(missingValid);
    EXPECT_EQ(why, "Cannot verify the signature: libcrypto-not-here.so.3 was not found");
    // why is cleared so the next check shows that a valid signature leaves it empty instead of
    // keeping the old message.
    why.clear();
    EXPECT_TRUE(VerifyEd25519(signer.PublicKey(), Bytes(text), *signature, &why));
    EXPECT_EQ(why, "");
}

TEST(UpdateVerify, ReadsSignaturesRawOrAsBase64) {
    test::TestSigner signer;
    ASSERT_TRUE(signer.ok());
    const QByteArray text = "Version=9.0.0.0";
    const QByteArray raw = signer.Sign(text);
    const auto fromBase64 = ParseSignature(Bytes(raw.toBase64() + "\n"));
    ASSERT_TRUE(fromBase64);
    EXPECT_TRUE(VerifyEd25519(signer.PublicKey(), Bytes(text), *fromBase64));
    const std::string text64 = Bytes(raw.toBase64());
    std::string paddingInside = text64;
    // A 64-byte signature is 88 base64 characters ending in "==": an '=' at index 40 is padding
    // inside the text, and 'A' at index 86 leaves one '=' where two belong.
    paddingInside[40] = '=';
    std::string onePadding = text64;
    onePadding[86] = 'A';
    // Rejected: empty text, 63 and 65 bytes, base64 cut to 80 characters, characters outside the
    // alphabet, and each padding error above.
    for (const std::string& bad : {std::string(), std::string(63, 'x'), std::string(65, 'x'),
                                   Bytes(raw.toBase64().left(80)), std::string(88, '!'), paddingInside, onePadding,
                                   std::string(88, '=')})
        EXPECT_FALSE(ParseSignature(bad)) << bad;
}

TEST(UpdateVerify, ReadsPublicKeysAsHexOrBase64) {
    test::TestSigner signer;
    ASSERT_TRUE(signer.ok());
    const QByteArray raw(reinterpret_cast<const char*>(signer.PublicKey().data()), 32);
    EXPECT_EQ(ParsePublicKey(Bytes(raw.toHex())), signer.PublicKey());
    EXPECT_EQ(ParsePublicKey(Bytes(raw.toHex().toUpper())), signer.PublicKey());
    EXPECT_EQ(ParsePublicKey(" " + Bytes(raw.toBase64()) + "\n"), signer.PublicKey());
    // 62 hex digits give 31 bytes, one short of a key; 64 'g's have the right length but are not
    // hex.
    EXPECT_FALSE(ParsePublicKey(Bytes(raw.toHex().left(62))));
    EXPECT_FALSE(ParsePublicKey(""));
    EXPECT_FALSE(ParsePublicKey(std::string(64, 'g')));
}

TEST(UpdateVerify, HashesLikeSha256sumWhateverTheBlocks) {
    QByteArray data;
    // i * 7 cast to char wraps at 256, giving 100000 bytes that repeat every 256.
    for (int i = 0; i < 100000; ++i) data += static_cast<char>(i * 7);
    Sha256 hash;
    // 4093 is no multiple of the 64-byte SHA-256 block, so chunk edges fall at many offsets in a
    // block: 24 full chunks, then 1768 bytes.
    for (qsizetype at = 0; at < data.size(); at += 4093) hash.Add(Bytes(data.mid(at, 4093)));
    EXPECT_EQ(Sha256Hex(hash.Finish()), test::ReferenceSha256(data));
    // Finish with nothing added since must give the empty data's hash, so Finish leaves the hash
    // ready to start over.
    EXPECT_EQ(Sha256Hex(hash.Finish()), test::ReferenceSha256(QByteArray())) << "starts over after Finish";
}

}  // namespace
}  // namespace pelm
