// The frame recogniser and decoder, fed as the port feeds it, with the stroke
// calculation behind it. Input: a flags byte (bit 0 Dvw, 1 DV3W, 2 DOS, 3 slider text,
// 4 strict, 5 text mode, 6 calculate, 7 already open), a cluster-size byte, then the
// received bytes, cut into clusters of 1..16 bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "devices/frames.h"
#include "devices/strokecalc.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelm;
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t clusterSize = 1 + data[1] % 16;
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);

    // The single-frame helpers on every position.
    for (std::size_t i = 0; i + 4 <= bytes.size() && i < 64; ++i) {
        const auto frame = bytes.subspan(i, 4);
        const DecodedFrame f = DecodeFrame(frame);
        Check(f.HeartRaw >= 30 && f.HeartRaw <= 240);
        Check(f.NoPulse ? f.Interval == 1.0 : (f.Interval >= 0 && f.Interval < 0.0534));
        (void)IsDvwFrame(frame);
        (void)IsDV3WFrame(frame);
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    (void)IsSliderLine(text, (flags & 0x80) == 0, "'Row for fun' ");
    (void)SliderLineInterval(text);

    TPelmState state = (flags & 0x80) ? dvsOpened : dvsOpening;
    StrokeCalculator calc;
    calc.Settings.DoCalculate = (flags & 0x40) != 0;
    calc.State = [&state] { return state; };
    calc.Prepare(0);
    FrameDecoder decoder(calc);
    if (flags & 0x01) decoder.ProtocolSet.insert(dvpDvw);
    if (flags & 0x02) decoder.ProtocolSet.insert(dvpDV3W);
    if (flags & 0x04) decoder.ProtocolSet.insert(dvpDOS);
    if (flags & 0x08) decoder.ProtocolSet.insert(dvpYRDebug);
    decoder.StrictProtocol = (flags & 0x10) != 0;
    decoder.TextMode = (flags & 0x20) != 0;
    decoder.Greeting = "'Row for fun' ";
    decoder.State = calc.State;
    decoder.OnValidFrame = [&state](TPelmProtocol) {
        if (state == dvsOpening) state = dvsOpened;
    };
    decoder.Reset();

    std::int64_t now = 0;
    for (std::size_t pos = 0; pos < bytes.size(); pos += clusterSize) {
        const std::size_t n = bytes.size() - pos < clusterSize ? bytes.size() - pos : clusterSize;
        decoder.Feed(bytes.subspan(pos, n), now += 12);
        Check(decoder.Buffered() <= FrameDecoder::MaxBuffered);
        if (decoder.TextMode) Check(decoder.Buffered() <= FrameDecoder::MaxPendingLine);
        else Check(decoder.Buffered() < 4);
    }
    (void)calc.GetMagnetPattern();
    (void)calc.GetMagnetStatistics();
    (void)calc.GetPulseIndicator();
    return 0;
}
