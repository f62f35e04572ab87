/*
 * Tests XlsWorkbook, which collects text and number cells by column, row and cell format and
 * writes them as a compound file, either in memory through bytes() or to a path through save(). It
 * also tests the lower layer, PlanCompoundFile and WriteCompoundFile. The first tests check the
 * file header, the format's column, row and format limits, when FAT sectors spill into DIFAT
 * sectors, and how failed writes and saves behave. The last tests read the files back with
 * Python's xlrd and convert them with LibreOffice, and they are skipped when those tools are
 * missing. SmallSheet and BigSheet fill a book and return the cells a reader should find.
 */
#include "platform/xlsworkbook.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/xlsworkbook_cfb.h"
#include "support/test_support.h"
#include "support/xls_peers.h"

namespace pelm {
namespace {

using test::NumberCell;
using test::TextCell;
using test::XlsCell;

// A workbook with every kind of cell, filled out of order, one cell twice.
std::vector<XlsCell> SmallSheet(XlsWorkbook& book) {
    // TextCell and NumberCell take row, then column, while setText and setNumber take column, then
    // row, as the loop below shows. So NumberCell(40, 3, 7) is column 3 of row 40.
    const std::vector<XlsCell> cells = {
        TextCell(0, 0, "Number"),          TextCell(0, 1, "Caf\xC3\xA9"),
        TextCell(0, 2, "5 \xE2\x82\xAC"),  NumberCell(1, 0, 1),
        NumberCell(1, 1, -1.5),            NumberCell(1, 2, 250.5),
        NumberCell(2, 0, 2),               NumberCell(2, 1, 0.25),
        NumberCell(2, 2, 1234567),         NumberCell(40, 3, 7),  // a second row block
    };
    // The cells are set in reverse, so they never reach the book in row order, and the writer must
    // order them itself.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
        if (it->isText)
            book.setText(it->column, it->row, it->text);
        else
            book.setNumber(it->column, it->row, it->number);
    }
    // Column 1 of row 2 first gets a text, then the number 0.25 that the list expects, so the
    // later value must replace the earlier one even when its kind differs.
    book.setText(1, 2, "replaced below");
    book.setNumber(1, 2, 0.25);
    return cells;
}

// Each row has four fields, and so ends in a comma, because row 40 has a value in column 3.
constexpr std::string_view kSmallSheetCsv =
    "\"Number\",\"Café\",\"5 €\",\n1,-1.5,250.5,\n2,0.25,1234567,\n";

// Texts come quoted; rows 3..39 are empty and row 40 holds only its last cell.
std::string SmallSheetCsv() {
    std::string csv(kSmallSheetCsv);
    // Rows 3 to 39 give 37 lines, each with four empty fields.
    for (int r = 3; r < 40; ++r) csv += ",,,\n";
    return csv + ",,,7\n";
}

// Enough rows of 85 numbers to need more than the 109 FAT sectors the header lists.
std::vector<XlsCell> BigSheet(XlsWorkbook& book) {
    // 6000 rows of 85 cells, 510000 numbers in all.
    std::vector<XlsCell> cells;
    for (int r = 0; r < 6000; ++r)
        for (int c = 0; c < 85; ++c) {
            // Odd columns get a half, so both whole and fractional numbers are stored: row 2,
            // column 3 holds 203.5.
            const double v = r * 100 + c + (c % 2 ? 0.5 : 0.0);
            book.setNumber(c, r, v);
            cells.push_back(NumberCell(r, c, v));
        }
    return cells;
}

std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    // memcpy avoids an unaligned read; the four bytes are taken in the host's byte order.
    std::memcpy(&v, &b[at], 4);
    return v;
}

TEST(XlsWorkbookTest, CompoundFileHasTheVersion3LayoutAndAPaddedStream) {
    XlsWorkbook book;
    book.setText(0, 0, "x");
    const std::vector<std::uint8_t> bytes = book.bytes();
    // The whole file is made of 512-byte pieces: the header plus whole sectors.
    ASSERT_EQ(bytes.size() % 512, 0u);
    const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    EXPECT_EQ(std::memcmp(bytes.data(), signature, 8), 0);
    EXPECT_EQ(bytes[0x1A], 3);  // major version
    const std::uint32_t dirSector = Read32(bytes, 0x30);
    // Sector n starts at 512 + n × 512 because the header takes the first 512 bytes, and directory
    // entries are 128 bytes long, so this is the second entry of the directory sector.
    const std::size_t workbookEntry = 512 + (dirSector * 512) + 128;
    EXPECT_EQ(Read32(bytes, workbookEntry + 0x78), 4096u);  // padded to the mini stream cutoff
    // The byte right after the header is the first byte of the stream, so the stream starts in
    // sector 0.
    EXPECT_EQ(bytes[512], 0x09);                           // the stream opens with BOF 0x0809
    EXPECT_EQ(bytes[513], 0x08);
}

