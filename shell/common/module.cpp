/*
 * Finds the module that contains this code by asking Windows which module owns the address of
 * ThisModule. It then reads that module's path into a buffer that doubles until the whole name
 * fits.
 */
#include "shell/common/module.h"

namespace pelm::shell {

HMODULE ThisModule() noexcept {
    HMODULE module = nullptr;
    // The unchanged reference count means the handle needs no FreeLibrary and does not keep the
    // library loaded.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

std::wstring ModulePath() {
    const HMODULE module = ThisModule();
    if (module == nullptr) return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD n = GetModuleFileNameW(module, path.data(), size);
        if (n == 0) return {};
        if (n < size) {  // a cut name fills the whole buffer
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768) return {};  // longer than any Windows path
        path.resize(path.size() * 2);
    }
}

}  // namespace pelm::shell
