/*
 * Keeps pulse records in a power-of-two ring addressed by pulse index masked to a slot. Push
 * retires the record whose slot the new index reuses: it saves the kept records and extends the
 * drag-energy and drag-sample running sums. Find and operator[] look in the ring first, then among
 * the kept records. DriveDragSum and RecoverySampleSum add the retired part to a loop over what is
 * still readable, so BeginDrive or BeginRecovery must come before the matching sum.
 */
#include "devices/pulsehistory.h"

#include <algorithm>
#include <bit>

namespace pelm {

namespace {

constexpr std::size_t MinCapacity = 8;

// At least 8, rounded up to a power of two so that index & mask picks the slot; a window of 20
// gives 32 slots and mask 31.
std::size_t RingSize(std::size_t window) { return std::bit_ceil(std::max(window, MinCapacity)); }

}  // namespace

PulseHistory::PulseHistory() { Reset(TPulseRecord{}, MinCapacity); }

void PulseHistory::Reset(const TPulseRecord& sentinel, std::size_t window) {
    const std::size_t size = RingSize(window);
    if (ring_.size() != size) ring_.assign(size, TPulseRecord{});
    mask_ = size - 1;
    oldest_ = newest_ = 0;
    Slot(0) = sentinel;
    driveStart_ = -1;
    kept_ = {};
    drag_ = {-1, -1, 0};
    samples_ = {-1, -1, 0};
}

void PulseHistory::Reserve(std::size_t window) {
    const std::size_t size = RingSize(window);
    if (size <= ring_.size()) return;
    std::vector<TPulseRecord> bigger(size);
    // Each held index goes to its own slot under the new mask, because index & 31 and index & 63
    // can differ.
    for (std::int64_t i = oldest_; i <= newest_; ++i) bigger[static_cast<std::size_t>(i) & (size - 1)] = Slot(i);
    ring_.swap(bigger);
    mask_ = size - 1;
}

TPulseRecord& PulseHistory::Push(std::int64_t n) {
    // With 8 slots, pushing record 8 gives leaving 0: record 0 shares slot 0 with record 8, so it
    // must retire before Slot(n) is overwritten.
    const std::int64_t leaving = n - static_cast<std::int64_t>(ring_.size());
    if (leaving >= oldest_) {
        Retire(leaving);
        oldest_ = leaving + 1;
    }
    newest_ = n;
    TPulseRecord& r = Slot(n);
    r = TPulseRecord{};
    return r;
}

void PulseHistory::Retire(std::int64_t i) {
    const TPulseRecord& r = Slot(i);
    // Copies are taken before the slot is reused; a kept record is only overwritten when the same
    // position retires again.
    if (i == 1) kept_[0] = {i, r};
    if (i == driveStart_ - 1) kept_[1] = {i, r};
    if (i == driveStart_) kept_[2] = {i, r};
    // Records leave in index order and are never written once out of the ring.
    if (i == drag_.next) {
        drag_.sum += r.DragEnergy;
        ++drag_.next;
    }
    if (i == samples_.next) {
        samples_.sum += r.DragSample;
        ++samples_.next;
    }
}

const TPulseRecord* PulseHistory::Find(std::int64_t i) const {
    if (i >= oldest_ && i <= newest_) return &ring_[static_cast<std::size_t>(i) & mask_];
    for (const Kept& k : kept_)
        if (k.index == i && i >= 0) return &k.record;
    return nullptr;
}

// Each miss hands out the same member, zeroed again on every call.
TPulseRecord& PulseHistory::operator[](std::int64_t i) {
    if (const TPulseRecord* r = Find(i)) return *const_cast<TPulseRecord*>(r);
    lost_ = TPulseRecord{};
    return lost_;
}

void PulseHistory::BeginDrive(std::int64_t start) {
    driveStart_ = start;
    drag_ = {start - 1, start - 1, 0};
}

double PulseHistory::DriveDragSum(std::int64_t last) {
    double sum = drag_.sum;
    // The retired records are already in drag_.sum; the rest are still in the ring or kept and are
    // added in index order after them.
    for (std::int64_t i = drag_.next; i <= last; ++i) sum += (*this)[i].DragEnergy;
    return sum;
}

void PulseHistory::BeginRecovery(std::int64_t first) { samples_ = {first, first, 0}; }

double PulseHistory::RecoverySampleSum(std::int64_t last, std::int64_t& count) {
    // last before first gives 0, not a negative count.
    count = std::max<std::int64_t>(0, last - samples_.first + 1);
    double sum = samples_.sum;
    for (std::int64_t i = samples_.next; i <= last; ++i) sum += (*this)[i].DragSample;
    return sum;
}

}  // namespace pelm
