#include "windows/files/file_list_logic.h"

#include <gtest/gtest.h>

namespace pelm {
namespace {

TEST(FileListSizeText, KilobytesTruncateAndSmallFilesShowOne) {
    struct Case {
        std::int64_t bytes;
        bool folder;
        TFileSizeUnit unit;
        const char* text;
    };
    const Case cases[] = {
        {0, false, TFileSizeUnit::KB, "0 KB"},       {1, false, TFileSizeUnit::KB, "1 KB"},
        {1023, false, TFileSizeUnit::KB, "1 KB"},    {1024, false, TFileSizeUnit::KB, "1 KB"},
        {1536, false, TFileSizeUnit::KB, "1 KB"},    {2047, false, TFileSizeUnit::KB, "1 KB"},
        {2048, false, TFileSizeUnit::KB, "2 KB"},    {4096, true, TFileSizeUnit::KB, " "},
        {0, false, TFileSizeUnit::Bytes, "0"},       {12345, false, TFileSizeUnit::Bytes, "12345"},
        {4096, true, TFileSizeUnit::Bytes, " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileListSizeText(c.bytes, c.folder, c.unit), c.text) << c.bytes;
    }
}

}  // namespace
}  // namespace pelm
