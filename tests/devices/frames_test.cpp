// The binary frame family: frame tests, decoding, resynchronisation, splitting and the
// receive loop's rules. Expected values come from an independent Python evaluation
// of the frame formulas, and from the test frame encoder written from the bit layout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devices/fake_seams.h"
#include "devices/frames.h"
#include "devices/strokecalc.h"

namespace pelm {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads one byte per three characters, so the input must be two-digit hex pairs split by single
// spaces: "5A BD 93 E5" gives four bytes. The last pair needs no trailing space, and a malformed
// pair makes std::stoi throw, which fails the test.
Bytes Hex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size(); i += 3) out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// The string's characters as bytes, with no terminator, for feeding text-mode lines.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Dvw frames from the shared test encoder, written from the wire layout.
Bytes EncodeDvw(int ticks, int heartPeriod) { return test::EncodeFrame(ticks, heartPeriod, test::FrameKind::Dvw); }

// One raw-data callback from the stroke calculator: the wheel interval in seconds and the heart
// value.
struct Pulse {
    double wheel;
    int heart;
};

// Stands in for the interface around a decoder. The decoder reads the state and the port activity
// through these fields, and a valid frame while opening moves the state to opened, which several
// tests check.
class Receiver : public ::testing::Test {
protected:
    // calc is declared before decoder, so it is already constructed when the decoder takes it.
    // Swapping the two members would hand the decoder an unconstructed calculator.
    Receiver() : decoder(calc) {
        decoder.State = [this] { return state; };
        decoder.PortActive = [this] { return active; };
        decoder.OnProtocolError = [this] { ++errors; };
        decoder.OnValidFrame = [this](TPelmProtocol) {
            ++validEvents;
            if (state == dvsOpening) state = dvsOpened;
        };
        decoder.OnDebug = [this](const std::string& line) { debug.push_back(line); };
        calc.State = [this] { return state; };
        calc.OnRawData = [this](double wheel, int heart, int) { pulses.push_back({wheel, heart}); };
        calc.Prepare(0);
    }
    void Feed(const Bytes& b) { decoder.Feed(b, 0); }

    TPelmState state = dvsOpening;
    bool active = true;
    StrokeCalculator calc;
    FrameDecoder decoder;
    int errors = 0;
    int validEvents = 0;
    std::vector<Pulse> pulses;
    std::vector<std::string> debug;
};

// ---- Golden frames --------------------------------------------------------------

struct GoldenFrame {
    const char* name;
    const char* bytes;
    TPelmProtocolSet accepted;
    bool strict;
    TPelmProtocol expected;  // dvpUnknown: rejected
    int heartPeriod;
    int heart;
    int wheelCount;
    double interval;
};

// Wheel counts are 32767 minus the ticks, and intervals are ticks / 614000 s. For example, 7000
// ticks give count 25767 and 0.011401 s, and count 0 gives 32767 ticks, or 0.053366 s. Count 32767
// means no pulse and is reported as 1 s. The accepted set and the strict flag decide which
// variant, if any, claims the frame.
const GoldenFrame kGolden[] = {
    {"sync bits only pass Dvw first", "00 01 01 01", {dvpDOS, dvpDvw}, true, dvpDvw, 2047, 35, 0, 0.053366},
    {"sync bits only as DOS", "00 01 01 01", {dvpDOS}, true, dvpDOS, 2047, 35, 0, 0.053366},
    {"Dvw frame of 7000 ticks", "5A BD 93 E5", {dvpDvw}, true, dvpDvw, 600, 120, 25767, 0.011401},
    {"DV3W frame of 7000 ticks", "5A 9D 93 E5", {dvpDV3W}, true, dvpDV3W, 600, 120, 25767, 0.011401},
    {"DV3W frame of 6296 ticks", "4A 9F 73 E7", {dvpDV3W}, true, dvpDV3W, 720, 100, 26471, 0.010254},
    {"no pulse and no heart", "FE 9F FF FF", {dvpDvw}, true, dvpDvw, 0, 30, 32767, 1.0},
    {"Dvw with bad parity", "5A FD 93 E5", {dvpDvw}, true, dvpUnknown, 600, 120, 25767, 0.011401},
    {"Dvw with bad parity falls to DOS", "5A FD 93 E5", {dvpDvw, dvpDOS}, true, dvpDOS, 600, 120, 25767, 0.011401},
    {"DV3W with bad parity", "4A DF 73 E7", {dvpDV3W}, true, dvpUnknown, 720, 100, 26471, 0.010254},
    {"DV3W frame on a Dvw port", "5A 9D 93 E5", {dvpDvw}, true, dvpUnknown, 600, 120, 25767, 0.011401},
    {"Dvw frame on a DV3W port", "5A BD 93 E5", {dvpDV3W}, true, dvpUnknown, 600, 120, 25767, 0.011401},
    {"bad sync in b0, strict DOS", "5B BD 93 E5", {dvpDOS, dvpDvw}, true, dvpUnknown, 600, 120, 25767, 0.011401},
    {"bad sync in b0, lenient DOS", "5B BD 93 E5", {dvpDOS}, false, dvpDOS, 600, 120, 25767, 0.011401},
    {"bad sync in b2", "4A 9F 72 E7", {dvpDV3W, dvpDOS}, true, dvpUnknown, 720, 100, 26471, 0.010254},
};

