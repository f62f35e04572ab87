// The device set-up table of the connect flow: which interface class each interface type
// builds, what of the session and the tuning it takes, the protocols it adds and the events
// wired at creation.
#include <algorithm>
#include <stdexcept>

#include "devices/untInterfaceD3.h"
#include "devices/untInterfaceDV.h"
#include "devices/untInterfaceDW.h"
#include "devices/untInterfaceMK.h"
#include "devices/untInterfaceYD.h"
#include "devices/untInterfaceYR.h"
#include "windows/row/row_connect.h"

namespace pelm {

namespace {

template <class T>
InterfacePtr<TInterface> Make(InterfaceEnv env, const InterfaceDeps&) {
    return InterfacePtr<TInterface>(TInterface::Create<T>(std::move(env)).release());
}

// The USB adapters find their ports (and the adapter's serial number) by USB ids.
template <class T>
InterfacePtr<TInterface> MakeUsb(InterfaceEnv env, const InterfaceDeps& deps) {
    return InterfacePtr<TInterface>(TInterface::Create<T>(std::move(env), deps.UsbPorts).release());
}

InterfacePtr<TInterface> MakeWireless(InterfaceEnv env, const InterfaceDeps& deps) {
    // Without a way back to this thread the library's callbacks could never be handled.
    if (!deps.Poster) throw std::invalid_argument("The wireless interface needs a thread poster");
    return InterfacePtr<TInterface>(TInterface::Create<TDWInterface>(std::move(env), deps.Poster).release());
}

constexpr unsigned FrameEvents = EventsCommon | EventsProtocolError | EventsRawData;

const std::array<InterfaceSetup, 6> Table = {{
    {1, "TDVInterface", &Make<TDVInterface>, true, true, {dvpDOS, dvpDvw}, FrameEvents, true},
    {2, "TD3Interface", &MakeUsb<TD3Interface>, true, true, {dvpDV3W}, FrameEvents, true},
    {3, "TYRInterface", &MakeUsb<TYRInterface>, false, false, {}, EventsCommon | EventsMonitor | EventsProtocolError, false},
    {4, "TMKInterface", &Make<TMKInterface>, false, false, {dvpMkIV}, EventsCommon | EventsProtocolError, true},
    {5, "TYDInterface", &Make<TYDInterface>, false, false, {}, FrameEvents, true},
    {6, "TDWInterface", &MakeWireless, true, false, {dvpDV3WI}, FrameEvents, true},
}};

}  // namespace

const std::array<InterfaceSetup, 6>& InterfaceSetupTable() { return Table; }

const InterfaceSetup* FindInterfaceSetup(std::uint8_t type) {
    for (const InterfaceSetup& row : Table)
        if (row.Type == type) return &row;
    return nullptr;
}

void ApplySessionValues(TInterface& iface, const TVtgIni& ini) {
    iface.BoatType = static_cast<TPelmBoatType>(std::clamp(ini.BoatType, 0, static_cast<int>(dvb8cd)));
    iface.Cog = ini.Sprocket + 10;
    iface.Weight = ini.Weight;
}

void ConfigureInterface(TInterface& iface, const InterfaceSetup& setup, const TVtgIni& ini,
                        const RowConnectSettings& settings) {
    auto* dv = dynamic_cast<TDVInterface*>(&iface);
    if (setup.SessionValues) {
        ApplySessionValues(iface, ini);
        if (dv) {
            const RowTuning& t = settings.Tuning;
            dv->Inertia = t.Inertia / 1000000.0 + 0.1;
            dv->StrokeTrigger = t.StrokeTrigger;
            dv->ThresHold = t.ThresHold;
            if (t.Tension != 0) dv->Tension = t.Tension;
            dv->Magnets = ini.MachineModel == 1 ? 3 : 4;
        }
    }
    if (setup.FrameProperties) {
        iface.Debug = true;
        if (dv) {
            dv->DemoFast = settings.Tuning.DemoFast;
            dv->StrictProtocol = settings.StrictProtocol;
            dv->RawHeartRate = settings.RawHeartRate;
        }
    }
    if (auto* dw = dynamic_cast<TDWInterface*>(&iface)) dw->AntLibraryName = settings.AntLibraryName;
    for (int p = 0; p < PelmProtocolCount; ++p) {
        const auto protocol = static_cast<TPelmProtocol>(p);
        if (setup.AddedProtocols.contains(protocol)) iface.ProtocolSet.insert(protocol);
    }
}

}  // namespace pelm
