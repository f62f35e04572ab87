#pragma once
// GoogleTest for the Windows test hosts. mingw-w64's win32 thread model has no
// std::mutex or std::condition_variable, which GoogleTest's Notification uses; this one
// waits on a Win32 event instead. Everything else of GoogleTest has its own Win32 code.
#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};

}  // namespace testing::internal
