#pragma once
// Work over many files (header reads) spread on a few threads so that the result keeps the
// files' order: the items are cut into consecutive stretches, one per thread, and each
// stretch writes only its own results.
#include <cstddef>
#include <functional>

namespace pelm {

// Header reads run on up to this many threads: most of a read is waiting for the system.
inline constexpr unsigned kMaxFileReaders = 4;
// Below this many items per thread, fewer threads are used.
inline constexpr std::size_t kFilesPerReader = 64;

// The number of stretches count items are cut into: at most maxThreads (0: as many as the
// machine has cores, at most kMaxFileReaders), at least one, and none shorter than
// kFilesPerReader items unless there is only one.
unsigned StretchCount(std::size_t count, unsigned maxThreads = 0);

// Runs work(stretch, begin, end) for each of the stretches of [0, count), stretch 0 on the
// calling thread and the others on threads of their own; returns when all are done.
void RunStretches(std::size_t count, unsigned stretches,
                  const std::function<void(unsigned stretch, std::size_t begin, std::size_t end)>& work);

}  // namespace pelm
