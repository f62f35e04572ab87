#pragma once
// The slider maker's USB training monitor (vendor 10C4, product 82BA, a serial port at
// 115200 baud). The monitor computes the strokes itself: the interface finds it by an
// alive request, accepts it, waits for the workout the rower starts on the monitor and
// then receives one frame per finished stroke with its force curve.
//
// The frame codec (yrframes) is plain functions and one receive buffer, usable with no
// port. The interface's long waits (the alive answer, the workout start) are states
// driven by its timer, not nested event loops, so a cancel or a close during a wait
// simply ends the state.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/untInterface.h"
#include "devices/yrframes.h"

namespace pelm {

class TYRInterface : public TInterface {
    friend class TInterface;

public:
    using WaitingEvent = std::function<void(TInterface& sender, bool& cancel)>;

    static constexpr int BaudRate = 115200;

    void StartRawLog() override {}
    void WriteRawLog() override {}
    void StopRawLog() override {}
    void ComPortOpen() override;
    void ComPortClose() override;
    void RefreshPortList() override;
    void ComPortRxCluster() override;
    void DemoOpen() override;
    void DemoClose() override {}
    bool DemoRead() override { return false; }
    void DemoProcess() override {}
    void DemoTimer() override {}
    void Close() override;

    // Ends the search or the wait for the workout as OnWaiting's cancel does (Esc).
    void Cancel();

    int Smoothing = 0;             // of the received force curves: 0, 1 or 2
    WaitingEvent OnWaiting;        // every poll round of a wait; cancel ends the wait

    // The waits; tests shorten them.
    unsigned AliveTimeoutMs = 10000;        // per port
    unsigned AliveRepeatRounds = 40;        // alive request every 40 search rounds
    unsigned SearchRoundMs = 50;
    unsigned WorkoutStartTimeoutMs = 30000;
    unsigned WorkoutRoundMs = 10;

    const std::vector<std::uint8_t>& MonitorIdentification() const { return FIdentification; }
    float EnergySum() const { return FEnergySum; }   // J over the object's life
    const YRFrameReader& Reader() const { return FReader; }

protected:
    // Without a port-info source the port list is the plain serial port list.
    TYRInterface(InterfaceEnv env, std::shared_ptr<IUsbPortInfoSource> usbPorts = nullptr);

private:
    bool Enter(TPelmState state);
    void Send(std::uint8_t command);
    void StartSearch();
    void SearchPort(std::size_t index);
    void SearchRound();
    void EndSearch(bool canceled);
    void SearchFound();
    void WorkoutRound();
    void EndWorkoutWait(const char* message);
    void WorkoutStarted();
    void DrainFrames();
    void HandleFrame(std::uint8_t type);
    void StrokeFinished();
    void WorkoutFinished();
    void WorkoutCanceled();
    void DumpBuffer() const;
    std::string PortListText() const;
    bool Receiving() const;
    bool AskCancel();
    std::int64_t Waited() const;

    std::shared_ptr<IUsbPortInfoSource> FUsbPorts;
    YRFrameReader FReader;
    std::vector<std::uint8_t> FIdentification;
    float FEnergySum = 0.0f;
    std::vector<std::string> FCandidates;   // ports of the running search
    std::size_t FCandidate = 0;
    std::int64_t FWaitStart = 0;
    unsigned FRound = 0;
    // Bumped whenever a search or wait ends or a new one begins: a step that raised an
    // event goes on only when no handler ended or restarted the run meanwhile.
    std::uint64_t FRun = 0;
};

}  // namespace pelm