// The decoded fields are checked for every row, rejected rows included, so DecodeFrame applies no
// variant rules of its own. Acceptance is judged only by feeding the decoder.
TEST_F(Receiver, GoldenFramesAreRecognisedAndDecodedPerVariant) {
    for (const GoldenFrame& g : kGolden) {
        SCOPED_TRACE(g.name);
        const Bytes b = Hex(g.bytes);
        const DecodedFrame f = DecodeFrame(b);
        EXPECT_EQ(f.HeartPeriod, g.heartPeriod);
        EXPECT_EQ(f.HeartRaw, g.heart);
        EXPECT_EQ(f.WheelCount, g.wheelCount);
        EXPECT_DOUBLE_EQ(f.Interval, g.interval);

        // Each row starts from opening with a fresh decoder, because an accepted row leaves the
        // state opened and the rejected rows require it to stay opening.
        state = dvsOpening;
        pulses.clear();
        errors = 0;
        decoder.Reset();
        decoder.ProtocolSet = g.accepted;
        decoder.StrictProtocol = g.strict;
        Feed(b);
        if (g.expected == dvpUnknown) {
            // A rejected four-byte frame costs one error, which fits the resync rule below: its
            // first byte is dropped, and the three bytes left are too few for another frame.
            EXPECT_EQ(errors, 1);
            EXPECT_TRUE(pulses.empty());
            EXPECT_FALSE(decoder.ValidData());
            EXPECT_EQ(state, dvsOpening);
        } else {
            EXPECT_EQ(errors, 0);
            EXPECT_EQ(decoder.Protocol(), g.expected);
            EXPECT_EQ(state, dvsOpened);
            ASSERT_EQ(pulses.size(), 1u);
            EXPECT_DOUBLE_EQ(pulses[0].wheel, g.interval);
            EXPECT_EQ(pulses[0].heart, g.heart);
        }
    }
}

// Ties the test encoder to a golden frame, so the tests that build frames with EncodeDvw rest on
// the same bytes as the table.
TEST(FrameEncoder, TestEncoderReproducesTheGoldenDvwFrame) {
    EXPECT_EQ(EncodeDvw(7000, 600), Hex("5A BD 93 E5"));
    EXPECT_TRUE(IsDvwFrame(EncodeDvw(1234, 99)));
}

struct HeartCase {
    int period;
    int heart;
};

TEST(FrameDecoding, HeartValueIsClampedTo30Through240) {
    // The cases fit 72000 divided by the period, clamped to 30..240: 600 gives 120, 2047 gives 35,
    // 300 and 200 give 240, and 0 gives the floor of 30.
    const HeartCase cases[] = {{0, 30}, {200, 240}, {299, 240}, {300, 240}, {600, 120}, {2047, 35}};
    for (const HeartCase& c : cases) {
        SCOPED_TRACE(c.period);
        EXPECT_EQ(DecodeFrame(EncodeDvw(7000, c.period)).HeartRaw, c.heart);
    }
}

