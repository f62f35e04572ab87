#include "core/untVtg.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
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

// Every stored record size (a word) fits, so no record is ever read in pieces.
constexpr std::size_t RecordBufferSize = 65536;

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
template <typename T>
std::size_t LastIndex(const std::vector<T>& items) {
    return items.empty() ? 0 : items.size() - 1;
}
template <typename T>
const T* FromIndexOne(const std::vector<T>& items) {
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

bool ReadBytes(BinaryReader& in, void* dst, std::size_t n) { return n == 0 || in.read(dst, n); }

// A negative count is damage in every chunk.
bool ReadVtgChunkHeader(BinaryReader& in, ChunkHead& head) {
    std::uint8_t raw[VtgChunkHeadSize];
    if (!in.read(raw, sizeof raw)) return false;
    head.type = raw[0];
    std::memcpy(&head.recordSize, raw + 1, sizeof head.recordSize);
    std::memcpy(&head.count, raw + 3, sizeof head.count);
    return head.count >= 0;
}

bool SkipVtgChunk(BinaryReader& in, const ChunkHead& head) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(head.count) * head.recordSize;
    return bytes == 0 || (bytes <= in.remaining() && in.skip(bytes));
}

// Header, settings and summary: one record, cut or zero-padded to the current size.
template <typename T>
bool ReadSingleRecord(BinaryReader& in, std::uint16_t recordSize, T& dest,
                      std::vector<std::uint8_t>& buffer) {
    std::memset(buffer.data(), 0, sizeof(T));
    if (!ReadBytes(in, buffer.data(), recordSize)) return false;
    std::memcpy(&dest, buffer.data(), sizeof(T));
    return true;
}

enum class CountCheck { Ok, Refused, TruncatedRecord };

// Chunks whose count sizes an array are checked before the array is sized: the records
// must all be in the file. A file that stops inside a record is told apart, since a
// truncated stroke is the one failure that sounds.
CountCheck CheckArrayCount(const BinaryReader& in, const ChunkHead& head, std::int32_t maxCount) {
    if (head.count == 0) return CountCheck::Ok;
    if (head.recordSize == 0 || head.count > maxCount) return CountCheck::Refused;
    const std::uint64_t needed = static_cast<std::uint64_t>(head.count) * head.recordSize;
    const std::uint64_t left = in.remaining();
    if (needed <= left) return CountCheck::Ok;
    return left % head.recordSize != 0 ? CountCheck::TruncatedRecord : CountCheck::Refused;
}

