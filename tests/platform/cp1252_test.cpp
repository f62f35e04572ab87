/*
 * Checks the code page conversions in three ways: against Python's cp1252 codec run as a child
 * process, by a round trip of all 256 byte values, and against fixed tables that give the expected
 * code page bytes, validity verdict or UTF-16 units for each input. The Python table and AllBytes
 * both list the bytes 0 to 255 in order, so the decoded result can be compared as one string.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace pelm {
namespace {

// Python's cp1252 codec as the outside reference; it refuses the five undefined bytes,
// which we keep as the C1 controls of the same value.
std::string PythonCp1252Table() {
    // Each byte is decoded alone; errors='ignore' turns an undefined byte into an empty string, so
    // `or chr(b)` falls back to the code point equal to the byte, and the joined text goes to
    // stdout as UTF-8.
    const char* command =
        "python3 -c \"import sys; sys.stdout.buffer.write(''.join("
        "bytes([b]).decode('cp1252', errors='ignore') or chr(b) for b in range(256))"
        ".encode('utf-8'))\"";
    // The status is filled in but not checked; the test uses an empty result to detect that
    // python3 did not run.
    int status = 0;
    return test::CommandOutput(command, status);
}

// Appending a char, not a C string, keeps byte 0 in the string, so the result holds all 256
// values.
std::string AllBytes() {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    return all;
}

TEST(Cp1252, EveryByteDecodesAsPythonsCodepageWithUndefinedBytesAsC1Controls) {
    const std::string expected = PythonCp1252Table();
    // ASSERT stops here, so a missing interpreter is not reported as a table mismatch.
    ASSERT_FALSE(expected.empty()) << "python3 did not run";
    EXPECT_EQ(Cp1252ToUtf8(AllBytes()), expected);
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    const std::string all = AllBytes();
    const std::string utf8 = Cp1252ToUtf8(all);
    // The five undefined bytes must also give valid UTF-8, and encoding back must restore every
    // byte, so the mapping is one to one.
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, EncodesUtf8AndReplacesWhatItCannotHoldByOneQuestionMark) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1252;
    };
    // The replacement count differs by case: a well-formed character outside the code page gives
    // one mark, and so does the truncated sequence, while the overlong, surrogate and beyond-range
    // sequences give one mark per byte (2, 3 and 4).
    const Case cases[] = {
        {"ascii", "Row 500m", "Row 500m"},
        {"euro and quotes", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D", "\x80 \x93x\x94"},
        {"latin-1 letters", "Z\xC3\xBCrich \xC3\xA9t\xC3\xA9", "Z\xFCrich \xE9t\xE9"},
        {"undefined byte kept as C1", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
        {"C1 control with a defined byte", "\xC2\x80", "?"},
        {"outside the code page", "\xE2\x86\x92 \xF0\x9F\x9A\xA3", "? ?"},
        {"lone continuation byte", "a\x80" "b", "a?b"},
        {"truncated three-byte sequence", "a\xE2\x82", "a?"},
        {"overlong encoding of a slash", "\xC0\xAF", "??"},
        {"encoded surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.name;
    }
}

TEST(Cp1252, ValidatesUtf8ByTheStrictRules) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    // Strict means overlong forms, surrogates, values above the largest code point, a lead byte of
    // F5 and a sequence cut off at the end are all rejected.
    const Case cases[] = {
        {"empty", "", true},
        {"ascii", "abc", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\xA3", true},
        {"largest code point", "\xF4\x8F\xBF\xBF", true},
        {"windows-1252 byte", "caf\xE9", false},
        {"overlong two-byte", "\xC1\xBF", false},
        {"overlong three-byte", "\xE0\x9F\xBF", false},
        {"surrogate", "\xED\xB0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"truncated at the end", "\xF0\x9F\x9A", false},
        {"F5 lead byte", "\xF5\x80\x80\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
    }
}

TEST(Cp1252, Utf16UnitsOfUtf8TextWithPairsAboveTheBasicPlane) {
    struct Case {
        std::string_view utf8;
        std::u16string utf16;
    };
    // The euro and FFFF cases fit in one unit each. The cases with four-byte input become
    // surrogate pairs, and the invalid byte becomes U+FFFD.
    const Case cases[] = {
        {"", u""},
        {"A\xC3\xA9", u"A\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBF", u"\uFFFF"},                     // the last unit without a pair
        {"\xF0\x90\x80\x80", u"\xD800\xDC00"},          // the first one with a pair
        {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"a\xFF" "b", u"a\uFFFDb"},                         // an invalid byte
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

}  // namespace
}  // namespace pelm
