/*
 * Provides small helpers for the training window: marking a group box title as modified, trimming
 * whitespace, and reading a list of column widths into a grid.
 */
#include "windows/untTrainingWidgets.h"

#include <QGroupBox>
#include <exception>

#include "platform/format.h"
#include "windows/untTrainingLogic.h"

namespace pelm {

void SetModifiedMark(QGroupBox* group, bool modified) {
    if (group == nullptr) return;
    // The title text is passed through the string overload of SetModifiedMark, which adds or
    // removes the mark.
    group->setTitle(QString::fromStdString(SetModifiedMark(group->title().toStdString(), modified)));
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text made only of blanks, tabs or line breaks trims to an empty string.
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void SetGridColumnWidthsSkippingBad(TextGrid& grid, const std::string& widths) {
    std::size_t pos = 0;
    // Widths are space-separated and start at column 1, so column 0 keeps its width. Reading stops
    // at the end of the text or at the last grid column.
    for (int col = 1; pos < widths.size() && col < grid.ColCount(); ++col) {
        std::size_t blank = widths.find(' ', pos);
        if (blank == std::string::npos) blank = widths.size();
        const std::string item = widths.substr(pos, blank - pos);
        pos = blank + 1;
        // An empty item from a doubled space still uses up its column: "40  50" sets column 1 to
        // 40, skips column 2, and sets column 3 to 50.
        if (item.empty()) continue;
        int width = 0;
        // An item that does not parse as an integer leaves that column's width unchanged.
        if (TryStrToInt(item, width)) grid.colWidths[static_cast<std::size_t>(col)] = width;
    }
}

}  // namespace pelm
