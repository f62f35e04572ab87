/*
 * Builds the program's real Qt host behind the IHost interface for tests.
 */
#include "qt_host.h"

#include "ui/untHostQt.h"

namespace pelm::test {

std::unique_ptr<IHost> NewQtHost() { return std::make_unique<QtHost>(); }

}  // namespace pelm::test
