#pragma once
// Small bindings of the training window's logic to its widgets.
#include <string>

#include "core/qdUtils.h"

class QGroupBox;

namespace pelm {

// The group's caption with exactly one " (*)" when modified, none otherwise.
void SetModifiedMark(QGroupBox* group, bool modified);

std::string Trim(const std::string& text);

}  // namespace pelm