TEST(XlsWorkbookTest, CellsOutsideTheFormatsLimitsAreRefused) {
    struct Case {
        int column, row, format;
        bool stored;
    };
    // The cases mark the edges: columns 0 to 255, rows 0 to 65535, formats 0 and 1, and the first
    // value past each edge on either side.
    const Case cases[] = {{0, 0, 0, true},      {255, 65535, 0, true}, {256, 0, 0, false},
                          {0, 65536, 0, false}, {-1, 0, 0, false},     {0, -1, 0, false},
                          {0, 0, 1, true},      {0, 0, 2, false},      {0, 0, -1, false}};
    for (const Case& c : cases) {
        XlsWorkbook book;
        EXPECT_EQ(book.setNumber(c.column, c.row, 1, c.format), c.stored) << c.column << "," << c.row << "," << c.format;
        EXPECT_EQ(book.setText(c.column, c.row, "t", c.format), c.stored) << c.column << "," << c.row << "," << c.format;
        if (!c.stored) {
            // A refused cell leaves no trace: the book's bytes equal those of an empty book.
            EXPECT_EQ(book.bytes(), XlsWorkbook().bytes()) << "nothing stored";
        }
    }
}

TEST(XlsWorkbookTest, FatSectorsBeyondTheHeadersListGoToDifatSectors) {
    struct Case {
        std::size_t streamSectors;
        std::uint32_t fatSectors, difatSectors;
    };
    // 109 FAT sectors cover 13952 sectors: 13842 for the stream, the directory, the FAT.
    const Case cases[] = {{8, 1, 0}, {126, 1, 0}, {127, 2, 0}, {13842, 109, 0}, {13843, 110, 1}};
    for (const Case& c : cases) {
        const CfbLayout l = PlanCompoundFile(c.streamSectors * 512);
        EXPECT_EQ(l.fatSectors, c.fatSectors) << c.streamSectors;
        EXPECT_EQ(l.difatSectors, c.difatSectors) << c.streamSectors;
        // Every sector of the file needs an entry, and a 512-byte FAT sector holds 128 of them.
        EXPECT_GE(std::size_t{l.fatSectors} * 128, l.totalSectors());
    }
}

TEST(XlsWorkbookTest, AWriterThatRefusesBytesFailsTheWrite) {
    std::vector<std::uint8_t> stream(8192, 0);
    // The writer refuses the first bytes, bytes past one sector's worth, or bytes past 8704, which
    // is still short of a file with an 8192-byte stream; each time the whole write must report
    // false.
    for (std::size_t allowed : {std::size_t{0}, std::size_t{512}, std::size_t{8704}}) {
        std::size_t written = 0;
        EXPECT_FALSE(WriteCompoundFile(stream, [&](const void*, std::size_t n) {
            written += n;
            return written <= allowed;
        })) << allowed;
    }
}

TEST(XlsWorkbookTest, SaveIntoAFolderThatIsAFileFailsAndLeavesTheFileAlone) {
    test::TempFolder folder;
    const std::string notAFolder = folder.file("plain");
    test::PutText(notAFolder, "old content");
    XlsWorkbook book;
    book.setNumber(0, 0, 1);
    // The path cannot be made because its folder part is a regular file.
    EXPECT_FALSE(book.save(notAFolder + "/book.xls"));
    EXPECT_TRUE(book.error());
    EXPECT_EQ(test::FileText(notAFolder), "old content");
    // No temporary or partial file is left next to the plain file.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"plain"});
}

