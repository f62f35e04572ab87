// The demonstration player fed any bytes as a recording, played through the stroke
// calculation on a fake clock. Input: a flags byte (bit 0 fast playback, bit 1 from a
// file instead of memory, bit 2 "MIL " and a version put in front, bit 3 calculation
// off), a lateness byte (how far behind schedule each timer call comes, in ms), then
// the recording.
//
// What is played is capped: at most MaxTimerCalls timer calls and MaxPulses pulses per
// input (a hostile recording can ask for up to 65535 pulses per record), so every input
// runs in milliseconds; the pulse cap closes the interface as a user would.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "devices/demodata.h"
#include "devices/strokecalc.h"

namespace {

constexpr int MaxTimerCalls = 200;
constexpr std::int64_t MaxPulses = 500;

const std::string& ScratchFile() {
    static const std::string path = fuzz_support::ScratchFolder("fuzz_demo") + "/demodata.dat";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelm;
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const int lateness = data[1];
    std::vector<std::uint8_t> recording;
    if (flags & 0x04) {
        recording.assign(VtgMagic, VtgMagic + sizeof VtgMagic);
        const std::uint8_t version[4] = {0x00, 0x07, 0x09, 0x00};
        recording.insert(recording.end(), version, version + sizeof version);
    }
    recording.insert(recording.end(), data + 2, data + size);
    const std::int64_t records =
        recording.size() < RawHeaderSize ? 0 : static_cast<std::int64_t>((recording.size() - RawHeaderSize) / 3);

    TPelmState state = dvsOpened;
    std::int64_t pulses = 0;
    bool ended = false;
    bool failed = false;
    // One calculator for the process, reset to a new one's state by assignment, which
    // keeps the pulse array's capacity: a fresh array per input costs more than the play.
    static StrokeCalculator calc;
    static const StrokeCalculator fresh;
    calc = fresh;
    calc.Settings.DoCalculate = (flags & 0x08) == 0;
    calc.State = [&state] { return state; };
    calc.OnRawData = [&](double, int, int) {
        if (++pulses >= MaxPulses) state = dvsClosed;
    };
    calc.Prepare(0);

    DemoPlayer player(calc);
    player.DemoFast = (flags & 0x01) != 0;
    player.State = calc.State;
    player.OnEndOfData = [&] {
        ended = true;
        state = dvsClosed;
    };
    player.OnError = [&](const std::string&) { failed = true; };

    std::string fileName;
    if (flags & 0x02) {
        fileName = ScratchFile();
        FILE* f = std::fopen(fileName.c_str(), "wb");
        if (!f) abort();
        if (!recording.empty() && std::fwrite(recording.data(), 1, recording.size(), f) != recording.size()) abort();
        std::fclose(f);
    }
    std::int64_t now = 0;
    DemoTimerRequest request = player.Open(fileName, recording, now);
    Check(player.FromFile() == !fileName.empty());
    if (request.kind == DemoTimerRequest::Stop) Check(failed && !player.IsOpen());

    for (int call = 0; call < MaxTimerCalls && request.kind == DemoTimerRequest::Playback; ++call) {
        Check(request.IntervalMs >= 1);
        now += request.IntervalMs + (call % 4 == 0 ? lateness : 0);
        request = player.Timer(now);
        Check(player.RecordsRead() <= records);
        Check(calc.PulseIndex() >= 0);
        // The pulse history is a ring sized by the look-back, never by the session.
        Check(calc.HistoryCapacity() <= 8192);
    }
    Check(pulses <= MaxPulses + records);
    Check(!ended || player.RecordsRead() == records);
    (void)calc.GetPulseIndicator();
    (void)calc.GetMagnetPattern();
    (void)calc.GetMagnetStatistics();
    player.Close();
    return 0;
}
