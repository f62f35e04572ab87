#pragma once
// The program's own host (its real message boxes and waits) for tests whose other headers
// cannot sit beside the Qt host's in one file.
#include <memory>

#include "core/untHost.h"

namespace pelm::test {

std::unique_ptr<IHost> NewQtHost();

}  // namespace pelm::test
