#pragma once
// What the training-file list shows and how it sorts, without a screen: the size texts,
// the mask split and the comparison of two rows.
#include <cstdint>
#include <string>
#include <vector>

namespace pelm {

enum class TFileSizeUnit { KB, Bytes };

// The Size column: whole KB (1 to 1023 bytes count as 1 KB) with " KB", or the bytes;
// a single blank for a folder.
std::string FileListSizeText(std::int64_t bytes, bool isFolder, TFileSizeUnit unit);

}  // namespace pelm
