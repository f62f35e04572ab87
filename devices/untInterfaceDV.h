#pragma once
// The binary-frame interface: a monitor that sends one 4-byte frame per flywheel
// magnet at 9600 baud, or the demonstration recording played at its own pace. The
// frames are recognised and decoded by FrameDecoder, the strokes computed by
// StrokeCalculator, the recording scheduled by DemoPlayer; this object only moves
// bytes, runs the timer and keeps the state machine.
#include <cstdint>
#include <span>
#include <string>

#include "devices/demodata.h"
#include "devices/frames.h"
#include "devices/strokecalc.h"
#include "devices/untInterface.h"

namespace pelm {

class TDVInterface : public TInterface {
    friend class TInterface;

protected:
    // Declared first: the property references below bind to the calculator's settings.
    StrokeCalculator calc_;
    FrameDecoder decoder_;
    DemoPlayer demo_;
    RawLogWriter rawLog_;

public:
    using ForceDataEvent = std::function<void(TInterface& sender, int puls, double length,
                                              double force, double deltaTime)>;
    using RawDataEvent = std::function<void(TInterface& sender, double wheel, int heartRaw,
                                            int heartCorrected)>;

    // Wait of OpenAndWait for the first valid frame.
    static constexpr unsigned DefaultNoDataTimeoutMs = 3000;

    void Destroy() override;

    void StartRawLog() override;
    void WriteRawLog() override;
    void StopRawLog() override;
    void ComPortOpen() override;
    void ComPortRxCluster() override;
    void DemoOpen() override;
    void DemoClose() override;
    bool DemoRead() override;
    void DemoProcess() override;
    void DemoTimer() override;
    void Close() override;
    void Prepare() override;
    void Pause() override;
    void Continue() override;
    void Reset() override;

    // Published properties; Weight, Cog and BoatType are the base's and are taken over
    // when the interface is opened. DoCalculate takes effect at once.
    StrokeSettings& Settings() { return calc_.Settings; }
    bool& DoCalculate;
    double& ElastConst;
    double& Inertia;
    double& Link;
    int& Magnets;
    double& Tension;
    int& StrokeTrigger;
    int& ThresHold;
    bool& RawHeartRate;
    bool& DemoFast;
    bool& StrictProtocol;

    ForceDataEvent OnForceData;
    RawDataEvent OnRawData;

    unsigned NoDataTimeoutMs = DefaultNoDataTimeoutMs;
    // Demonstration data: the file beside the program when it exists, else these bytes
    // (the built-in recording; they must outlive the interface).
    std::string DemoDataFile;
    std::span<const std::uint8_t> DemoResource;
    // Empty: no raw log is written.
    void SetRawLogFileName(const std::string& fileName) { FRawLogFileName = fileName; }

    const StrokeCalculator& Calculator() const { return calc_; }
    StrokeCalculator& Calculator() { return calc_; }
    const FrameDecoder& Decoder() const { return decoder_; }
    const DemoPlayer& Player() const { return demo_; }
    std::string GetPulseIndicator() const { return calc_.GetPulseIndicator(); }
    std::string GetMagnetPattern() const { return calc_.GetMagnetPattern(); }
    std::string GetMagnetStatistics() const { return calc_.GetMagnetStatistics(); }

protected:
    explicit TDVInterface(InterfaceEnv env);

    // Runs once the port is open and its modem lines are set, before any wait for data.
    virtual void PortOpened() {}
    void NoDataTimeout();
    void ApplyDemoRequest(const DemoTimerRequest& request);
    bool Running() const { return FState >= dvsOpening; }
};

}  // namespace pelm
