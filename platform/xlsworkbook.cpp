#include "platform/xlsworkbook.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/cp1252.h"
#include "platform/xlsworkbook_cfb.h"

namespace pelm {
namespace {

static_assert(std::endian::native == std::endian::little, "records are written in host order");

// Record identifiers, BIFF8.
enum : std::uint16_t {
    kBof = 0x0809, kEof = 0x000A, kInterfaceHdr = 0x00E1, kMms = 0x00C1, kInterfaceEnd = 0x00E2,
    kWriteAccess = 0x005C, kCodepage = 0x0042, kDsf = 0x0161, kTabId = 0x013D,
    kFnGroupCount = 0x009C, kWindowProtect = 0x0019, kProtect = 0x0012, kPassword = 0x0013,
    kProt4Rev = 0x01AF, kProt4RevPass = 0x01BC, kWindow1 = 0x003D, kBackup = 0x0040,
    kHideObj = 0x008D, kDateMode = 0x0022, kPrecision = 0x000E, kRefreshAll = 0x01B7,
    kBookBool = 0x00DA, kFont = 0x0031, kXf = 0x00E0, kStyle = 0x0293, kUsesElfs = 0x0160,
    kBoundSheet = 0x0085, kCountry = 0x008C, kIndex = 0x020B, kCalcMode = 0x000D,
    kCalcCount = 0x000C, kRefMode = 0x000F, kIteration = 0x0011, kDelta = 0x0010,
    kSaveRecalc = 0x005F, kPrintHeaders = 0x002A, kPrintGridlines = 0x002B, kGridSet = 0x0082,
    kGuts = 0x0080, kDefaultRowHeight = 0x0225, kWsBool = 0x0081, kHeader = 0x0014,
    kFooter = 0x0015, kHCenter = 0x0083, kVCenter = 0x0084, kDefColWidth = 0x0055,
    kDimensions = 0x0200, kRow = 0x0208, kNumber = 0x0203, kLabel = 0x0204, kDbCell = 0x00D7,
    kWindow2 = 0x023E,
};

constexpr std::uint16_t kStyleXfCount = 16;
constexpr std::uint16_t kFirstCellXf = kStyleXfCount;  // the cell formats follow the styles
constexpr int kRowsPerBlock = 32;                 // rows of one ROW block, indexed by a DBCELL
constexpr std::size_t kRowRecordSize = 20;        // header and body

using Bytes = ByteBuffer;

void Store16(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Store32(std::uint8_t* p, std::uint32_t v) {
    Store16(p, v & 0xFFFF);
    Store16(p + 2, v >> 16);
}
void Put8(Bytes& b, unsigned v) { *b.extend(1) = static_cast<std::uint8_t>(v); }
void Put16(Bytes& b, unsigned v) { Store16(b.extend(2), v); }
void Put32(Bytes& b, std::uint32_t v) { Store32(b.extend(4), v); }
void PutDouble(Bytes& b, double v) { std::memcpy(b.extend(8), &v, 8); }
void PutText(Bytes& b, std::string_view raw) {
    if (!raw.empty()) std::memcpy(b.extend(raw.size()), raw.data(), raw.size());
}
void Patch32(Bytes& b, std::size_t at, std::uint32_t v) { Store32(&b[at], v); }
void Header(Bytes& b, std::uint16_t id, std::size_t size) {
    Put16(b, id);
    Put16(b, static_cast<unsigned>(size));
}
void Record16(Bytes& b, std::uint16_t id, unsigned value) {
    Header(b, id, 2);
    Put16(b, value);
}
void Empty(Bytes& b, std::uint16_t id) { Header(b, id, 0); }

// The characters of an XLUnicodeString: one byte each when all are below 256
// ("compressed"), else UTF-16. Returns the flag byte; units receives the count.
std::string EncodeChars(std::string_view utf8, std::size_t maxUnits, std::size_t& units) {
    std::u16string wide = Utf8ToUtf16(utf8);
    if (wide.size() > maxUnits) {
        wide.resize(maxUnits);
        // Never leave half of a surrogate pair behind.
        if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
    }
    units = wide.size();
    const bool narrow = std::all_of(wide.begin(), wide.end(), [](char16_t c) { return c < 256; });
    std::string out(1, narrow ? '\0' : '\1');
    out.reserve(1 + wide.size() * (narrow ? 1 : 2));
    for (char16_t c : wide) {
        out += static_cast<char>(c & 0xFF);
        if (!narrow) out += static_cast<char>(c >> 8);
    }
    return out;
}

// XLUnicodeString with a 16-bit count (cell texts).
std::string UnicodeString16(std::string_view utf8, std::size_t maxUnits) {
    std::size_t units = 0;
    const std::string chars = EncodeChars(utf8, maxUnits, units);
    std::string out;
    out += static_cast<char>(units & 0xFF);
    out += static_cast<char>(units >> 8);
    return out + chars;
}

// ShortXLUnicodeString, an 8-bit count (font and sheet names).
std::string UnicodeString8(std::string_view utf8, std::size_t maxUnits) {
    std::size_t units = 0;
    const std::string chars = EncodeChars(utf8, maxUnits, units);
    return std::string(1, static_cast<char>(units)) + chars;
}

void Bof(Bytes& b, unsigned type) {
    Header(b, kBof, 16);
    Put16(b, 0x0600);  // BIFF8
    Put16(b, type);
    Put16(b, 0x0DBB);  // build and year of the Excel 97 file format
    Put16(b, 0x07CC);
    Put32(b, 0x00000041);  // history: written on Windows, by a BIFF8 writer
    Put32(b, 0x00000006);  // lowest version that reads it
}

void Font(Bytes& b, unsigned weight, unsigned flags) {
    const std::string name = UnicodeString8("Arial", 31);
    Header(b, kFont, 14 + name.size());
    Put16(b, 200);     // 10 pt, in twips
    Put16(b, flags);   // bit 1 italic
    Put16(b, 0x7FFF);  // the window text colour
    Put16(b, weight);  // 400 normal, 700 bold
    Put16(b, 0);       // no super- or subscript
    Put8(b, 0);        // no underline
    Put8(b, 0);        // family
    Put8(b, 0);        // character set
    Put8(b, 0);
    PutText(b, name);
}

// A style format (its parent field all ones) or a cell format deriving from style 0.
void Xf(Bytes& b, unsigned font, bool style) {
    Header(b, kXf, 20);
    Put16(b, font);
    Put16(b, 0);                        // number format "General"
    Put16(b, style ? 0xFFF5 : 0x0001);  // locked; style flag and no parent, or parent 0
    Put8(b, 0x20);                      // aligned general, bottom
    Put8(b, 0);                         // no rotation
    Put8(b, 0);                         // no indent
    Put8(b, style ? 0xF4 : 0x00);       // which attribute groups the format sets
    Put32(b, 0);                        // no borders
    Put32(b, 0);
    Put16(b, 0x20C0);                   // pattern colours: system foreground, background
}

}  // namespace

XlsWorkbook::XlsWorkbook(std::string sheetName) : sheetName_(std::move(sheetName)) {}

namespace {
bool Inside(int column, int row, int format) {
    return column >= 0 && column < XlsWorkbook::MaxColumns && row >= 0 && row < XlsWorkbook::MaxRows &&
           format >= 0 && format < XlsWorkbook::CellFormatCount;
}
}  // namespace

bool XlsWorkbook::setText(int column, int row, std::string_view utf8, int format) {
    // The last index is the number mark; a sheet never holds that many texts anyway.
    if (!Inside(column, row, format) || texts_.size() >= kNumber) return false;
    const auto key = static_cast<std::uint32_t>(row) << 8 | static_cast<std::uint32_t>(column);
    texts_.push_back(UnicodeString16(utf8, MaxTextLength));
    cells_.push_back(Cell{key, static_cast<std::uint32_t>(texts_.size() - 1), static_cast<std::uint32_t>(format), 0.0});
    return true;
}

bool XlsWorkbook::setNumber(int column, int row, double value, int format) {
    if (!Inside(column, row, format)) return false;
    const auto key = static_cast<std::uint32_t>(row) << 8 | static_cast<std::uint32_t>(column);
    cells_.push_back(Cell{key, kNumber, static_cast<std::uint32_t>(format), value});
    return true;
}

// Row by row, each column once: the later of two values for a cell wins.
const std::vector<XlsWorkbook::Cell>& XlsWorkbook::sortedCells(std::vector<Cell>& scratch) const {
    const auto before = [](const Cell& a, const Cell& b) { return a.key < b.key; };
    const auto notAfter = [](const Cell& a, const Cell& b) { return a.key <= b.key; };
    if (std::is_sorted(cells_.begin(), cells_.end(), notAfter)) return cells_;  // filled in order
    std::vector<Cell> cells = cells_;
    std::stable_sort(cells.begin(), cells.end(), before);
    scratch.clear();
    scratch.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (i + 1 == cells.size() || cells[i + 1].key != cells[i].key) scratch.push_back(cells[i]);
    return scratch;
}

void XlsWorkbook::appendGlobals(Bytes& b) const {
    Bof(b, 0x0005);
    Record16(b, kInterfaceHdr, 1200);
    Record16(b, kMms, 0);
    Empty(b, kInterfaceEnd);
    Header(b, kWriteAccess, 112);  // the user name, padded with blanks
    const std::string user = UnicodeString16("pelm", 100);
    PutText(b, user);
    b.append(112 - user.size(), ' ');
    Record16(b, kCodepage, 1200);  // texts are Unicode
    Record16(b, kDsf, 0);
    Record16(b, kTabId, 1);
    Record16(b, kFnGroupCount, 14);
    Record16(b, kWindowProtect, 0);
    Record16(b, kProtect, 0);
    Record16(b, kPassword, 0);
    Record16(b, kProt4Rev, 0);
    Record16(b, kProt4RevPass, 0);
    Header(b, kWindow1, 18);
    for (unsigned v : {0x01E0u, 0x005Au, 0x3FCFu, 0x2A4Eu, 0x0038u, 0u, 0u, 1u, 0x0258u}) Put16(b, v);
    Record16(b, kBackup, 0);
    Record16(b, kHideObj, 0);
    Record16(b, kDateMode, 0);
    Record16(b, kPrecision, 1);
    Record16(b, kRefreshAll, 0);
    Record16(b, kBookBool, 0);
    Font(b, 400, 0);  // four fonts before the gap at index 4 that the format keeps
    Font(b, 700, 0);
    Font(b, 400, 2);
    Font(b, 700, 2);
    Font(b, 400, 0);
    static constexpr unsigned kStyleFonts[kStyleXfCount] = {0, 1, 1, 2, 2, 0, 0, 0,
                                                            0, 0, 0, 0, 0, 0, 0, 0};
    for (unsigned font : kStyleFonts) Xf(b, font, true);
    for (int format = 0; format < CellFormatCount; ++format) Xf(b, 0, false);
    Header(b, kStyle, 4);  // built-in style "Normal" on format 0
    Put16(b, 0x8000);
    Put8(b, 0);
    Put8(b, 0xFF);
    Record16(b, kUsesElfs, 0);
    const std::string name = UnicodeString8(sheetName_, 31);
    Header(b, kBoundSheet, 6 + name.size());
    Put32(b, 0);  // the sheet's stream offset, patched once it is known
    Put8(b, 0);   // visible
    Put8(b, 0);   // worksheet
    PutText(b, name);
    Header(b, kCountry, 4);
    Put16(b, 1);
    Put16(b, 1);
    Empty(b, kEof);
}

namespace {

struct SheetBounds {
    std::uint32_t firstRow = 0, lastRow = 0;      // lastRow one past the last
    std::uint16_t firstColumn = 0, lastColumn = 0;
};

void SheetSettings(Bytes& b) {
    Record16(b, kCalcMode, 1);
    Record16(b, kCalcCount, 100);
    Record16(b, kRefMode, 1);
    Record16(b, kIteration, 0);
    Header(b, kDelta, 8);
    PutDouble(b, 0.001);
    Record16(b, kSaveRecalc, 1);
    Record16(b, kPrintHeaders, 0);
    Record16(b, kPrintGridlines, 0);
    Record16(b, kGridSet, 1);
    Header(b, kGuts, 8);
    Put32(b, 0);
    Put32(b, 0);
    Header(b, kDefaultRowHeight, 4);
    Put16(b, 0);
    Put16(b, 0x00FF);
    Record16(b, kWsBool, 0x04C1);
    Empty(b, kHeader);
    Empty(b, kFooter);
    Record16(b, kHCenter, 0);
    Record16(b, kVCenter, 0);
}

// One LABEL or NUMBER record, stored at once: a long export has a million of them.
void CellRecord(Bytes& b, std::uint32_t key, unsigned format, bool isText, double number,
                std::string_view text) {
    const std::size_t body = 6 + (isText ? text.size() : 8);
    std::uint8_t* p = b.extend(4 + body);
    Store16(p, isText ? kLabel : kNumber);
    Store16(p + 2, static_cast<unsigned>(body));
    Store16(p + 4, key >> 8);
    Store16(p + 6, key & 0xFF);
    Store16(p + 8, kFirstCellXf + format);
    if (isText) {
        if (!text.empty()) std::memcpy(p + 10, text.data(), text.size());
    } else {
        std::memcpy(p + 10, &number, 8);
    }
}

}  // namespace

// The sheet substream: settings, then the cells in blocks of 32 rows, each block its
// ROW records, its cells and a DBCELL pointing back at them; the INDEX near the start
// lists every DBCELL, so a reader can seek to any row.
void XlsWorkbook::appendSheet(Bytes& b, std::size_t sheetOffset, const std::vector<Cell>& cells) const {
    SheetBounds bounds;
    std::size_t blockCount = 0;
    if (!cells.empty()) {
        bounds.firstRow = cells.front().key >> 8;
        bounds.lastRow = (cells.back().key >> 8) + 1;
        bounds.firstColumn = 0xFF;
        for (const Cell& c : cells) {
            bounds.firstColumn = std::min<std::uint16_t>(bounds.firstColumn, c.key & 0xFF);
            bounds.lastColumn = std::max<std::uint16_t>(bounds.lastColumn, (c.key & 0xFF) + 1);
        }
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (i == 0 || (cells[i].key >> 8) / kRowsPerBlock != (cells[i - 1].key >> 8) / kRowsPerBlock)
                ++blockCount;
    }
    const auto position = [&] { return static_cast<std::uint32_t>(sheetOffset + b.size()); };

    Bof(b, 0x0010);
    const std::size_t indexAt = b.size();
    Header(b, kIndex, 16 + 4 * blockCount);
    Put32(b, 0);
    Put32(b, bounds.firstRow);
    Put32(b, bounds.lastRow);
    Put32(b, 0);  // the DEFCOLWIDTH position, patched below
    const std::size_t dbCellsAt = b.size();
    b.append(4 * blockCount, 0);
    SheetSettings(b);
    Patch32(b, indexAt + 16, position());
    Record16(b, kDefColWidth, 8);
    Header(b, kDimensions, 14);
    Put32(b, bounds.firstRow);
    Put32(b, bounds.lastRow);
    Put16(b, bounds.firstColumn);
    Put16(b, bounds.lastColumn);
    Put16(b, 0);

    std::size_t block = 0;
    std::vector<std::size_t> rowStarts;
    for (std::size_t begin = 0; begin < cells.size(); ++block) {
        const std::uint32_t blockNo = (cells[begin].key >> 8) / kRowsPerBlock;
        std::size_t end = begin;
        while (end < cells.size() && (cells[end].key >> 8) / kRowsPerBlock == blockNo) ++end;
        const std::size_t firstRowAt = b.size();
        for (std::size_t i = begin; i < end;) {  // one ROW record per row
            std::size_t j = i;
            while (j < end && cells[j].key >> 8 == cells[i].key >> 8) ++j;
            Header(b, kRow, 16);
            Put16(b, cells[i].key >> 8);
            Put16(b, cells[i].key & 0xFF);
            Put16(b, (cells[j - 1].key & 0xFF) + 1);
            Put16(b, 0x00FF);       // default height
            Put32(b, 0);
            Put32(b, 0x00100100);   // format of the cell XF, not applied
            i = j;
        }
        rowStarts.clear();
        for (std::size_t i = begin; i < end; ++i) {
            if (i == begin || cells[i].key >> 8 != cells[i - 1].key >> 8) rowStarts.push_back(b.size());
            const bool isText = cells[i].text != kNumber;
            CellRecord(b, cells[i].key, cells[i].format, isText, cells[i].number,
                       isText ? std::string_view(texts_[cells[i].text]) : std::string_view());
        }
        Patch32(b, dbCellsAt + 4 * block, position());
        Header(b, kDbCell, 4 + 2 * rowStarts.size());
        Put32(b, static_cast<std::uint32_t>(b.size() - 4 - firstRowAt));
        // Offsets to each row's first cell: from the second ROW record, then row to row.
        std::size_t from = firstRowAt + kRowRecordSize;
        for (std::size_t at : rowStarts) {
            Put16(b, static_cast<unsigned>(at - from));
            from = at;
        }
        begin = end;
    }

    Header(b, kWindow2, 18);
    Put16(b, 0x06B6);  // grid, headers, zeros, automatic colours, outline; selected, shown
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, 0x40);
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, 0);
    Empty(b, kEof);
}

