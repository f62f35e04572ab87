#include "core/untVtg.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "core/qdVersion.h"
#include "core/untCompute.h"
#include "core/untFileError.h"
#include "core/untHost.h"
#include "platform/binfile.h"
#include "platform/recordfield.h"

namespace pelm {

namespace {

// Every stored record size (a word) fits, so no record is ever read in pieces; batches of
// records this large go from the file straight into it.
constexpr std::size_t RecordBufferSize = 256 * 1024;

constexpr unsigned TruncatedStrokeToneHz = 2500;
constexpr int TruncatedStrokeToneMs = 100;

struct ChunkHead {
    std::uint8_t type = 0;
    std::uint16_t recordSize = 0;
    std::int32_t count = 0;
};

// ---- Writing ------------------------------------------------------------------------

bool WriteBytes(AtomicFileWriter& out, const void* src, std::size_t n) {
    return n == 0 || out.write(src, n);
}

bool WriteVtgChunkHeader(AtomicFileWriter& out, std::uint8_t type, std::uint16_t recordSize,
                         std::int32_t count) {
    std::uint8_t head[VtgChunkHeadSize];
    head[0] = type;
    std::memcpy(head + 1, &recordSize, sizeof recordSize);
    std::memcpy(head + 3, &count, sizeof count);
    return WriteBytes(out, head, sizeof head);
}

// The records are the packed memory images, so an array's elements go out in one transfer.
template <typename T>
bool WriteChunk(AtomicFileWriter& out, std::uint8_t type, const T* first, std::size_t count) {
    static_assert(sizeof(T) <= std::numeric_limits<std::uint16_t>::max());
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    return WriteVtgChunkHeader(out, type, sizeof(T), static_cast<std::int32_t>(count)) &&
           WriteBytes(out, first, count * sizeof(T));
}

// Elements 1..last of an array whose element 0 is not stored.
template <typename Array>
std::size_t LastIndex(const Array& items) {
    return items.empty() ? 0 : items.size() - 1;
}
template <typename Array>
const typename Array::value_type* FromIndexOne(const Array& items) {
    return items.size() > 1 ? items.data() + 1 : nullptr;
}

bool WriteVtgBody(AtomicFileWriter& out, const TTraining& training) {
    const std::size_t strokes = LastIndex(training.Strokes);
    const std::size_t curves = LastIndex(training.Curves);
    // The version is the running program's, never the one held in the training.
    const std::uint32_t version = GetProgramVersion();
    // The reader refuses more strokes or intervals than their word numbers can count;
    // never write a file it would refuse.
    if (strokes > static_cast<std::size_t>(VtgMaxStrokes) ||
        curves > static_cast<std::size_t>(VtgMaxStrokes) ||
        training.Intervals.size() > static_cast<std::size_t>(VtgMaxIntervals)) {
        return false;
    }
    TVtgHeader header = training.Header;
    header.DisplayMode = 0;  // the views always open on the current stroke
    return WriteBytes(out, VtgMagic, sizeof VtgMagic) &&
           WriteBytes(out, &version, sizeof version) &&
           WriteChunk(out, VtgChunkHeader, &header, 1) &&
           WriteChunk(out, VtgChunkSettings, &training.Ini, 1) &&
           WriteChunk(out, VtgChunkStrokes, FromIndexOne(training.Strokes), strokes) &&
           WriteChunk(out, VtgChunkCurves, FromIndexOne(training.Curves), curves) &&
           WriteChunk(out, VtgChunkIntervals, training.Intervals.data(), training.Intervals.size()) &&
           WriteChunk(out, VtgChunkWorkout, &training.Workout, 1) &&
           WriteChunk(out, VtgChunkRaw, FromIndexOne(training.Raw), LastIndex(training.Raw));
}

// ---- Reading ------------------------------------------------------------------------

// What the error box says about a refused file (NoteReadFailure); false for the caller.
bool Refuse(std::string why) {
    NoteReadFailure(std::move(why));
    return false;
}

bool RefuseCutShort(const BinaryReader& in) {
    return Refuse("It is cut short: its " + std::to_string(in.size()) + " bytes end inside a record.");
}

bool ReadBytes(BinaryReader& in, void* dst, std::size_t n) { return n == 0 || in.read(dst, n); }

// A negative count is damage in every chunk.
bool ReadVtgChunkHeader(BinaryReader& in, ChunkHead& head) {
    std::uint8_t raw[VtgChunkHeadSize];
    if (!in.read(raw, sizeof raw)) return false;
    head.type = raw[0];
    std::memcpy(&head.recordSize, raw + 1, sizeof head.recordSize);
    std::memcpy(&head.count, raw + 3, sizeof head.count);
    if (head.count < 0) return Refuse("A count in it is out of range: " + std::to_string(head.count) + " records.");
    return true;
}

bool SkipVtgChunk(BinaryReader& in, const ChunkHead& head) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(head.count) * head.recordSize;
    return bytes == 0 || (bytes <= in.remaining() && in.skip(bytes));
}

// Header, settings and summary: one record, cut or zero-padded to the current size. The
// part beyond ours is skipped, but must be in the file.
template <typename T>
bool ReadSingleRecord(BinaryReader& in, std::uint16_t recordSize, T& dest) {
    std::uint8_t bytes[sizeof(T)] = {};
    const std::size_t used = std::min<std::size_t>(recordSize, sizeof(T));
    if (!ReadBytes(in, bytes, used)) return false;
    if (recordSize > used && !in.skip(recordSize - used)) return false;
    std::memcpy(&dest, bytes, sizeof(T));
    return true;
}

// The records of a chunk that the file holds. A save cut short may end between two
// records of a chunk: what came is kept. A file that ends inside a record is damaged.
struct PresentRecords {
    std::size_t count = 0;
    bool cutInside = false;
};

PresentRecords CountPresentRecords(const BinaryReader& in, const ChunkHead& head) {
    const auto announced = static_cast<std::uint64_t>(head.count);
    const std::uint64_t left = in.remaining();
    const std::uint64_t whole = left / head.recordSize;
    if (whole >= announced) return {static_cast<std::size_t>(announced), false};
    return {static_cast<std::size_t>(whole), left % head.recordSize != 0};
}

// Stroke, curve and interval counts size their arrays before the records are read, so
// they must fit the words that number them; a record size of 0 cannot hold records.
bool IsSizableCount(const ChunkHead& head, std::int32_t maxCount, const char* what) {
    if (head.count == 0) return true;
    if (head.recordSize == 0) return Refuse(std::string("It is damaged: its ") + what + " have records of 0 bytes.");
    if (head.count > maxCount)
        return Refuse("A count in it is out of range: " + std::to_string(head.count) + " " + what + ", at most " +
                      std::to_string(maxCount) + ".");
    return true;
}

// Reads count records of recordSize bytes in batches that fill the record buffer; each,
// cut or zero-padded to the current size, goes to store(i, record), i from 0 in file order.
template <typename T, typename Store>
bool ReadRecords(BinaryReader& in, std::uint16_t recordSize, std::size_t count,
                 std::span<std::uint8_t> buffer, Store store) {
    if (count == 0) return true;
    const std::size_t perBatch = buffer.size() / recordSize;
    const std::size_t used = std::min<std::size_t>(recordSize, sizeof(T));
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(perBatch, count - done);
        if (!in.read(buffer.data(), n * recordSize)) return false;
        for (std::size_t j = 0; j < n; ++j) {
            T record{};
            std::memcpy(&record, buffer.data() + j * recordSize, used);
            store(done + j, record);
        }
        done += n;
    }
    return true;
}

