/*
 * Tests PercentEscaped, which takes a byte string and a function that says which bytes stay as
 * they are, and writes every other byte as '%' followed by two upper-case hex digits. The table
 * test checks edge bytes (the zero byte, 0x7F and 0x80, 0xFF), a '%' that is already there, and
 * keep functions that keep too little or bytes above ASCII. The second test compares all 256 byte
 * values with Python's urllib.parse.quote, with '/' marked safe.
 */
#include "platform/percent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/test_support.h"

namespace pelm {
namespace {

// The bytes URLs keep as they are, and '/': what a path keeps.
bool UnreservedOrSlash(unsigned char c) {
    // The c != '\0' check is needed because strchr also finds the string's own terminating zero,
    // so without it the zero byte would count as kept instead of becoming %00.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("-_.~/", c) != nullptr);
}
// Keeps no byte, so letters and '/' are escaped too: "Ab" becomes "%41%62".
bool Nothing(unsigned char) { return false; }
bool HighBytes(unsigned char c) { return c >= 0x80; }

std::string AllBytes() {
    std::string all;
    // An int counter, because an unsigned char counter can never reach 256 and the loop would not
    // end; the result holds bytes 0 to 255 in order, the zero byte included.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    return all;
}

TEST(PercentEscaped, EachByteIsKeptOrWrittenAsPercentAndTwoUpperCaseDigits) {
    struct Case {
        const char* what;
        std::string bytes;
        bool (*keep)(unsigned char);
        std::string escaped;
    };
    const Case cases[] = {
        {"nothing", "", UnreservedOrSlash, ""},
        {"a blank", "a b", UnreservedOrSlash, "a%20b"},
        {"a percent sign, escaped itself", "50%", UnreservedOrSlash, "50%25"},
        {"an escape already there, escaped again", "%41", UnreservedOrSlash, "%2541"},
        {"slashes kept", "/home/row/a.vtg", UnreservedOrSlash, "/home/row/a.vtg"},
        {"slashes escaped", "/a/", Nothing, "%2F%61%2F"},
        {"the unreserved marks", "-_.~", UnreservedOrSlash, "-_.~"},
        {"the reserved characters", ":?#[]@!$&'()*+,;=", UnreservedOrSlash,
         "%3A%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
        {"a zero byte and the lowest digits", std::string("\0\x01\x0f\x10", 4), UnreservedOrSlash, "%00%01%0F%10"},
        {"the highest ASCII and the first byte above", "\x7f\x80", UnreservedOrSlash, "%7F%80"},
        {"Latin-1 and UTF-8", "caf\xe9 caf\xc3\xa9", UnreservedOrSlash, "caf%E9%20caf%C3%A9"},
        {"the highest byte", "\xff", UnreservedOrSlash, "%FF"},
        {"bytes from 0x80 kept, as the keeping says", "caf\xe9 \xff", HighBytes, "%63%61%66\xe9%20\xff"},
        {"letters escaped", "Ab", Nothing, "%41%62"},
    };
    // The case's description names the row that failed.
    for (const Case& c : cases) {
        EXPECT_EQ(PercentEscaped(c.bytes, c.keep), c.escaped) << c.what;
    }
}

// Every byte against Python's own URL quoting, which keeps the unreserved bytes and the
// ones it is told are safe.
TEST(PercentEscaped, EveryByteAsPythonsUrlQuoting) {
    int status = 0;
    const std::string expected = test::CommandOutput(
        "python3 -c \"import sys, urllib.parse; "
        "sys.stdout.write(urllib.parse.quote(bytes(range(256)), safe='/'))\"",
        status);
    ASSERT_EQ(status, 0);
    // Status 0 alone is not enough: the command must also have written something to compare
    // against.
    ASSERT_FALSE(expected.empty()) << "python3 did not run";
    EXPECT_EQ(PercentEscaped(AllBytes(), UnreservedOrSlash), expected);
}

}  // namespace
}  // namespace pelm
