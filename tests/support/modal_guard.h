#pragma once
// The guard that closes modal windows and popups a test leaves open (modal_guard.cpp).
#include <chrono>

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

}  // namespace pelm::test