ByteBuffer XlsWorkbook::workbookStream() const {
    std::vector<Cell> scratch;
    const std::vector<Cell>& cells = sortedCells(scratch);
    Bytes b;
    b.reserve(4096 + cells.size() * 20);
    appendGlobals(b);
    const std::size_t sheetOffset = b.size();
    // BOUNDSHEET sits just before COUNTRY (8 bytes) and EOF (4 bytes).
    const std::size_t nameSize = UnicodeString8(sheetName_, 31).size();
    Patch32(b, sheetOffset - 4 - 8 - (6 + nameSize), static_cast<std::uint32_t>(sheetOffset));
    appendSheet(b, sheetOffset, cells);
    // Streams below 4096 bytes would go to the mini stream; padding keeps one layout.
    if (b.size() < kCfbMiniStreamCutoff) b.append(kCfbMiniStreamCutoff - b.size(), 0);
    return b;
}

std::vector<std::uint8_t> XlsWorkbook::bytes() const {
    const ByteBuffer stream = workbookStream();
    std::vector<std::uint8_t> out;
    out.reserve(stream.size() + stream.size() / 64 + 2048);
    WriteCompoundFile(stream.bytes(), [&out](const void* p, std::size_t n) {
        const auto* c = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), c, c + n);
        return true;
    });
    return out;
}

bool XlsWorkbook::write(AtomicFileWriter& out) const {
    const ByteBuffer stream = workbookStream();
    return WriteCompoundFile(stream.bytes(), [&out](const void* p, std::size_t n) { return out.write(p, n); });
}

bool XlsWorkbook::save(const std::string& fileName) {
    AtomicFileWriter out;
    error_ = {};
    if (out.open(fileName) && write(out) && out.commit()) return true;
    error_ = out.error();
    if (!error_) error_ = FileError{WinErrorGeneric, "The workbook could not be written."};
    out.abort();
    return false;
}

}  // namespace pelm
