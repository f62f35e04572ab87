// The pulse ring against a plain array of every record: what the calculation reads
// back (the kept records, the drive's drag energy and the recovery's drag samples)
// comes out bit for bit as from the whole array, long after the records left the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "devices/pulsehistory.h"

namespace pelm {
namespace {

class Random {
public:
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Magnitudes from 1e-6 to 1e6 and both signs, so the order of a sum shows.
    double Value() {
        const double mantissa = static_cast<double>(Next() % 100000) / 7919.0 - 6.0;
        return mantissa * std::pow(10.0, static_cast<int>(Next() % 13) - 6);
    }

private:
    std::uint32_t state_ = 2463534242u;
};

struct RingCase {
    const char* name;
    std::size_t window;
    int driveEvery;  // a new drive (and recovery) about every this many pulses
};

TEST(PulseHistory, ReadsBackAsTheWholeArrayWouldLongAfterRecordsLeftTheRing) {
    const RingCase cases[] = {
        {"smallest ring, drives far longer than it", 5, 300},
        {"drives about as long as the ring", 40, 45},
        {"a drive at every few pulses", 8, 3},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Random random;
        PulseHistory ring;
        TPulseRecord sentinel;
        sentinel.InvSquare = 1e-4;
        ring.Reset(sentinel, c.window);
        std::vector<TPulseRecord> all{sentinel};
        std::int64_t driveStart = 1;
        std::int64_t recoveryFirst = 1;
        ring.BeginDrive(driveStart);
        ring.BeginRecovery(recoveryFirst);
        for (std::int64_t n = 1; n <= 20000; ++n) {
            ring.Push(n);
            all.emplace_back();
            // The calculation writes the newest records and a few before it.
            const std::int64_t lowest = std::max<std::int64_t>(ring.Oldest(), n - 3);
            for (std::int64_t i = lowest; i <= n; ++i) {
                if (i > 0 && random.Next() % 2 == 0) {
                    const double drag = random.Value();
                    const double sample = random.Value();
                    ring[i].DragEnergy = all[static_cast<std::size_t>(i)].DragEnergy = drag;
                    ring[i].DragSample = all[static_cast<std::size_t>(i)].DragSample = sample;
                    ring[i].Time = all[static_cast<std::size_t>(i)].Time = static_cast<double>(n);
                }
            }
            if (random.Next() % static_cast<std::uint32_t>(c.driveEvery) == 0) {
                // Like a drive start: the record before it is still in the ring.
                driveStart = std::max<std::int64_t>(ring.Oldest() + 1, n - 2);
                ring.BeginDrive(driveStart);
                recoveryFirst = n + 1 + static_cast<std::int64_t>(random.Next() % 4);
                ring.BeginRecovery(recoveryFirst);
            }
            double drag = 0;
            for (std::int64_t i = driveStart - 1; i <= n; ++i) drag += all[static_cast<std::size_t>(i)].DragEnergy;
            ASSERT_EQ(ring.DriveDragSum(n), drag) << n;
            const std::int64_t last = n - 1;  // a drive starts at least one pulse back
            double samples = 0;
            std::int64_t count = 0;
            for (std::int64_t i = recoveryFirst; i <= last; ++i, ++count) samples += all[static_cast<std::size_t>(i)].DragSample;
            std::int64_t ringCount = -1;
            ASSERT_EQ(ring.RecoverySampleSum(last, ringCount), samples) << n;
            ASSERT_EQ(ringCount, count) << n;
            for (std::int64_t i : {std::int64_t{1}, driveStart - 1, driveStart}) {
                const TPulseRecord* r = ring.Find(i);
                ASSERT_NE(r, nullptr) << n << " record " << i;
                EXPECT_EQ(r->DragEnergy, all[static_cast<std::size_t>(i)].DragEnergy);
                EXPECT_EQ(r->Time, all[static_cast<std::size_t>(i)].Time);
            }
        }
        EXPECT_LE(ring.Capacity(), 64u);
    }
}

}  // namespace
}  // namespace pelm
