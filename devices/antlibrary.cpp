/*
 * Loads the ANT library at run time, fills AntApi by looking up each entry point, and routes the
 * library's callbacks into an AntInbox. The callbacks arrive on the library's thread through the
 * two trampolines, which use the single process-wide sink under a recursive mutex. The inbox
 * copies each message buffer, queues it and, for setup replies, makes the next channel-setup call
 * itself. The interface's thread is woken through poster_ when the queue goes from empty to
 * filled, and drains it with TakeAll.
 */
#include "devices/antlibrary.h"

#include <dlfcn.h>

#include <cstring>

namespace pelm {

namespace {

// A name that is not found is added to missing and its slot stays null; memcpy moves the object
// pointer into the function-pointer slot, and the static_assert checks that both have the same
// size.
template <class F>
void Resolve(void* handle, const char* name, F& slot, std::vector<std::string>& missing) {
    void* symbol = ::dlsym(handle, name);
    if (!symbol) {
        missing.emplace_back(name);
        return;
    }
    static_assert(sizeof(F) == sizeof(void*));
    std::memcpy(&slot, &symbol, sizeof slot);
}

// Recursive, so the thread that holds the lock can take it again if a trampoline is entered from
// inside a library call that HandleResponse makes.
std::recursive_mutex& SinkMutex() {
    static std::recursive_mutex m;
    return m;
}

std::shared_ptr<AntInbox>& Sink() {
    static std::shared_ptr<AntInbox> sink;
    return sink;
}

// Copies the full AntMessage size, so the library buffer must be at least that long.
AntMessage Copy(const unsigned char* buffer) {
    AntMessage m{};
    std::memcpy(m.data(), buffer, m.size());
    return m;
}

}  // namespace

std::unique_ptr<AntLibrary> AntLibrary::Load(const std::string& name, std::string& error,
                                             std::vector<std::string>& missing) {
    // Cleared first, so missing lists only this load's absent names, and stays empty for a
    // rejected name or a failed dlopen.
    missing.clear();
    if (!IsSafeAntLibraryName(name)) {
        error = "Only an absolute path or a bare library name is loaded, not \"" + name + "\"";
        return nullptr;
    }
    ::dlerror();
    // RTLD_NOW resolves the library's symbols at load time, so unresolved dependencies fail here
    // rather than at a first call.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = why ? why : "cannot open " + name;
        return nullptr;
    }
    // The handle is stored before resolving, so every later early return closes it through the
    // destructor.
    std::unique_ptr<AntLibrary> lib(new AntLibrary);
    lib->handle_ = handle;
    AntApi& a = lib->api_;
    Resolve(handle, "ANT_Init", a.Init, missing);
    Resolve(handle, "ANT_Close", a.Close, missing);
    Resolve(handle, "ANT_ResetSystem", a.ResetSystem, missing);
    Resolve(handle, "ANT_Nap", a.Nap, missing);
    Resolve(handle, "ANT_SetNetworkKey", a.SetNetworkKey, missing);
    Resolve(handle, "ANT_SetTransmitPower", a.SetTransmitPower, missing);
    Resolve(handle, "ANT_GetDeviceUSBInfo", a.GetDeviceUSBInfo, missing);
    Resolve(handle, "ANT_GetDeviceUSBPID", a.GetDeviceUSBPID, missing);
    Resolve(handle, "ANT_AssignChannel", a.AssignChannel, missing);
    Resolve(handle, "ANT_UnAssignChannel", a.UnAssignChannel, missing);
    Resolve(handle, "ANT_SetChannelId", a.SetChannelId, missing);
    Resolve(handle, "ANT_SetChannelRFFreq", a.SetChannelRFFreq, missing);
    Resolve(handle, "ANT_SetChannelPeriod", a.SetChannelPeriod, missing);
    Resolve(handle, "ANT_OpenChannel", a.OpenChannel, missing);
    Resolve(handle, "ANT_CloseChannel", a.CloseChannel, missing);
    Resolve(handle, "ANT_RequestMessage", a.RequestMessage, missing);
    Resolve(handle, "ANT_AssignResponseFunction", a.AssignResponseFunction, missing);
    Resolve(handle, "ANT_AssignChannelEventFunction", a.AssignChannelEventFunction, missing);
    Resolve(handle, "ANT_UnassignAllResponseFunctions", a.UnassignAllResponseFunctions, missing);
    Resolve(handle, "ANT_LibVersion", a.LibVersion, missing);
    // Every name is tried before failing, so missing lists them all; the error names only the
    // first.
    if (!missing.empty()) {
        error = "Entry point missing: " + missing.front();
        return nullptr;  // the destructor closes the handle
    }
    return lib;
}

