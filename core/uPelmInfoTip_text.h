#pragma once
// The text of the file-information tip that the shell extension shows when the user
// points at a data file: a heading and one labelled line per known header field, in
// groups. Portable and free of any window: the Windows library and the native tests
// build the very same lines.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"

namespace pelm {

inline constexpr std::string_view FileInfoTipHeading = "PELM : Remivo - FileInfo";

// Text of a header date. Empty: the core's FormatDateTimeOrDash with the program's
// format settings; the shell library passes the user's locale formatting instead.
using DateTimeText = std::function<std::string(TDateTime)>;

// The header's lines, labelled or values alone; ShowAll adds every line whatever its
// value and no group ends. Nothing when the header cannot be read. Only fileName itself
// is ever looked at on disk, never a path read out of the file.
std::optional<std::vector<std::string>> BuildFileInfoLines(const std::string& fileName, bool withLabels,
                                                           bool showAll, const DateTimeText& dateText = {});

// The heading, two CR, then each labelled line followed by CR LF; "" without a file name
// or when the header cannot be read.
std::string FileInfoTipText(const std::string& fileName, const DateTimeText& dateText = {});

// True when both names denote the same path as written (no disk access): folders and
// "." / ".." folded, and on Windows both separators and the case of ASCII letters alike.
bool IsSameFileName(const std::string& a, const std::string& b);

}  // namespace pelm