// Records stored in file order at dest[0..count-1]; records of the current size go
// straight into the array.
template <typename T>
bool ReadRecordsInto(BinaryReader& in, std::uint16_t recordSize, std::size_t count, T* dest,
                     std::span<std::uint8_t> buffer) {
    if (count == 0) return true;
    if (recordSize == sizeof(T)) return in.read(dest, count * sizeof(T));
    return ReadRecords<T>(in, recordSize, count, buffer,
                          [dest](std::size_t i, const T& record) { dest[i] = record; });
}

// What a whole read carries from chunk to chunk.
struct ReadState {
    std::span<std::uint8_t> buffer;  // every batch of records passes through it
    bool showErrors = false;
    // A stroke chunk read in order sized the strokes alone; the curves follow from their
    // own chunk or at the end, so that they are not zero-filled only to be overwritten.
    bool curvesUnsized = false;
};

// The place of a stroke is its own number; other numbers are dropped.
struct PlaceByNumber {
    std::vector<TVtgStrokeData>& strokes;
    std::size_t count;
    void operator()(std::size_t, const TVtgStrokeData& record) const {
        const std::size_t n = record.StrokeNumber;
        if (n >= 1 && n <= count) strokes[n] = record;
    }
};

// Stroke records of the current size into a stroke array that holds element 0 at most.
// While each number is its place, as every save writes them, the records are appended
// batch by batch as they came, with no zero fill and numbering first. From the first
// record elsewhere on, the array is sized as SetStrokeCount sizes it and each record
// goes to its own number, which gives what placing every record by number gives.
bool ReadStrokesInOrder(BinaryReader& in, std::size_t present, std::size_t count,
                        std::vector<TVtgStrokeData>& strokes, std::span<std::uint8_t> buffer) {
    static_assert(alignof(TVtgStrokeData) == 1, "records are taken from the buffer as they lie");
    if (strokes.empty()) strokes.emplace_back();
    strokes.reserve(count + 1);
    const PlaceByNumber place{strokes, count};
    const std::size_t perBatch = buffer.size() / sizeof(TVtgStrokeData);
    for (std::size_t done = 0; done < present;) {
        const std::size_t n = std::min(perBatch, present - done);
        if (!in.read(buffer.data(), n * sizeof(TVtgStrokeData))) {
            ResizeNumbered(strokes, count + 1);
            return false;
        }
        const auto* records = reinterpret_cast<const TVtgStrokeData*>(buffer.data());
        std::size_t inPlace = 0;
        while (inPlace < n && records[inPlace].StrokeNumber == strokes.size() + inPlace) ++inPlace;
        strokes.insert(strokes.end(), records, records + inPlace);
        done += n;
        if (inPlace < n) {
            ResizeNumbered(strokes, count + 1);
            for (std::size_t j = inPlace; j < n; ++j) place(j, records[j]);
            return ReadRecords<TVtgStrokeData>(in, sizeof(TVtgStrokeData), present - done, buffer, place);
        }
    }
    ResizeNumbered(strokes, count + 1);
    return true;
}

