#pragma once
// The wireless flywheel sensor received through an ANT USB stick. The stick's library is
// loaded at run time; its callbacks arrive on its own thread, go through a bounded inbox
// and are handled on the interface's thread, where every wheel value runs the per-pulse
// pipeline of the binary family without missed-pulse splitting. Pausing, continuing,
// closing and the stroke calculation are those of TDVInterface.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/antlibrary.h"
#include "devices/antpages.h"
#include "devices/untInterfaceDV.h"

namespace pelm {

// The USB sticks the system's device list shows: description, PID and serial of every
// device below root (normally /sys/bus/usb/devices) with the ANT vendor id.
std::vector<std::string> ListAntDevicesFromSysfs(const std::string& root);

class TDWInterface : public TDVInterface {
    friend class TInterface;

public:
    using StatusMessageEvent = std::function<void(TInterface& sender, const std::string& message)>;
    using RawPacketEvent = std::function<void(TInterface& sender, const std::string& packet)>;
    using WheelDataEvent = std::function<void(TInterface& sender, std::uint16_t wheel)>;

    // The stick maker's library under the name a Linux shared library of it takes: the
    // "lib" prefix and ".so" in place of the Windows file's ".dll". Another name or a
    // full path comes from key AntLibrary of section [Connect] of the settings file.
    static constexpr const char* DefaultLibraryName = "libANT_DLL.so";
    static constexpr unsigned WaitForDataMs = 5000;

    ~TDWInterface() override;
    void Destroy() override;
    bool IsConnected() const override;
    void ComPortOpen() override;
    void ComPortClose() override;
    void RefreshPortList() override;

    bool LoadAntDll();
    bool FreeAntDll();
    void LoadAntLib();
    void EnsureAntLib();
    void UnloadAntLib();
    void StatusMessage(const std::string& text);
    void HandleWheelValue(std::uint16_t value);
    void HandlePacket(const std::string& text);
    // Handles everything the library's thread queued; runs on a posted wake-up.
    void DrainInbox();

    // Settings. The library is loaded by absolute path or by bare name from the
    // system's library path, never from the working folder.
    std::string AntLibraryName = DefaultLibraryName;
    std::string UsbDevicesRoot = "/sys/bus/usb/devices";
    std::uint16_t AntBaudrate = 57600;
    std::uint8_t AntChannel = 0;
    std::uint8_t AntChanType = 0;
    std::uint8_t AntChanFrequency = 66;
    std::uint16_t AntDevice = 0;
    std::uint8_t AntDevType = 1;
    std::uint8_t AntNetNumber = 0;
    std::uint8_t AntTransType = 1;
    std::uint8_t AntTransPower = 3;
    std::uint16_t AntMessPeriod = 256;
    std::uint16_t AntDelay = 10;
    bool& AllMessages;

    StatusMessageEvent OnStatusMessage;
    NotifyEvent OnStatusUpdate;
    RawPacketEvent OnRawPacket;
    WheelDataEvent OnWheelData;
    NotifyEvent OnUpdateCounters;

    bool AntBusyFlag() const { return busy_; }
    bool AntLoadedFlag() const { return static_cast<bool>(lib_); }
    bool AntConnectedFlag() const { return connected_; }
    // Why the last load failed (empty after a successful one).
    const std::string& LoadError() const { return loadError_; }
    const AntPageDecoder& Pages() const { return pages_; }
    std::uint32_t TotalNopePackets() const { return pages_.TotalNopePackets(); }
    std::uint32_t TotalWheelpackets() const { return pages_.TotalWheelPackets(); }
    std::uint32_t LostNopePackets() const { return pages_.LostNopePackets(); }
    std::uint32_t LostWheelPackets() const { return pages_.LostWheelPackets(); }
    std::uint8_t LastNopeSequence() const { return pages_.LastNopeSequence(); }
    std::uint8_t LastWheelSequence() const { return pages_.LastWheelSequence(); }
    // Messages the inbox had to drop since the open.
    std::uint64_t DroppedMessages() const { return dropped_; }

protected:
    // poster: how the library's callbacks reach this interface's thread.
    TDWInterface(InterfaceEnv env, std::shared_ptr<IThreadPoster> poster);

private:
    // What the set-up has done so far, so a failure or a cancel undoes exactly that.
    struct Progress {
        bool stick = false;      // ANT_Init succeeded
        bool channel = false;    // assigned (and maybe opened)
        bool responses = false;  // response function assigned
        bool events = false;     // channel event function assigned
    };
    bool Step(const char* name, const std::function<bool()>& call, std::uint64_t generation);
    bool Wait(std::uint64_t generation);
    bool RunSetup(std::uint64_t generation);
    void Teardown();
    void SetBusy(bool busy);
    void SetConnected(bool connected);
    void ScanDevices();
    void HandleQueued(const AntQueued& item);

    std::unique_ptr<AntLibrary> lib_;
    std::shared_ptr<AntInbox> inbox_;
    AntPageDecoder pages_;
    Progress progress_;
    bool busy_ = false;
    bool connected_ = false;
    bool draining_ = false;
    std::uint64_t generation_ = 0;  // bumped by every open and close
    std::uint64_t dropped_ = 0;
    std::string loadError_;
};

}  // namespace pelm