// Reads count records of recordSize bytes in batches that fill the record buffer; each,
// cut or zero-padded to the current size, goes to store(i, record), i from 0 in file order.
template <typename T, typename Store>
bool ReadRecords(BinaryReader& in, std::uint16_t recordSize, std::int32_t count,
                 std::vector<std::uint8_t>& buffer, Store store) {
    if (count <= 0) return true;  // may come with any record size, 0 included
    if (recordSize == 0) return false;
    const std::size_t perBatch = RecordBufferSize / recordSize;
    const std::size_t used = std::min<std::size_t>(recordSize, sizeof(T));
    const auto total = static_cast<std::size_t>(count);
    for (std::size_t done = 0; done < total;) {
        const std::size_t n = std::min(perBatch, total - done);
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
bool ReadRecordsInto(BinaryReader& in, const ChunkHead& head, T* dest,
                     std::vector<std::uint8_t>& buffer) {
    if (head.count == 0) return true;
    if (head.recordSize == sizeof(T)) {
        return in.read(dest, static_cast<std::size_t>(head.count) * sizeof(T));
    }
    return ReadRecords<T>(in, head.recordSize, head.count, buffer,
                          [dest](std::size_t i, const T& record) { dest[i] = record; });
}

// The tone, like every box, is for a caller that asked for messages: file lists and
// template reads stay silent.
bool ReadStrokeChunk(BinaryReader& in, const ChunkHead& head, TTraining& training,
                     std::vector<std::uint8_t>& buffer, bool showErrors) {
    switch (CheckArrayCount(in, head, VtgMaxStrokes)) {
    case CountCheck::TruncatedRecord:
        if (showErrors) Host().tone(TruncatedStrokeToneHz, TruncatedStrokeToneMs);
        return false;
    case CountCheck::Refused:
        return false;
    case CountCheck::Ok:
        break;
    }
    SetStrokeCount(training, head.count);
    // Each stroke goes to the index of its own number; other numbers are dropped.
    const auto count = static_cast<std::size_t>(head.count);
    auto& strokes = training.Strokes;
    return ReadRecords<TVtgStrokeData>(
        in, head.recordSize, head.count, buffer,
        [&strokes, count](std::size_t, const TVtgStrokeData& record) {
            const std::size_t n = record.StrokeNumber;
            if (n >= 1 && n <= count) strokes[n] = record;
        });
}

bool ReadCurveChunk(BinaryReader& in, const ChunkHead& head, TTraining& training,
                    std::vector<std::uint8_t>& buffer) {
    if (CheckArrayCount(in, head, VtgMaxStrokes) != CountCheck::Ok) return false;
    SetStrokeCount(training, head.count);  // sizes the strokes too
    return ReadRecordsInto(in, head, training.Curves.data() + 1, buffer);
}

bool ReadIntervalChunk(BinaryReader& in, const ChunkHead& head, TTraining& training,
                       std::vector<std::uint8_t>& buffer) {
    if (CheckArrayCount(in, head, VtgMaxIntervals) != CountCheck::Ok) return false;
    SetIntervalCount(training, head.count);
    return ReadRecordsInto(in, head, training.Intervals.data(), buffer);
}

bool ReadRawChunk(BinaryReader& in, const ChunkHead& head, TTraining& training,
                  std::vector<std::uint8_t>& buffer) {
    if (CheckArrayCount(in, head, std::numeric_limits<std::int32_t>::max()) != CountCheck::Ok) {
        return false;
    }
    training.Raw.clear();
    training.Raw.resize(static_cast<std::size_t>(head.count) + 1);
    return ReadRecordsInto(in, head, training.Raw.data() + 1, buffer);
}

bool ReadChunk(BinaryReader& in, const ChunkHead& head, TTraining& training,
               std::vector<std::uint8_t>& buffer, bool showErrors) {
    switch (head.type) {
    case VtgChunkDamaged:
        return false;
    case VtgChunkHeader:
        return ReadSingleRecord(in, head.recordSize, training.Header, buffer);
    case VtgChunkSettings:
        return ReadSingleRecord(in, head.recordSize, training.Ini, buffer);
    case VtgChunkStrokes:
        return ReadStrokeChunk(in, head, training, buffer, showErrors);
    case VtgChunkCurves:
        return ReadCurveChunk(in, head, training, buffer);
    case VtgChunkIntervals:
        return ReadIntervalChunk(in, head, training, buffer);
    case VtgChunkWorkout:
        return ReadSingleRecord(in, head.recordSize, training.Workout, buffer);
    case VtgChunkRaw:
        return ReadRawChunk(in, head, training, buffer);
    default:
        return SkipVtgChunk(in, head);
    }
}

bool ReadMagic(BinaryReader& in) {
    char magic[sizeof VtgMagic];
    return in.read(magic, sizeof magic) && std::memcmp(magic, VtgMagic, sizeof magic) == 0;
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

void ReportIoError(const BinaryReader& in, const std::string& fileName, bool showErrors) {
    if (showErrors && in.error()) ShowFileError(fileName, in.error());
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

bool ReadHeaderChunks(BinaryReader& in, TVtgHeader& header) {
    std::vector<std::uint8_t> buffer(RecordBufferSize);
    while (in.remaining() > 0) {
        ChunkHead head;
        if (!ReadVtgChunkHeader(in, head)) return false;
        const bool ok = head.type == VtgChunkHeader
                            ? ReadSingleRecord(in, head.recordSize, header, buffer)
                            : SkipVtgChunk(in, head);
        if (!ok) return false;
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
              version != 0;
    if (ok) {
        std::vector<std::uint8_t> buffer(RecordBufferSize);
        while (ok && in.remaining() > 0) {
            ChunkHead head;
            ok = ReadVtgChunkHeader(in, head) && ReadChunk(in, head, training, buffer, showErrors);
        }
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