// The tone, like every box, is for a caller that asked for messages: file lists and
// template reads stay silent.
bool ReadStrokeChunk(BinaryReader& in, const ChunkHead& head, TTraining& training, ReadState& state) {
    if (!IsSizableCount(head, VtgMaxStrokes, "strokes")) return false;
    const PresentRecords present = head.count == 0 ? PresentRecords{} : CountPresentRecords(in, head);
    const auto count = static_cast<std::size_t>(head.count);
    bool ok;
    if (head.count > 0 && training.Strokes.size() <= 1 && head.recordSize == sizeof(TVtgStrokeData)) {
        ok = ReadStrokesInOrder(in, present.count, count, training.Strokes, state.buffer);
        state.curvesUnsized = true;
    } else {
        SetStrokeCount(training, head.count);
        state.curvesUnsized = false;
        ok = ReadRecords<TVtgStrokeData>(in, head.recordSize, present.count, state.buffer,
                                         PlaceByNumber{training.Strokes, count});
    }
    if (!ok) return false;
    if (present.cutInside && state.showErrors) Host().tone(TruncatedStrokeToneHz, TruncatedStrokeToneMs);
    return !present.cutInside || RefuseCutShort(in);
}

// Records of the current size appended batch by batch as they came, after element 0.
template <typename T>
bool AppendRecords(BinaryReader& in, std::size_t present, std::size_t count, std::vector<T>& items,
                   std::span<std::uint8_t> buffer) {
    static_assert(alignof(T) == 1, "records are taken from the buffer as they lie");
    if (items.empty()) items.emplace_back();
    items.reserve(count + 1);
    const std::size_t perBatch = buffer.size() / sizeof(T);
    for (std::size_t done = 0; done < present;) {
        const std::size_t n = std::min(perBatch, present - done);
        if (!in.read(buffer.data(), n * sizeof(T))) return false;
        const auto* records = reinterpret_cast<const T*>(buffer.data());
        items.insert(items.end(), records, records + n);
        done += n;
    }
    return true;
}

