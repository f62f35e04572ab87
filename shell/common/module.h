#pragma once
// The library's own module, found from an address inside it: no DllMain bookkeeping.
#include <windows.h>

#include <string>

namespace pelm::shell {

HMODULE ThisModule() noexcept;
// The full path of the library, however long (no MAX_PATH buffer); empty on failure.
std::wstring ModulePath();

}  // namespace pelm::shell
