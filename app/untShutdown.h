#pragma once
// Switching the computer off after a finished rowing session, behind an interface so that
// tests install a recorder and never switch anything off.
#include <functional>
#include <string>

namespace pelm {

class IPowerOff {
public:
    virtual ~IPowerOff() = default;
    // Asks the system to switch off in delaySeconds, telling logged-in users why.
    // False when the request was refused or could not be made.
    virtual bool PowerOff(const std::string& message, int delaySeconds) = 0;
};

// logind on the system bus: the wall message, then a power-off scheduled delaySeconds
// from now. Only where logind cannot be reached (no D-Bus in this build, no system bus,
// no logind) the fallback runs: "systemctl poweroff" started with an argument list. A
// refusal by logind (for example by its access policy) is logged and stays a refusal.
class SystemPowerOff : public IPowerOff {
public:
    SystemPowerOff();
    bool PowerOff(const std::string& message, int delaySeconds) override;
    std::function<bool()> Fallback;
};

// The installed power-off (SystemPowerOff until replaced); nullptr restores it. Not owned.
IPowerOff& PowerOffService();
void SetPowerOffService(IPowerOff* service);

// "Done rowing. Shutdown initiated by <FileDescription>."
std::string ShutdownMessage();

// Set by the row window when a finished session asks for the computer to be switched off.
extern bool ShutdownAfterRowing;

// Run once after the event loop ended: switches off in 10 seconds when asked to.
// True when a power-off was requested.
bool ShutdownIfRequested();

}  // namespace pelm
