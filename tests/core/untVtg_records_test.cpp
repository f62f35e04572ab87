// Stroke and curve records of a .vtg. Records that come in their own places go into fresh
// arrays batch by batch; anything else is placed record by record. Either way the arrays
// must be byte for byte what the reading rules give: the arrays sized from each chunk's
// count, each stroke at the index of its own number, curves in file order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/untCompute.h"
#include "core/untVtg.h"
#include "legacy_test_util.h"

namespace pelm::test {
namespace {

// Size of a stroke record in memory. It is the default stored size of a Case and the most that
// StoredStroke and ReadBack copy.
constexpr std::uint16_t StrokeSize = sizeof(TVtgStrokeData);
constexpr int StrokesPerBatch = 256 * 1024 / StrokeSize;  // the reader's batch of records

// One chunk as VtgBytes writes it: a 7-byte head of type, record size and signed count, then a
// body that may hold fewer records than the count says.
struct Chunk {
    std::uint8_t type;
    std::uint16_t recordSize;
    std::int32_t count;
    std::vector<std::uint8_t> body;
};

// Builds a file from the magic and version bytes, then the given chunks in order. Head fields are
// copied in host byte order, and no other chunks are added, so these files hold only strokes and
// curves.
std::vector<std::uint8_t> VtgBytes(const std::vector<Chunk>& chunks) {
    std::vector<std::uint8_t> bytes = {'M', 'I', 'L', ' ', 1, 3, 1, 1};
    for (const Chunk& c : chunks) {
        // Only the type is given here; the other six bytes start at zero and are overwritten just
        // below.
        std::uint8_t head[7] = {c.type};
        std::memcpy(head + 1, &c.recordSize, 2);
        std::memcpy(head + 3, &c.count, 4);
        bytes.insert(bytes.end(), head, head + 7);
        bytes.insert(bytes.end(), c.body.begin(), c.body.end());
    }
    return bytes;
}

// A stroke as stored with recordSize bytes: cut, or followed by filler.
std::vector<std::uint8_t> StoredStroke(const TVtgStrokeData& s, std::uint16_t recordSize) {
    // Bytes past the struct are filled with 0xEE, so a reader that copied them into the record
    // would show up in the comparison.
    std::vector<std::uint8_t> bytes(recordSize, 0xEE);
    // With recordSize 76 only the first 76 bytes of the struct are stored; when recordSize exceeds
    // StrokeSize, the whole struct is followed by filler.
    std::memcpy(bytes.data(), &s, std::min<std::size_t>(recordSize, StrokeSize));
    return bytes;
}

// What the reader makes of that stored stroke.
TVtgStrokeData ReadBack(const TVtgStrokeData& s, std::uint16_t recordSize) {
    // Starting from zero makes the bytes a short record lacked read as zero, and the filler of a
    // long record is never copied, mirroring StoredStroke.
    TVtgStrokeData r{};
    std::memcpy(&r, &s, std::min<std::size_t>(recordSize, StrokeSize));
    return r;
}

// Every field except the number comes from the record's file position, so two records sharing a
// number still differ. Position 3 gives Power 103, Time 7.5, StrokeLength 123 and Energy 403.
TVtgStrokeData Stroke(int position, int number) {
    TVtgStrokeData s{};
    s.StrokeNumber = static_cast<std::uint16_t>(number);
    s.Power = 100.0f + static_cast<float>(position);
    s.Time = 2.5f * static_cast<float>(position);
    s.StrokeLength = 120.0f + static_cast<float>(position % 41);
    s.Energy = 400.0f + static_cast<float>(position % 7);
    return s;
}

TVtgForceCurve Curve(int position) {
    TVtgForceCurve c{};
    c.StrokeNumber = static_cast<std::uint16_t>(position);
    // Every fifth curve is marked as having no data, so the set mixes both kinds.
    c.HasData = position % 5 == 0 ? 0 : 1;
    // The first 50 samples rise in steps of 20 to 500 at k = 25 and then fall, each raised by
    // position % 13; the remaining samples stay zero.
    for (int k = 0; k < 50; ++k)
        c.Samples[k] = static_cast<std::uint16_t>((k < 25 ? 20 * k : 20 * (50 - k)) + position % 13);
    return c;
}

// Stroke numbers 1..n in order, with some positions (from 1) given other numbers.
std::vector<int> Numbers(int n, std::vector<std::pair<int, int>> changes = {}) {
    // For example, Numbers(6, {{4, 2}}) gives 1, 2, 3, 2, 5, 6: the fourth record also carries
    // number 2.
    std::vector<int> numbers;
    for (int i = 1; i <= n; ++i) numbers.push_back(i);
    for (const auto& [position, number] : changes) numbers[static_cast<std::size_t>(position - 1)] = number;
    return numbers;
}

// Describes one file: stroke numbers in file order, the counts the chunks announce, how many curve
// records follow, which chunk comes first, the stored stroke size, and what the training held
// beforehand. The cases fill these fields by position.
struct Case {
    const char* what;
    std::vector<int> numbers;  // of the stroke records present, in file order
    int strokeCount;           // announced
    int curveCount;            // announced; -1: no curve chunk
    // May be smaller than curveCount, so the curve chunk ends between two records.
    int curvesPresent;
    bool curvesFirst = false;
    std::uint16_t strokeSize = StrokeSize;
    int startCount = 0;  // strokes and curves the training holds before the read
};

// Fills strokes 1..count with number 777 and values unlike any file record, and curves with other
// positions. A read that left old records in place, or sized from them, would then fail the
// comparison.
TTraining StartTraining(int count) {
    TTraining t = EmptiedTraining();
    SetStrokeCount(t, count);
    for (int i = 1; i <= count; ++i) {
        t.Strokes[static_cast<std::size_t>(i)] = Stroke(-i, 777);
        t.Curves[static_cast<std::size_t>(i)] = Curve(3 * i);
    }
    return t;
}

// The reading rules, one record at a time, then the session average into element 0.
TTraining ByTheRules(const Case& c) {
    // Each chunk first sizes both arrays to its own count and then places its records, so the
    // model follows the chunks in file order.
    TTraining t = StartTraining(c.startCount);
    auto strokes = [&] {
        SetStrokeCount(t, c.strokeCount);
        for (std::size_t i = 0; i < c.numbers.size(); ++i) {
            const int n = c.numbers[i];
            // Numbers 0 and above the count have no place and are dropped. The loop runs in file
            // order, so a later record with the same number overwrites an earlier one.
            if (n >= 1 && n <= c.strokeCount)
                t.Strokes[static_cast<std::size_t>(n)] = ReadBack(Stroke(static_cast<int>(i) + 1, n), c.strokeSize);
        }
    };
    auto curves = [&] {
        if (c.curveCount < 0) return;
        // The curve chunk also sizes by its own count, so whichever chunk comes last decides the
        // lengths: strokes 5 then curves 8 leaves 9 elements.
        SetStrokeCount(t, c.curveCount);
        // Curves go to indices 1, 2, ... in file order, whatever their StrokeNumber says.
        for (int i = 1; i <= c.curvesPresent; ++i) t.Curves[static_cast<std::size_t>(i)] = Curve(i);
    };
    // Order matters, because each call resizes arrays that the other has already filled.
    if (c.curvesFirst) {
        curves();
        strokes();
    } else {
        strokes();
        curves();
    }
    TVtgStrokeData averageStroke{};
    TVtgForceCurve averageCurve{};
    // Element 0 is computed only after both chunks, from the finished arrays.
    ComputeAverageStroke(t.Strokes, t.Curves, false, averageStroke, averageCurve);
    t.Strokes[0] = averageStroke;
    t.Curves[0] = averageCurve;
    return t;
}

std::vector<std::uint8_t> FileOf(const Case& c) {
    // The stroke chunk uses the case's stored size, while curves are always stored at full size.
    Chunk strokes{VtgChunkStrokes, c.strokeSize, c.strokeCount, {}};
    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
        // Uses the same position i + 1 that ByTheRules gives the record.
        const auto bytes = StoredStroke(Stroke(static_cast<int>(i) + 1, c.numbers[i]), c.strokeSize);
        strokes.body.insert(strokes.body.end(), bytes.begin(), bytes.end());
    }
    Chunk curves{VtgChunkCurves, sizeof(TVtgForceCurve), c.curveCount, {}};
    for (int i = 1; i <= c.curvesPresent; ++i) {
        const TVtgForceCurve curve = Curve(i);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&curve);
        curves.body.insert(curves.body.end(), p, p + sizeof curve);
    }
    // A negative curve count means the file has no curve chunk at all.
    if (c.curveCount < 0) return VtgBytes({strokes});
    return c.curvesFirst ? VtgBytes({curves, strokes}) : VtgBytes({strokes, curves});
}

