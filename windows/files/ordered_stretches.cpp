/*
 * Splits index ranges of items into consecutive stretches and runs one piece of work per stretch
 * on its own thread, so each stretch can write its own results in order. StretchCount picks how
 * many stretches to use; RunStretches then runs them and joins every thread.
 */
#include "windows/files/ordered_stretches.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace pelm {

unsigned StretchCount(std::size_t count, unsigned maxThreads) {
    if (maxThreads == 0) maxThreads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxFileReaders);
    return static_cast<unsigned>(std::clamp<std::size_t>(count / kFilesPerReader, 1, maxThreads));
}

void RunStretches(std::size_t count, unsigned stretches,
                  const std::function<void(unsigned stretch, std::size_t begin, std::size_t end)>& work) {
    if (stretches == 0) stretches = 1;
    const auto run = [&](unsigned stretch) {
        // Integer cuts cover [0, count) without gaps: count 10 in 3 stretches gives [0,3), [3,6),
        // [6,10).
        work(stretch, count * stretch / stretches, count * (stretch + 1) / stretches);
    };
    std::vector<std::thread> threads;
    threads.reserve(stretches - 1);
    for (unsigned stretch = 1; stretch < stretches; ++stretch) threads.emplace_back(run, stretch);
    run(0);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace pelm