// Curve records are kept in file order. Into a curve array that holds element 0 at most
// they are appended as they came, with no zero fill and numbering first.
bool ReadCurveChunk(BinaryReader& in, const ChunkHead& head, TTraining& training, ReadState& state) {
    if (!IsSizableCount(head, VtgMaxStrokes, "force curves")) return false;
    state.curvesUnsized = false;
    if (head.count == 0) {
        SetStrokeCount(training, 0);
        return true;
    }
    const PresentRecords present = CountPresentRecords(in, head);
    auto& curves = training.Curves;
    bool ok;
    if (curves.size() <= 1 && head.recordSize == sizeof(TVtgForceCurve)) {
        ok = AppendRecords(in, present.count, static_cast<std::size_t>(head.count), curves, state.buffer);
        SetStrokeCount(training, head.count);  // the strokes, and the curves not read
    } else {
        SetStrokeCount(training, head.count);  // sizes the strokes too
        ok = ReadRecordsInto(in, head.recordSize, present.count, curves.data() + 1, state.buffer);
    }
    return ok && (!present.cutInside || RefuseCutShort(in));
}

bool ReadIntervalChunk(BinaryReader& in, const ChunkHead& head, TTraining& training,
                       std::span<std::uint8_t> buffer) {
    if (!IsSizableCount(head, VtgMaxIntervals, "intervals")) return false;
    SetIntervalCount(training, head.count);
    if (head.count == 0) return true;
    const PresentRecords present = CountPresentRecords(in, head);
    return ReadRecordsInto(in, head.recordSize, present.count, training.Intervals.data(),
                           buffer) &&
           (!present.cutInside || RefuseCutShort(in));
}

// The raw count is a 32-bit number: it sizes no more samples than the file holds, so a
// damaged count cannot ask for gigabytes. Samples of the current size go from the file
// straight into the array, which is not zero-filled first: millions of them are read.
bool ReadRawChunk(BinaryReader& in, const ChunkHead& head, TTraining& training,
                  std::span<std::uint8_t> buffer) {
    if (head.count > 0 && head.recordSize == 0) return Refuse("It is damaged: its samples have records of 0 bytes.");
    const PresentRecords present =
        head.count == 0 ? PresentRecords{} : CountPresentRecords(in, head);
    auto& raw = training.Raw;
    raw.clear();
    raw.emplace_back();  // element 0 is unused
    bool ok;
    if (head.recordSize == sizeof(TVtgRawData)) {
        raw.resizeForOverwrite(present.count + 1);
        ok = ReadRecordsInto(in, head.recordSize, present.count, raw.data() + 1, buffer);
        // After a read error only the samples that came stay; the rest were never written.
        if (!ok) raw.resize(1 + std::min(present.count, in.lastCount() / sizeof(TVtgRawData)));
    } else {
        raw.reserve(present.count + 1);
        ok = ReadRecords<TVtgRawData>(in, head.recordSize, present.count, buffer,
                                      [&raw](std::size_t, const TVtgRawData& r) { raw.push_back(r); });
    }
    return ok && (!present.cutInside || RefuseCutShort(in));
}