// Each case is written to the same path and read into a training preloaded like the model's. The
// result is then compared byte for byte with the model, including element 0 and the array lengths.
TEST(VtgRecords, StrokesAndCurvesInOrderOrNotGiveWhatTheReadingRulesGive) {
    // With b records per batch, the cases place records at b, b + 1 and 2b + 9: the last of the
    // first batch, the first of the second, and one inside the third.
    const int b = StrokesPerBatch;
    // In "strokes cut short between records" curvesFirst is true, so the stroke chunk ends the
    // file after 4 of its 9 announced records.
    const Case cases[] = {
        {"every number in its place", Numbers(6), 6, 6, 6},
        {"no strokes announced", {}, 0, 0, 0},
        {"one stroke", Numbers(1), 1, 1, 1},
        {"the first record elsewhere", Numbers(6, {{1, 2}}), 6, 6, 6},
        {"the last record elsewhere", Numbers(6, {{6, 3}}), 6, 6, 6},
        {"numbers 0 and past the count are dropped", Numbers(6, {{2, 0}, {5, 7}}), 6, 6, 6},
        {"a later record of the same number wins", Numbers(6, {{4, 2}}), 6, 6, 6},
        {"numbers in reverse", {6, 5, 4, 3, 2, 1}, 6, 6, 6},
        {"the last record of the first batch elsewhere", Numbers(b + 5, {{b, 1}}), b + 5, b + 5, b + 5},
        {"the first record of the second batch elsewhere", Numbers(b + 5, {{b + 1, b + 3}}), b + 5, b + 5, b + 5},
        {"a record elsewhere in the third batch", Numbers(3 * b, {{2 * b + 9, 40}}), 3 * b, 3 * b, 3 * b},
        {"three whole batches in place", Numbers(3 * b), 3 * b, 3 * b, 3 * b},
        {"strokes cut short between records", Numbers(4), 9, 9, 9, true},
        {"curves cut short between records", Numbers(7), 7, 7, 3},
        {"no curve chunk", Numbers(5), 5, -1, 0},
        {"fewer curves than strokes", Numbers(8), 8, 5, 5},
        {"more curves than strokes", Numbers(5), 5, 8, 8},
        {"curves before strokes", Numbers(6), 6, 6, 6, true},
        {"shorter stored strokes", Numbers(6), 6, 6, 6, false, 76},
        {"longer stored strokes", Numbers(6, {{3, 5}}), 6, 6, 6, false, 90},
        {"a training that holds strokes already", Numbers(6), 6, 6, 6, false, StrokeSize, 4},
        {"a training that holds more strokes already", Numbers(3), 3, 3, 3, false, StrokeSize, 9},
    };
    TempFolder folder;
    const std::string path = folder.file("records.vtg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutBytes(path, FileOf(c));
        TTraining read = StartTraining(c.startCount);
        ASSERT_TRUE(ReadVtgFile(path, read, false));
        const TTraining expected = ByTheRules(c);
        // Lengths are asserted first, so the loop below can index both arrays.
        ASSERT_EQ(read.Strokes.size(), expected.Strokes.size());
        ASSERT_EQ(read.Curves.size(), expected.Curves.size());
        for (std::size_t i = 0; i < expected.Strokes.size(); ++i) {
            ASSERT_TRUE(SameBytes(read.Strokes[i], expected.Strokes[i])) << "stroke " << i;
            ASSERT_TRUE(SameBytes(read.Curves[i], expected.Curves[i])) << "curve " << i;
        }
    }
}

