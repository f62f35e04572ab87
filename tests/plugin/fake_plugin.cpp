// A plug-in for the tests: appends one line per call to the file named by
// PELM_PLUGIN_LOG, and writes through every pointer it gets, as a careless plug-in might.
// Built with PELM_PULSE_ONLY it exports Plugin_OnPulse alone.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "windows/row/pelm_plugin.h"

namespace {

// Lets the compiler check each call's arguments against its format string.
void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The log is opened, appended to and closed on every line, so each line is on disk once the call
// returns; with PELM_PLUGIN_LOG unset, or a file that cannot be opened, nothing is logged.
void Line(const char* format, ...) {
    const char* name = std::getenv("PELM_PLUGIN_LOG");
    if (!name) return;
    std::FILE* f = std::fopen(name, "a");
    if (!f) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Plugin_OnPulse(int32_t heart_raw, float wheel_seconds) {
    // The wheel time is printed with four decimals, so a test can compare the text exactly.
    Line("OnPulse %d %.4f", static_cast<int>(heart_raw), static_cast<double>(wheel_seconds));
}

#ifndef PELM_PULSE_ONLY
__attribute__((visibility("default"))) void Plugin_OnLoad(uint32_t window, const char* description) {
    Line("OnLoad %u %s", static_cast<unsigned>(window), description ? description : "(null)");
}

__attribute__((visibility("default"))) void Plugin_OnConnect(const PelmVtgHeader* header,
                                                             const PelmVtgIni* settings) {
    const int titleAt = 270;  // length byte, then the characters
    const int length = header->bytes[titleAt];
    // %.* prints exactly length characters, so the title needs no terminating zero.
    Line("OnConnect %.*s %d", length, reinterpret_cast<const char*>(header->bytes + titleAt + 1),
         static_cast<int>(settings->v[5]));
    // Writes into data it was given as const: a test can then see whether the change reaches
    // anything the host reads afterwards.
    const_cast<PelmVtgHeader*>(header)->bytes[titleAt + 1] = 'X';
    const_cast<PelmVtgIni*>(settings)->v[5] = 99;
}

__attribute__((visibility("default"))) void Plugin_OnStroke(const PelmVtgForceCurve* curve) {
    // Only the first sample is logged, along with the curve's number and its has_data flag.
    Line("OnStroke %u %u %u", static_cast<unsigned>(curve->number), static_cast<unsigned>(curve->has_data),
         static_cast<unsigned>(curve->sample[0]));
}

__attribute__((visibility("default"))) void Plugin_OnRecover(const PelmVtgStrokeData* stroke) {
    Line("OnRecover %u %g %g %g", static_cast<unsigned>(stroke->number), static_cast<double>(stroke->power),
         static_cast<double>(stroke->time), static_cast<double>(stroke->distance));
    // Overwrites the stroke's power through a const pointer, just as OnConnect overwrites the
    // header and settings.
    const_cast<PelmVtgStrokeData*>(stroke)->power = 9999;
}

__attribute__((visibility("default"))) void Plugin_OnClose(const PelmVtgWorkout* workout) {
    Line("OnClose %g %g %g", static_cast<double>(workout->distance), static_cast<double>(workout->time),
         static_cast<double>(workout->energy));
}

// The last call the log should show.
__attribute__((visibility("default"))) void Plugin_OnUnload(void) { Line("OnUnload"); }
#endif

}  // extern "C"