// ---- Resynchronisation ----------------------------------------------------------

struct ResyncCase {
    const char* name;
    const char* input;
    TPelmProtocolSet accepted;
    int errors;
    double interval;
};

// Each stray byte costs one error, as the decoder drops one byte per failed match and tries again,
// so "5A BD" before a full frame costs two. A Buffered() of 0 shows that nothing trails the
// matched frame.
TEST_F(Receiver, GarbageCostsOneProtocolErrorPerByteUntilAFrameMatches) {
    const ResyncCase cases[] = {
        {"one stray byte before Dvw", "FF 5A BD 93 E5", {dvpDvw}, 1, 0.011401},
        {"three stray bytes before Dvw", "00 00 00 5A BD 93 E5", {dvpDvw}, 3, 0.011401},
        {"half a frame before Dvw", "5A BD 5A BD 93 E5", {dvpDvw}, 2, 0.011401},
        {"a stray byte before DV3W", "E7 4A 9F 73 E7", {dvpDV3W}, 1, 0.010254},
        {"a stray byte before strict DOS", "01 00 01 01 01", {dvpDOS}, 1, 0.053366},
    };
    for (const ResyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        decoder.Reset();
        decoder.ProtocolSet = c.accepted;
        errors = 0;
        pulses.clear();
        Feed(Hex(c.input));
        EXPECT_EQ(errors, c.errors);
        ASSERT_EQ(pulses.size(), 1u);
        EXPECT_DOUBLE_EQ(pulses[0].wheel, c.interval);
        EXPECT_EQ(decoder.Buffered(), 0u);
    }
}

// ---- Receive loop rules ---------------------------------------------------------

TEST_F(Receiver, ShortClusterBeforeTheFirstValidFrameIsDroppedWhole) {
    // Before valid data, a cluster shorter than a frame is discarded with a diagnostic rather than
    // buffered, and it counts no protocol error.
    decoder.ProtocolSet = {dvpDvw};
    Feed(Hex("5A BD 93"));
    EXPECT_EQ(decoder.Buffered(), 0u);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "NOT FValidData");
    Feed(Hex("5A BD 93 E5"));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(pulses.size(), 1u);
    // After valid data short clusters are kept and joined.
    Feed(Hex("5A BD"));
    Feed(Hex("93 E5"));
    EXPECT_EQ(pulses.size(), 2u);
}

// Each of these states makes the decoder discard the whole feed, stray bytes and valid frame
// alike, with no errors and nothing left buffered.
TEST_F(Receiver, DataWhilePausedOrClosingIsDroppedWithoutErrors) {
    decoder.ProtocolSet = {dvpDvw};
    for (TPelmState s : {dvsPausing, dvsPaused, dvsClosing}) {
        state = s;
        Feed(Hex("FF FF 5A BD 93 E5"));
    }
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(pulses.empty());
    EXPECT_EQ(decoder.Buffered(), 0u);
}

struct SplitCase {
    const char* name;
    int firstTicks;
    int secondTicks;
    std::vector<double> pulses;  // of the second frame
};

TEST_F(Receiver, LongIntervalsHidingMissedPulsesAreSplitUpToFour) {
    const SplitCase cases[] = {
        {"three pulses in one", 6140, 18420, {0.01, 0.01, 0.01}},
        {"two and a half rounds to two", 6140, 15350, {0.0125, 0.0125}},
        {"ratio 5 is not split", 6140, 30700, {0.05}},
        {"shorter is not split", 6140, 3070, {0.005}},
        {"no pulse is not split", 6140, 0, {1.0}},
    };
    decoder.ProtocolSet = {dvpDvw};
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting per case means the previous interval comes only from that case's first frame.
        // Clearing pulses after that frame leaves only the second frame's output to compare.
        decoder.Reset();
        Feed(EncodeDvw(c.firstTicks, 600));
        pulses.clear();
        Feed(EncodeDvw(c.secondTicks, 600));
        ASSERT_EQ(pulses.size(), c.pulses.size());
        for (std::size_t i = 0; i < c.pulses.size(); ++i) EXPECT_NEAR(pulses[i].wheel, c.pulses[i], 1e-6);
    }
}

