#include "shell/common/com_server.h"

namespace pelm::shell {

namespace {
// Constant-initialised: the library runs no code when it is loaded.
LONG serverReferences = 0;
}  // namespace

void ServerAddRef() noexcept { InterlockedIncrement(&serverReferences); }

void ServerRelease() noexcept { InterlockedDecrement(&serverReferences); }

LONG ServerReferences() noexcept { return InterlockedCompareExchange(&serverReferences, 0, 0); }

static_assert(sizeof(UINT) == sizeof(LONG));
UINT* ServerReferenceCounter() noexcept { return reinterpret_cast<UINT*>(&serverReferences); }

HRESULT CanUnloadNow() noexcept { return ServerReferences() == 0 ? S_OK : S_FALSE; }

}  // namespace pelm::shell