AntLibrary::~AntLibrary() {
    if (handle_) ::dlclose(handle_);
}

void AntInbox::HandleResponse(std::uint8_t channel, std::uint8_t messageId) {
    if (!responsesEnabled.load()) return;
    // Copied at once, before the library reuses the buffer for its next message.
    AntQueued item{AntQueued::Response, channel, messageId, Copy(responseBuffer), {}};
    const auto step = AntNextSetupStep(messageId, item.bytes);
    Push(std::move(item));
    const AntApi* a = api.load();
    // The response is always queued; a status line and the next call follow only when a setup step
    // applies and the API pointer is set.
    if (!step || !a) return;
    Push({AntQueued::Status, channel, messageId, {}, step->statusText});
    // Each step makes one library call whose reply comes back through this function and may yield
    // the next step.
    switch (step->call) {
        case AntSetupStep::AssignChannel: a->AssignChannel(channel, 0, 0); break;
        case AntSetupStep::SetChannelId: a->SetChannelId(channel, 0, 1, 1); break;
        case AntSetupStep::SetChannelPeriod: a->SetChannelPeriod(channel, 256); break;
        case AntSetupStep::SetChannelRFFreq: a->SetChannelRFFreq(channel, 66); break;
        case AntSetupStep::OpenChannel: a->OpenChannel(channel); break;
    }
}

void AntInbox::HandleChannelEvent(std::uint8_t channel, std::uint8_t event) {
    if (!eventsEnabled.load()) return;
    Push({AntQueued::ChannelEvent, channel, event, Copy(eventBuffer), {}});
}

void AntInbox::Push(AntQueued item) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        // When the queue is full, the item is discarded and counted, and no wake-up is posted.
        if (queue_.size() >= MaxQueued) {
            ++dropped_;
            return;
        }
        wake = queue_.empty();
        queue_.push_back(std::move(item));
    }
    // One wake-up per batch: the interface's thread takes the whole queue each time.
    if (wake && poster_) {
        // A weak pointer, so a task that runs after the inbox is destroyed does nothing; onWake is
        // copied before it is called.
        poster_->post([weak = weak_from_this()] {
            if (auto inbox = weak.lock()) {
                if (auto wakeUp = inbox->onWake) wakeUp();
            }
        });
    }
}

std::deque<AntQueued> AntInbox::TakeAll(std::uint64_t& dropped) {
    std::lock_guard lock(mutex_);
    std::deque<AntQueued> taken;
    // Swapping empties the queue under the lock, and the drop count is reset with it, so each drop
    // is reported once.
    taken.swap(queue_);
    dropped = dropped_;
    dropped_ = 0;
    return taken;
}

void AntSetCallbackSink(std::shared_ptr<AntInbox> inbox) {
    std::lock_guard lock(SinkMutex());
    // The trampolines take the same lock, so once this returns no callback reaches the previous
    // inbox.
    Sink() = std::move(inbox);
}

void AntClearCallbackSink(const AntInbox* inbox) {
    std::lock_guard lock(SinkMutex());
    // Only the current sink is cleared, so an inbox that was already replaced cannot remove its
    // successor.
    if (Sink().get() == inbox) Sink().reset();
}

bool AntResponseTrampoline(unsigned char channel, unsigned char messageId) {
    std::lock_guard lock(SinkMutex());
    if (const auto& inbox = Sink()) inbox->HandleResponse(channel, messageId);
    // Returns true even when no sink is set; the message is then ignored.
    return true;
}

bool AntChannelEventTrampoline(unsigned char channel, unsigned char event) {
    std::lock_guard lock(SinkMutex());
    if (const auto& inbox = Sink()) inbox->HandleChannelEvent(channel, event);
    return true;
}

}  // namespace pelm