bool ReadChunk(BinaryReader& in, const ChunkHead& head, TTraining& training, ReadState& state) {
    switch (head.type) {
    case VtgChunkDamaged:
        return Refuse("It is marked as damaged.");
    case VtgChunkHeader:
        return ReadSingleRecord(in, head.recordSize, training.Header);
    case VtgChunkSettings:
        return ReadSingleRecord(in, head.recordSize, training.Ini);
    case VtgChunkStrokes:
        return ReadStrokeChunk(in, head, training, state);
    case VtgChunkCurves:
        return ReadCurveChunk(in, head, training, state);
    case VtgChunkIntervals:
        return ReadIntervalChunk(in, head, training, state.buffer);
    case VtgChunkWorkout:
        return ReadSingleRecord(in, head.recordSize, training.Workout);
    case VtgChunkRaw:
        return ReadRawChunk(in, head, training, state.buffer);
    default:
        return SkipVtgChunk(in, head);
    }
}

bool ReadMagic(BinaryReader& in) {
    char magic[sizeof VtgMagic];
    if (in.read(magic, sizeof magic) && std::memcmp(magic, VtgMagic, sizeof magic) == 0) return true;
    if (!in.error()) Refuse("It is not a training file: it does not begin as one.");
    return false;
}

// Element 0 of strokes and curves is the session average, never taken from the file.
void FinishTraining(TTraining& training, const std::string& fileName) {
    if (training.Strokes.empty() || training.Strokes.size() != training.Curves.size()) {
        SetStrokeCount(training, static_cast<int>(std::min<std::size_t>(
                                     training.Strokes.empty() ? 0 : training.Strokes.size() - 1,
                                     static_cast<std::size_t>(VtgMaxStrokes))));
    }
    TVtgStrokeData averageStroke{};
    TVtgForceCurve averageCurve{};
    ComputeAverageStroke(training.Strokes, training.Curves, training.Ini.Sprocket != 0,
                         averageStroke, averageCurve);
    training.Strokes[0] = averageStroke;
    training.Curves[0] = averageCurve;
    training.Header.FileName.set(fileName);
}

// A system error has its own box; the reader's note then says nothing more. Otherwise a
// read that stopped at the end found the file cut short, unless something was said already.
void ReportIoError(const BinaryReader& in, const std::string& fileName, bool showErrors) {
    if (in.error()) {
        TakeReadFailure();
        if (showErrors) ShowFileError(fileName, in.error());
    } else if (in.isOpen() && in.remaining() == 0) {
        RefuseCutShort(in);
    }
}

std::string_view OldHeaderText(const std::array<std::uint8_t, VtgOldHeaderSize>& block,
                               std::size_t offset, std::size_t width) {
    const char* text = reinterpret_cast<const char*>(block.data() + offset);
    const std::size_t limit = std::min<std::size_t>(width, 255);
    std::size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return std::string_view(text, n);
}

// By value: the header's fields are packed, so no reference may bind to them.
template <typename T>
T OldHeaderValue(const std::array<std::uint8_t, VtgOldHeaderSize>& block, std::size_t offset) {
    return LoadField<T>(block.data(), offset);
}

bool ReadOldHeaderFromFile(BinaryReader& in, TVtgHeader& header, bool showErrors) {
    std::array<std::uint8_t, VtgOldHeaderSize> block{};
    const bool complete = in.seek(0) && in.read(block.data(), block.size());
    const std::size_t got = complete ? block.size() : std::min(in.lastCount(), block.size());
    const bool matched = ReadOldVtgHeader(std::span(block.data(), got), header);
    if (in.error()) {
        if (showErrors) Host().beep();
        return false;
    }
    return matched;
}

// Only the heads of the chunks before the header are read, their bodies are skipped.
// The header chunk comes first and the file is described once it has come whole: what
// follows may be damaged (a save cut short) without losing the description.
bool ReadHeaderChunks(BinaryReader& in, TVtgHeader& header) {
    while (in.remaining() > 0) {
        ChunkHead head;
        if (!ReadVtgChunkHeader(in, head)) return false;
        if (head.type == VtgChunkHeader) return ReadSingleRecord(in, head.recordSize, header);
        if (!SkipVtgChunk(in, head)) return false;
    }
    return true;
}

}  // namespace

bool WriteVtgFile(const std::string& fileName, const TTraining& training, bool showErrors) {
    return WriteFileAtomically(fileName, showErrors,
                               [&](AtomicFileWriter& out) { return WriteVtgBody(out, training); });
}

