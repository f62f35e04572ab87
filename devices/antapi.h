#pragma once
// The entry points of the ANT stick's library, as our program calls them. Only the
// declarations: the program never links them, it looks each one up by name in the
// library it loads at run time. The test stand-in library defines them from this file,
// so both sides agree on every signature.
#include <cstddef>
#include <cstdint>

extern "C" {

// The library writes each message into the buffer given when the function was assigned
// and then calls the function, on a thread of its own, with the channel and the
// message id (responses) or event code (channel events).
typedef bool (*AntResponseFunc)(unsigned char channel, unsigned char messageId);
typedef bool (*AntChannelEventFunc)(unsigned char channel, unsigned char event);

bool ANT_Init(unsigned char deviceNumber, unsigned int baudRate);
void ANT_Close();
bool ANT_ResetSystem();
void ANT_Nap(unsigned int milliseconds);
bool ANT_SetNetworkKey(unsigned char network, unsigned char* key);
bool ANT_SetTransmitPower(unsigned char power);
// description and serial: buffers of 256 bytes, filled with zero-terminated texts.
bool ANT_GetDeviceUSBInfo(unsigned char deviceNumber, unsigned char* description, unsigned char* serial);
bool ANT_GetDeviceUSBPID(unsigned short* pid);
bool ANT_AssignChannel(unsigned char channel, unsigned char channelType, unsigned char network);
bool ANT_UnAssignChannel(unsigned char channel);
bool ANT_SetChannelId(unsigned char channel, unsigned short deviceNumber, unsigned char deviceType,
                      unsigned char transmissionType);
bool ANT_SetChannelRFFreq(unsigned char channel, unsigned char frequency);
bool ANT_SetChannelPeriod(unsigned char channel, unsigned short period);
bool ANT_OpenChannel(unsigned char channel);
bool ANT_CloseChannel(unsigned char channel);
bool ANT_RequestMessage(unsigned char channel, unsigned char messageId);
void ANT_AssignResponseFunction(AntResponseFunc function, unsigned char* buffer);
void ANT_AssignChannelEventFunction(unsigned char channel, AntChannelEventFunc function, unsigned char* buffer);
void ANT_UnassignAllResponseFunctions();
unsigned char ANT_LibVersion();

}  // extern "C"

namespace pelm {

// Bytes of every buffer handed to the library; larger than any message it writes.
constexpr std::size_t AntLibraryBufferSize = 64;

// The resolved entry points; all are set when the library counts as loaded.
struct AntApi {
    decltype(&ANT_Init) Init = nullptr;
    decltype(&ANT_Close) Close = nullptr;
    decltype(&ANT_ResetSystem) ResetSystem = nullptr;
    decltype(&ANT_Nap) Nap = nullptr;
    decltype(&ANT_SetNetworkKey) SetNetworkKey = nullptr;
    decltype(&ANT_SetTransmitPower) SetTransmitPower = nullptr;
    decltype(&ANT_GetDeviceUSBInfo) GetDeviceUSBInfo = nullptr;
    decltype(&ANT_GetDeviceUSBPID) GetDeviceUSBPID = nullptr;
    decltype(&ANT_AssignChannel) AssignChannel = nullptr;
    decltype(&ANT_UnAssignChannel) UnAssignChannel = nullptr;
    decltype(&ANT_SetChannelId) SetChannelId = nullptr;
    decltype(&ANT_SetChannelRFFreq) SetChannelRFFreq = nullptr;
    decltype(&ANT_SetChannelPeriod) SetChannelPeriod = nullptr;
    decltype(&ANT_OpenChannel) OpenChannel = nullptr;
    decltype(&ANT_CloseChannel) CloseChannel = nullptr;
    decltype(&ANT_RequestMessage) RequestMessage = nullptr;
    decltype(&ANT_AssignResponseFunction) AssignResponseFunction = nullptr;
    decltype(&ANT_AssignChannelEventFunction) AssignChannelEventFunction = nullptr;
    decltype(&ANT_UnassignAllResponseFunctions) UnassignAllResponseFunctions = nullptr;
    decltype(&ANT_LibVersion) LibVersion = nullptr;
};

}  // namespace pelm
