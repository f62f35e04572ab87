/* The plug-in interface of the row window, for plug-in authors.
 *
 * A plug-in is a shared library named "plugin.so" in the user data folder
 * (<documents>/<company>/<product>/). The program loads it when a row window is created
 * and releases it when that window is destroyed; every new row window loads it again
 * (a library that stays mapped keeps its static data between windows). It is loaded only
 * when it is a regular file owned by the user (or root) and not writable by group or
 * others.
 *
 * Every entry point is optional and looked up by its exact name. They use C linkage and
 * the platform's default calling convention (System V on x86-64 Linux, cdecl on i386
 * Linux), are called on the program's user-interface thread, and their results are
 * ignored. Records are little-endian and packed to 1 byte; texts are single-byte
 * (Windows-1252) and zero-terminated. Every pointer is valid for the duration of the call
 * only and points to a copy: nothing a plug-in does to it reaches the session. A plug-in
 * runs inside the program: a crash in it ends the program, and no C++ exception may leave
 * an entry point.
 */
#ifndef PELM_PLUGIN_H
#define PELM_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)
/* The session header; field layout as the .vtg file's header record. */
typedef struct { uint8_t bytes[2380]; } PelmVtgHeader;
/* The session settings: weight, gender, boat type, machine model, sprocket, limit kind
   and the limits, step test, interval settings, display. */
typedef struct { int32_t v[26]; } PelmVtgIni;
typedef struct {
    uint16_t number;
    uint8_t has_data;
    uint16_t sample[80]; /* N */
} PelmVtgForceCurve;
typedef struct {
    uint16_t number;
    float power, avg_power, rate, target, time, length, distance, est500, energy_per_stroke,
        energy_sum, pulse, work_per_pulse, peak_force, peak_pos, rel_peak_pos, drive_recover, k;
    uint16_t interval_number, interval_countdown, interval_power;
    float drive_time, distance_per_stroke;
} PelmVtgStrokeData;
typedef struct { float distance, time, energy, avg_power; } PelmVtgWorkout;
#pragma pack(pop)

/* At load. window: on X11 the window id of the program window that holds the row
   window (the row window itself is no native window of its own), 0 where there is no
   such id (Wayland, offscreen). description: "<file description> <version>", NULL when
   empty. */
typedef void (*PelmPluginOnLoad)(uint32_t window, const char* description);
/* The device opened: the session's header and settings. */
typedef void (*PelmPluginOnConnect)(const PelmVtgHeader* header, const PelmVtgIni* settings);
/* Every raw wheel pulse: the raw heart value and the pulse interval in seconds as the
   device delivered them. */
typedef void (*PelmPluginOnPulse)(int32_t heart_raw, float wheel_seconds);
/* The end of each drive: its force curve. */
typedef void (*PelmPluginOnStroke)(const PelmVtgForceCurve* curve);
/* Each stored stroke, rounded: whole numbers for power, rate, length, energy, pulse and
   forces, eighths for times, distances and ratios. */
typedef void (*PelmPluginOnRecover)(const PelmVtgStrokeData* stroke);
/* The device closed: the session summary, rounded to eighths. */
typedef void (*PelmPluginOnClose)(const PelmVtgWorkout* workout);
/* Last call before the library is released. */
typedef void (*PelmPluginOnUnload)(void);

#ifdef __cplusplus
}
#endif

#endif /* PELM_PLUGIN_H */