TEST(FrameSplit, SplitCountsFollowTheRoundedRatio) {
    // SerialSplitCount(current, previous, …) rounds current / previous half to even, and a
    // previous of 0, as before the first frame, gives 1. DemoSplitCount gives 4 for a ratio of 4,
    // and gives 1 for a ratio of 5 or for a previous interval longer than the current one.
    EXPECT_EQ(SerialSplitCount(0.025, 0.010, false), 2);  // 2.5 rounds to even
    EXPECT_EQ(SerialSplitCount(0.035, 0.010, false), 4);  // 3.5 rounds to even
    EXPECT_EQ(SerialSplitCount(0.010, 0.0, false), 1);    // first frame: 0 previous
    EXPECT_EQ(DemoSplitCount(0.040, 0.010), 4);
    EXPECT_EQ(DemoSplitCount(0.050, 0.010), 1);           // bounded like the port's
    EXPECT_EQ(DemoSplitCount(0.050, 0.060), 1);           // previous unmeasurable
    EXPECT_EQ(DemoSplitCount(0.010, 0.0), 1);
}

// The decoder rechecks PortActive between frames. Because the handler marks the port inactive
// after the first pulse, the second frame of the same feed is never decoded.
TEST_F(Receiver, HandlerThatClosesThePortEndsTheLoop) {
    decoder.ProtocolSet = {dvpDvw};
    calc.OnRawData = [this](double wheel, int heart, int) {
        pulses.push_back({wheel, heart});
        active = false;
    };
    Bytes two = EncodeDvw(7000, 600);
    const Bytes second = EncodeDvw(7000, 600);
    two.insert(two.end(), second.begin(), second.end());
    Feed(two);
    EXPECT_EQ(pulses.size(), 1u);
}

// Resetting the decoder inside the handler must discard the second frame still in the feed and
// clear the valid-data flag, rather than let the loop go on decoding from the old buffer.
TEST_F(Receiver, HandlerThatReopensDropsTheRestOfTheOldBuffer) {
    decoder.ProtocolSet = {dvpDvw};
    calc.OnRawData = [this](double wheel, int heart, int) {
        pulses.push_back({wheel, heart});
        decoder.Reset();
    };
    Bytes two = EncodeDvw(7000, 600);
    const Bytes second = EncodeDvw(7000, 600);
    two.insert(two.end(), second.begin(), second.end());
    Feed(two);
    EXPECT_EQ(pulses.size(), 1u);
    EXPECT_EQ(decoder.Buffered(), 0u);
    EXPECT_FALSE(decoder.ValidData());
}

// Feeds 5000 identical frames (20000 bytes) plus one stray byte at once. Every frame is decoded,
// the equal intervals prevent any split, and the stray byte waits as the start of a next frame.
TEST_F(Receiver, HugeClusterIsDecodedInBoundedPieces) {
    decoder.ProtocolSet = {dvpDvw};
    Bytes big;
    for (int i = 0; i < 5000; ++i) {
        const Bytes f = EncodeDvw(7000, 600);
        big.insert(big.end(), f.begin(), f.end());
    }
    big.push_back(0x00);
    Feed(big);
    EXPECT_EQ(pulses.size(), 5000u);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(decoder.Buffered(), 1u);

    // Half a frame waiting, then a huge cluster that completes it: the waiting bytes
    // stay in front of the first piece.
    decoder.Reset();
    pulses.clear();
    // This frame makes data valid, so the two-byte fragment fed next is kept rather than dropped
    // as a short cluster. The 5002 pulses are this frame, the completed frame and the 5000 behind
    // it, and 6500 ticks after 7000 is a shorter interval, so nothing splits.
    Feed(EncodeDvw(7000, 600));
    const Bytes frame = EncodeDvw(6500, 600);
    Feed(Bytes(frame.begin(), frame.begin() + 2));
    Bytes rest(frame.begin() + 2, frame.end());
    for (int i = 0; i < 5000; ++i) rest.insert(rest.end(), frame.begin(), frame.end());
    Feed(rest);
    EXPECT_EQ(pulses.size(), 5002u);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(decoder.Buffered(), 0u);
}

