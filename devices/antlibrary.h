#pragma once
// The ANT stick's library loaded at run time, and the way its callbacks, which arrive
// on the library's own thread, reach the interface's thread: they are copied into a
// bounded inbox, and a wake-up is posted to the interface's thread, which takes
// everything queued at once.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/antapi.h"
#include "devices/antpages.h"

namespace pelm {

// Runs work on the thread that owns an interface; post may be called from any thread.
class IThreadPoster {
public:
    virtual ~IThreadPoster() = default;
    virtual void post(std::function<void()> work) = 0;
};

class AntLibrary {
public:
    // Loads the library and resolves every entry point. On failure returns null with
    // the reason; a library that lacks any entry point is not kept (missing names it).
    static std::unique_ptr<AntLibrary> Load(const std::string& name, std::string& error,
                                            std::vector<std::string>& missing);
    ~AntLibrary();
    AntLibrary(const AntLibrary&) = delete;
    AntLibrary& operator=(const AntLibrary&) = delete;

    const AntApi& Api() const { return api_; }

private:
    AntLibrary() = default;
    void* handle_ = nullptr;
    AntApi api_;
};

// One message taken from the library, or a status text produced on its thread.
struct AntQueued {
    enum Kind : std::uint8_t { Response, ChannelEvent, Status };
    Kind kind = Status;
    std::uint8_t channel = 0;
    std::uint8_t code = 0;
    AntMessage bytes{};
    std::string text;
};

class AntInbox : public std::enable_shared_from_this<AntInbox> {
public:
    // Messages held at most while the interface's thread is busy; newer ones are
    // dropped and counted.
    static constexpr std::size_t MaxQueued = 4096;

    explicit AntInbox(std::shared_ptr<IThreadPoster> poster) : poster_(std::move(poster)) {}

    // The buffers the library writes into; they live as long as the inbox.
    unsigned char responseBuffer[AntLibraryBufferSize] = {};
    unsigned char eventBuffer[AntLibraryBufferSize] = {};
    std::atomic<bool> responsesEnabled{false};
    std::atomic<bool> eventsEnabled{false};
    // The library, for the set-up answers given on its thread; set before enabling.
    std::atomic<const AntApi*> api{nullptr};
    // Runs on the interface's thread after a post; set and cleared only there.
    std::function<void()> onWake;

    // The library's thread.
    void HandleResponse(std::uint8_t channel, std::uint8_t messageId);
    void HandleChannelEvent(std::uint8_t channel, std::uint8_t event);
    // Any thread.
    void Push(AntQueued item);
    // The interface's thread: everything queued, oldest first, and the count dropped.
    std::deque<AntQueued> TakeAll(std::uint64_t& dropped);

private:
    std::shared_ptr<IThreadPoster> poster_;
    std::mutex mutex_;
    std::deque<AntQueued> queue_;
    std::uint64_t dropped_ = 0;
};

// The library's callbacks carry no context, so one inbox at a time receives them.
// Setting or clearing it waits for a callback that is running to end.
void AntSetCallbackSink(std::shared_ptr<AntInbox> inbox);
void AntClearCallbackSink(const AntInbox* inbox);
bool AntResponseTrampoline(unsigned char channel, unsigned char messageId);
bool AntChannelEventTrampoline(unsigned char channel, unsigned char event);

}  // namespace pelm