bool ReadVtgFile(const std::string& fileName, TTraining& training, bool showErrors) {
    BinaryReader in;
    std::uint32_t version = 0;
    bool ok = in.open(fileName) && ReadMagic(in) && in.read(&version, sizeof version) &&
              (version != 0 || Refuse("It is not a training file: it gives version 0."));
    if (ok) {
        // Every batch of records passes through it, so it is not zeroed first.
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(RecordBufferSize);
        ReadState state{std::span<std::uint8_t>(buffer.get(), RecordBufferSize), showErrors};
        while (ok && in.remaining() > 0) {
            ChunkHead head;
            ok = ReadVtgChunkHeader(in, head) && ReadChunk(in, head, training, state);
        }
        // As the stroke chunk would have sized them, read or not.
        if (state.curvesUnsized) ResizeNumbered(training.Curves, training.Strokes.size());
    }
    if (!ok) {
        ReportIoError(in, fileName, showErrors);
        return false;
    }
    FinishTraining(training, fileName);
    std::memcpy(training.Magic, VtgMagic, sizeof VtgMagic);
    training.Version = version;
    return true;
}

bool ReadVtgHeader(const std::string& fileName, TVtgHeader& header, std::uint32_t& version,
                   bool showErrors) {
    version = 0;
    BinaryReader in;
    bool ok = false;
    std::uint32_t word = 0;
    if (in.open(fileName) && ReadMagic(in) && in.read(&word, sizeof word)) {
        version = word;
        ok = word < VtgFirstChunkedVersion ? ReadOldHeaderFromFile(in, header, showErrors)
                                           : ReadHeaderChunks(in, header);
    }
    if (!ok) ReportIoError(in, fileName, showErrors);
    return ok;
}

bool ReadOldVtgHeader(std::span<const std::uint8_t> block, TVtgHeader& header) {
    std::array<std::uint8_t, VtgOldHeaderSize> b{};
    const std::size_t got = std::min(block.size(), b.size());
    if (got > 0) std::memcpy(b.data(), block.data(), got);

    header = TVtgHeader{};
    header.FileName.setBytes(OldHeaderText(b, 8, 260));
    header.SaveTime = OldHeaderValue<double>(b, 268);
    header.DataSize = OldHeaderValue<std::int32_t>(b, 276);
    header.FileType = OldHeaderValue<std::uint8_t>(b, 280);
    header.ContentType = OldHeaderValue<std::uint8_t>(b, 281);
    header.Title.setBytes(OldHeaderText(b, 282, 40));
    header.Name.setBytes(OldHeaderText(b, 322, 40));
    header.Description.setBytes(OldHeaderText(b, 362, 40));
    header.Date = OldHeaderValue<double>(b, 402);
    header.Type.setBytes(OldHeaderText(b, 410, 20));
    header.Event.setBytes(OldHeaderText(b, 430, 20));
    header.Note.setBytes(OldHeaderText(b, 450, 256));
    header.OrgFileName.setBytes(OldHeaderText(b, 706, 260));
    header.OrgDate = OldHeaderValue<double>(b, 966);
    header.OrgSize = OldHeaderValue<std::int32_t>(b, 974);
    header.OrgFileType = OldHeaderValue<std::uint8_t>(b, 978);
    header.OrgContentType = OldHeaderValue<std::uint8_t>(b, 979);
    header.Active = OldHeaderValue<std::uint8_t>(b, 980);
    header.DisplayMode = b[981] != 0 ? 1 : 0;  // the old average flag
    header.Color = OldHeaderValue<TColor>(b, 996);
    header.PenStyle = OldHeaderValue<std::uint8_t>(b, 1000);
    header.PenWidth = OldHeaderValue<std::int32_t>(b, 1001);
    header.Modified = OldHeaderValue<std::uint8_t>(b, 1005);

    return got == VtgOldHeaderSize && std::memcmp(b.data(), VtgMagic, sizeof VtgMagic) == 0;
}

}  // namespace pelm