TEST(XlsWorkbookTest, SaveReplacesAnOldFileWhole) {
    test::TempFolder folder;
    const std::string path = folder.file("book.xls");
    // The old file is much longer than the new book, so a save that only wrote over its start
    // would leave old bytes at the end.
    test::PutText(path, std::string(100000, 'x'));
    XlsWorkbook book;
    book.setNumber(0, 0, 1);
    ASSERT_TRUE(book.save(path)) << book.error().message;
    EXPECT_EQ(test::FileBytes(path), book.bytes());
    // Only the final name is left: no temporary file stays behind.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"book.xls"});
}

TEST(XlsWorkbookTest, XlrdReadsEveryCellBack) {
    const auto python = test::PythonWithXlrd();
    if (!python) GTEST_SKIP() << "python3-xlrd is not installed";
    test::TempFolder folder;
    XlsWorkbook small("Intervals");
    const auto smallCells = SmallSheet(small);
    ASSERT_TRUE(small.save(folder.file("small.xls")));
    EXPECT_EQ(test::XlrdCheck(*python, folder.file("small.xls"), smallCells, folder), "OK");

    XlsWorkbook empty;
    ASSERT_TRUE(empty.save(folder.file("empty.xls")));
    EXPECT_EQ(test::XlrdCheck(*python, folder.file("empty.xls"), {}, folder), "OK");

    XlsWorkbook big;
    const auto bigCells = BigSheet(big);
    ASSERT_TRUE(big.save(folder.file("big.xls")));
    // Planning again from the saved file's size shows the big book really needs DIFAT sectors, so
    // xlrd reads that path too.
    ASSERT_GT(PlanCompoundFile(std::filesystem::file_size(folder.file("big.xls"))).difatSectors, 0u);
    EXPECT_EQ(test::XlrdCheck(*python, folder.file("big.xls"), bigCells, folder), "OK");
}

// A cell keeps the cell format it was given; a second value for the cell brings its own.
TEST(XlsWorkbookTest, XlrdFindsEachCellInItsCellFormat) {
    const auto python = test::PythonWithXlrd();
    if (!python) GTEST_SKIP() << "python3-xlrd is not installed";
    test::TempFolder folder;
    for (int format = 0; format < XlsWorkbook::CellFormatCount; ++format) {
        XlsWorkbook book;
        book.setText(0, 0, "Puls", format);
        // The cell first gets a value in the other format; the second value and its format must
        // replace both.
        book.setNumber(1, 0, 2.5, 1 - format);
        book.setNumber(1, 0, 3.5, format);
        book.setText(0, 40, "later block", format);
        const std::string path = folder.file("f" + std::to_string(format) + ".xls");
        ASSERT_TRUE(book.save(path));
        const std::vector<XlsCell> cells = {TextCell(0, 0, "Puls"), NumberCell(0, 1, 3.5), TextCell(40, 0, "later block")};
        EXPECT_EQ(test::XlrdCheck(*python, path, cells, folder, format), "OK") << format;
        // Checking against the other format must fail, which shows the check can tell the formats
        // apart; 1 - format relies on formats 0 and 1 being the only ones, as the limits test
        // shows.
        EXPECT_NE(test::XlrdCheck(*python, path, cells, folder, 1 - format), "OK") << format;
    }
}

TEST(XlsWorkbookTest, LibreOfficeConvertsWhatWeWrite) {
    if (!test::HaveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    test::TempFolder folder;
    XlsWorkbook small;
    SmallSheet(small);
    ASSERT_TRUE(small.save(folder.file("small.xls")));
    XlsWorkbook big;
    BigSheet(big);
    ASSERT_TRUE(big.save(folder.file("big.xls")));
    const auto csv = test::LibreOfficeCsv({folder.file("small.xls"), folder.file("big.xls")}, folder);
    // The converted texts are looked up by the path of each source file.
    EXPECT_EQ(csv.at(folder.file("small.xls")), SmallSheetCsv());
    const std::string& bigCsv = csv.at(folder.file("big.xls"));
    EXPECT_EQ(std::count(bigCsv.begin(), bigCsv.end(), '\n'), 6000);
    EXPECT_EQ(bigCsv.substr(0, 20), "0,1.5,2,3.5,4,5.5,6,");
    // Row 5999 starts at 5999 × 100 = 599900, so the last rows arrived too.
    EXPECT_NE(bigCsv.find("\n599900,599901.5,599902,"), std::string::npos);
}

}  // namespace
}  // namespace pelm
