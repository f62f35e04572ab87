#pragma once
// The pulse records the stroke calculation can still read back. A session of rowing, or
// a port full of line noise, delivers pulses without end; the calculation only looks a
// turn or a few centimetres of handle travel back. So the records live in a ring over
// the last Capacity() pulse indices, and the few older things a drive still needs are
// kept as a record leaves the ring: record 1 (the first stroke's starting energy), the
// records before and at the drive start, the drag energy summed from the drive start
// and the drag samples summed from the recovery's first measured pulse. Sums are built
// in index order, so they equal a loop over the whole array bit for bit.
#include <array>
#include <cstdint>
#include <vector>

namespace pelm {

// One pulse of the calculation; element 0 is a resting-flywheel sentinel.
struct TPulseRecord {
    double Interval = 0;          // wheel interval after filtering, s
    double AverageInterval = 0;   // mean interval over the last turn, s
    double Time = 0;              // s since the start of the calculation
    double RelativeChange = 0;    // 1 - previous / this AverageInterval
    std::int32_t Count = 0;       // pulse number within the drive
    double DragSample = 0;        // drag estimate of a recovery pulse
    double InvSquare = 0;         // 1 / AverageInterval^2
    double KineticDelta = 0;      // J
    double DragEnergy = 0;        // J
    double Force = 0;             // mean handle force over this pulse, N
    double Heart = 0;             // filtered heart rate at this pulse
};

class PulseHistory {
public:
    PulseHistory();

    // Only the sentinel, with room for window records; keeps a larger ring.
    void Reset(const TPulseRecord& sentinel, std::size_t window);
    // Room for the last window records, keeping those held; never shrinks.
    void Reserve(std::size_t window);
    // Record n (the next index) as a fresh zero record; the oldest one leaves.
    TPulseRecord& Push(std::int64_t n);

    // Record i: one in the ring or one of the kept older records. Anything else was
    // never read back and comes as a zero record.
    TPulseRecord& operator[](std::int64_t i);
    const TPulseRecord* Find(std::int64_t i) const;

    // A drive starts at record start: start - 1 and start are kept, and the drag
    // energy is summed from start - 1 on.
    void BeginDrive(std::int64_t start);
    // Drag energy of records start - 1 .. last, in that order.
    double DriveDragSum(std::int64_t last);
    // A recovery's drag samples are summed from record first on.
    void BeginRecovery(std::int64_t first);
    // Drag samples of records first .. last, in that order, and how many there were.
    double RecoverySampleSum(std::int64_t last, std::int64_t& count);

    std::size_t Capacity() const { return ring_.size(); }
    std::int64_t Oldest() const { return oldest_; }

private:
    struct Kept {
        std::int64_t index = -1;
        TPulseRecord record;
    };
    struct RunningSum {
        std::int64_t first = 0;  // first index of the sum
        std::int64_t next = 0;   // next index to add
        double sum = 0;
    };

    TPulseRecord& Slot(std::int64_t i) { return ring_[static_cast<std::size_t>(i) & mask_]; }
    void Retire(std::int64_t i);

    std::vector<TPulseRecord> ring_;
    std::size_t mask_ = 0;
    std::int64_t oldest_ = 0;  // lowest index still in the ring
    std::int64_t newest_ = 0;
    std::int64_t driveStart_ = -1;
    std::array<Kept, 3> kept_;  // record 1, drive start - 1, drive start
    RunningSum drag_;           // DragEnergy from drive start - 1
    RunningSum samples_;        // DragSample from the recovery's first measured pulse
    TPulseRecord lost_;
};

}  // namespace pelm
