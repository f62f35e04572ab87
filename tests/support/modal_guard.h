#pragma once
// The guard that closes modal windows and popups a test leaves open (modal_guard.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace pelm::test {

// How long a modal window or popup may stay open, unanswered, in a test that has not
// failed yet, before the guard fails the test and closes it. After a failure it waits
// only a second.
std::chrono::milliseconds ModalPatience();

// Sets the patience for the rest of the scope (the guard's own tests wait less).
class ScopedModalPatience {
public:
    explicit ScopedModalPatience(std::chrono::milliseconds patience);
    ~ScopedModalPatience();
    ScopedModalPatience(const ScopedModalPatience&) = delete;
    ScopedModalPatience& operator=(const ScopedModalPatience&) = delete;

private:
    std::chrono::milliseconds saved_;
};

// The clock the guard reads its waits on (milliseconds from any start) for the rest of
// the scope: the guard's own tests step it themselves.
class ScopedModalClock {
public:
    explicit ScopedModalClock(std::function<long long()> nowMs);
    ~ScopedModalClock();
    ScopedModalClock(const ScopedModalClock&) = delete;
    ScopedModalClock& operator=(const ScopedModalClock&) = delete;

private:
    std::function<long long()> saved_;
};

// The guard as the test program's listener: the guard's own tests tell it of a failure
// as the test program does, without failing themselves.
::testing::TestEventListener& ModalGuardListener();

}  // namespace pelm::test
