#pragma once
// A small writer of Excel 97-2003 workbooks (.xls): one sheet of text and number cells,
// stored as BIFF8 records in the "Workbook" stream of an OLE2 compound file. Every
// spreadsheet program of the last twenty-five years opens these; the exports need no
// more than that.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/binfile.h"
#include "platform/xlsworkbook_cfb.h"

namespace pelm {

class XlsWorkbook {
public:
    // The limits of the file format: 65536 rows, 256 columns, 255 characters a text cell
    // (Excel cuts longer texts of this record; we cut them here).
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr std::size_t MaxTextLength = 255;
    // Cell formats a cell may name by index, from 0. Both are General in the default
    // font; files written for older spreadsheet tools mark their cells with format 1.
    static constexpr int CellFormatCount = 2;

    explicit XlsWorkbook(std::string sheetName = "Sheet1");

    // Cells at (column, row), both from 0, in cell format `format`; text comes as UTF-8.
    // A second value for the same cell replaces the first. False, and nothing stored,
    // outside the limits or for a format that does not exist.
    bool setText(int column, int row, std::string_view utf8, int format = 0);
    bool setNumber(int column, int row, double value, int format = 0);
    // Room for this many cells in all, so a long export fills them without moving them.
    void reserve(std::size_t cells) { cells_.reserve(cells); }

    // The whole compound file.
    std::vector<std::uint8_t> bytes() const;
    // Writes the compound file to an open writer; false when the writer refused a byte.
    bool write(AtomicFileWriter& out) const;
    // Creates or replaces the file in one step: on failure the old file stays, no
    // partial file is left and error() says why.
    bool save(const std::string& fileName);
    const FileError& error() const { return error_; }

private:
    // Small, since a long export holds a million of them: texts live in texts_.
    struct Cell {
        std::uint32_t key;          // row << 8 | column: sorts row by row
        std::uint32_t text : 24;    // index into texts_, or kNumber
        std::uint32_t format : 8;   // the cell format, below CellFormatCount
        double number;
    };
    static constexpr std::uint32_t kNumber = 0xFFFFFF;

    ByteBuffer workbookStream() const;
    void appendGlobals(ByteBuffer& out) const;
    void appendSheet(ByteBuffer& out, std::size_t sheetOffset,
                     const std::vector<Cell>& cells) const;
    // The cells row by row, each once; a copy only when they were not filled in order.
    const std::vector<Cell>& sortedCells(std::vector<Cell>& scratch) const;

    std::string sheetName_;
    std::vector<Cell> cells_;
    std::vector<std::string> texts_;  // XLUnicodeString bytes of the text cells
    FileError error_;
};

}  // namespace pelm
