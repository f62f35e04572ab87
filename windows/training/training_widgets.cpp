/*
 * Qt-side helpers for the training windows: SetModifiedMark marks a group box's caption through
 * the string form of SetModifiedMark, and Trim strips blanks, tabs and line ends from both ends.
 */
#include "windows/training/training_widgets.h"

#include <QGroupBox>

#include "windows/training/training_logic.h"

namespace pelm {

void SetModifiedMark(QGroupBox* group, bool modified) {
    if (group == nullptr) return;
    group->setTitle(QString::fromStdString(SetModifiedMark(group->title().toStdString(), modified)));
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // An empty or all-whitespace text gives an empty string.
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace pelm