// ---- Slider text lines ----------------------------------------------------------

struct SliderCase {
    // Whether the line is checked while the decoder is still opening, when only the name line may
    // match.
    const char* line;
    bool opening;
    bool matches;
};

// While opening, only a line starting "NALVOR Slider NSM" matches, so a shorter name or a data
// line does not. Later, the known status lines match, as does a line starting with the prefix
// passed as the third argument, while an unknown "!X" line and an empty line never match.
TEST(SliderLines, OnlyTheNameLineOpensAndKnownLinesMatchLater) {
    const SliderCase cases[] = {
        {"NALVOR Slider NSM 2.1", true, true}, {"!S,0123", true, false},
        {"NALVOR Slider NS", true, false},     {"!S,0123", false, true},
        {"!SS", false, true},                  {"!RE,1", false, true},
        {"POWER DOWN", false, true},           {"SPEED 3", false, true},
        {"HRM Control", false, true},          {"Sleep", false, true},
        {"'Row for fun' x", false, true},      {"!X,0001", false, false},
        {"", false, false},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsSliderLine(c.line, c.opening, "'Row for fun' "), c.matches);
    }
    // The interval is the four characters after the comma times 8.64e-6 s, so "0123" gives
    // 0.00106272 s and any trailing text is ignored. A non-digit among the four, or too few
    // characters, gives 0.
    EXPECT_DOUBLE_EQ(SliderLineInterval("!S,0123"), 123 * 8.64e-6);
    EXPECT_DOUBLE_EQ(SliderLineInterval("!R,9999 tail"), 9999 * 8.64e-6);
    EXPECT_DOUBLE_EQ(SliderLineInterval("!S,12x4"), 0.0);
    EXPECT_DOUBLE_EQ(SliderLineInterval("!S,"), 0.0);
}

TEST_F(Receiver, SliderTextLinesGiveIntervalsAndNoProtocolErrors) {
    decoder.ProtocolSet = {dvpYRDebug};
    decoder.TextMode = true;
    // While opening, lines before the name line are skipped without a diagnostic.
    Feed(Text("junk line\nNALVOR Slider NSM 2\n"));
    EXPECT_EQ(state, dvsOpened);
    EXPECT_TRUE(debug.empty());
    Feed(Text("junk\n"));
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug[0], "???? : junk");
    pulses.clear();
    Feed(Text("!S,0123\r\n"));
    // Characters 4..7 of a short line include its LF: no number, so 0 s.
    Feed(Text("!R,12\n"));
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_NEAR(pulses[0].wheel, 0.00106272, 1e-12);
    EXPECT_EQ(pulses[1].wheel, 0.0);
}

// Feeds 100000 bytes with no line end, 1000 at a time, and the buffer never grows past
// MaxPendingLine. The line end that follows closes the noise line, which yields no pulse, and the
// next line still decodes to 100 × 8.64e-6 s.
TEST_F(Receiver, TextWithoutLineEndsKeepsOnlyABoundedTail) {
    decoder.ProtocolSet = {dvpYRDebug};
    decoder.TextMode = true;
    Feed(Text("NALVOR Slider NSM\n"));
    Bytes noise(100000, 'x');
    for (std::size_t i = 0; i < noise.size(); i += 1000) {
        Feed(Bytes(noise.begin() + static_cast<std::ptrdiff_t>(i), noise.begin() + static_cast<std::ptrdiff_t>(i + 1000)));
        ASSERT_LE(decoder.Buffered(), FrameDecoder::MaxPendingLine);
    }
    pulses.clear();
    Feed(Text("\n!S,0100\n"));
    ASSERT_EQ(pulses.size(), 1u);  // the noise line matches nothing
    EXPECT_NEAR(pulses[0].wheel, 100 * 8.64e-6, 1e-12);
}

}  // namespace
}  // namespace pelm