// A read that fails leaves the arrays sized as the chunks read so far sized them.
TEST(VtgRecords, AStrokeChunkCutInsideARecordLeavesBothArraysSized) {
    // A curve count of -1 leaves only the stroke chunk, so dropping the last byte cuts the fifth
    // stroke record.
    const Case c{"cut", Numbers(5), 5, -1, 0};
    std::vector<std::uint8_t> bytes = FileOf(c);
    bytes.resize(bytes.size() - 1);
    TempFolder folder;
    const std::string path = folder.file("cut.vtg");
    PutBytes(path, bytes);
    TTraining read = EmptiedTraining();
    EXPECT_FALSE(ReadVtgFile(path, read, false));
    // 6 is the 5 announced strokes plus element 0. The curve array is sized along with the strokes
    // even though the file has no curve chunk.
    ASSERT_EQ(read.Strokes.size(), 6u);
    ASSERT_EQ(read.Curves.size(), 6u);
    // Each curve is left as sizing made it: zero except for its StrokeNumber.
    for (std::uint16_t n = 1; n <= 5; ++n) {
        TVtgForceCurve sized{};
        sized.StrokeNumber = n;
        EXPECT_TRUE(SameBytes(read.Curves[n], sized)) << "curve " << n;
    }
}

}  // namespace
}  // namespace pelm::test
