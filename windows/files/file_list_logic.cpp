#include "windows/files/file_list_logic.h"

namespace pelm {

std::string FileListSizeText(std::int64_t bytes, bool isFolder, TFileSizeUnit unit) {
    if (isFolder) return " ";
    if (unit == TFileSizeUnit::Bytes) return std::to_string(bytes);
    // A file of a few bytes is not shown as empty.
    const std::int64_t kb = bytes <= 0 ? 0 : (bytes < 1024 ? 1 : bytes / 1024);
    return std::to_string(kb) + " KB";
}

}  // namespace pelm
