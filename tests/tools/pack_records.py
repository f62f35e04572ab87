#!/usr/bin/env python3
"""Independent packer of the training-file records, written from the record tables
with Python's struct module (little-endian, no padding). Tests compare its bytes with
the C++ records, so a layout mistake cannot hide on both sides.

Import it (pack_header, pack_ini, pack_stroke, pack_curve, pack_interval, pack_raw,
pack_workout: dict -> bytes) or run it:

    pack_records.py KIND [FILE]     KIND one of header ini stroke curve interval raw workout;
                                    the dict as JSON from FILE or stdin; prints hex
    pack_records.py --batch [FILE]  a JSON list of [KIND, dict]; one hex line each

Every key is optional (missing numbers are 0, missing texts empty); an unknown key is
an error, so a misspelt key cannot pass unnoticed. Texts are given as Unicode and stored
as Windows-1252 short strings (length byte, characters, zero fill).

header (2380 bytes):
    file_name, save_time (float, TDateTime), data_size, file_type, content_type, title,
    name, description, date (TDateTime), type, event, note, org_file_name, org_date
    (TDateTime), org_size, org_file_type, org_content_type, active, reserved,
    current_stroke, color, pen_style, pen_width, modified, display_mode, interval_index,
    application, interface_type, protocol, device_text,
    guid (text "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", stored in the Windows layout)
ini (104 bytes, all integers):
    weight, gender, boat_type, machine_model, sprocket, limit_kind, limit_intervals,
    limit_time, limit_strokes, limit_distance, limit_energy, start_value, step_value,
    rest_value, interval_by, work_value, work_time, work_strokes, work_distance,
    work_energy, rest_value_entered, rest_time, rest_strokes, rest_distance,
    rest_energy, display
stroke (84 bytes):
    stroke_number, power, average_power, stroke_rate, target, time, stroke_length,
    distance, time500, energy, energy_sum, pulse, work_per_pulse, peak_force,
    peak_force_pos, peak_force_rel, drive_recovery_ratio, k_value, interval_number,
    interval_countdown, interval_power, drive_time, distance_per_stroke
curve (163 bytes):
    stroke_number, has_data, samples (list of at most 80 integers, zero-filled)
interval (259 bytes):
    number, average_power, average_rate, time, distance, average_pulse,
    curve (a curve dict), stroke (a stroke dict)
raw (3 bytes): ticks, heart
workout (16 bytes): distance, time, energy, average_power
"""
import json
import struct
import sys
import uuid

# (offset, key, format); format "s255" is a short string of 255 characters, "guid" a
# GUID in the Windows layout. Offsets are checked against the running sum.
HEADER = [
    (0, "file_name", "s255"),
    (256, "save_time", "d"),
    (264, "data_size", "i"),
    (268, "file_type", "B"),
    (269, "content_type", "B"),
    (270, "title", "s255"),
    (526, "name", "s255"),
    (782, "description", "s255"),
    (1038, "date", "d"),
    (1046, "type", "s255"),
    (1302, "event", "s255"),
    (1558, "note", "s255"),
    (1814, "org_file_name", "s255"),
    (2070, "org_date", "d"),
    (2078, "org_size", "i"),
    (2082, "org_file_type", "B"),
    (2083, "org_content_type", "B"),
    (2084, "active", "B"),
    (2085, "reserved", "B"),
    (2086, "current_stroke", "i"),
    (2090, "color", "i"),
    (2094, "pen_style", "B"),
    (2095, "pen_width", "i"),
    (2099, "modified", "B"),
    (2100, "display_mode", "B"),
    (2101, "interval_index", "i"),
    (2105, "application", "B"),
    (2106, "interface_type", "B"),
    (2107, "protocol", "B"),
    (2108, "device_text", "s255"),
    (2364, "guid", "guid"),
]

INI_KEYS = [
    "weight", "gender", "boat_type", "machine_model", "sprocket", "limit_kind",
    "limit_intervals", "limit_time", "limit_strokes", "limit_distance", "limit_energy",
    "start_value", "step_value", "rest_value", "interval_by", "work_value", "work_time",
    "work_strokes", "work_distance", "work_energy", "rest_value_entered", "rest_time",
    "rest_strokes", "rest_distance", "rest_energy", "display",
]
INI = [(4 * i, key, "i") for i, key in enumerate(INI_KEYS)]

STROKE = [
    (0, "stroke_number", "H"),
    (2, "power", "f"),
    (6, "average_power", "f"),
    (10, "stroke_rate", "f"),
    (14, "target", "f"),
    (18, "time", "f"),
    (22, "stroke_length", "f"),
    (26, "distance", "f"),
    (30, "time500", "f"),
    (34, "energy", "f"),
    (38, "energy_sum", "f"),
    (42, "pulse", "f"),
    (46, "work_per_pulse", "f"),
    (50, "peak_force", "f"),
    (54, "peak_force_pos", "f"),
    (58, "peak_force_rel", "f"),
    (62, "drive_recovery_ratio", "f"),
    (66, "k_value", "f"),
    (70, "interval_number", "H"),
    (72, "interval_countdown", "H"),
    (74, "interval_power", "H"),
    (76, "drive_time", "f"),
    (80, "distance_per_stroke", "f"),
]

CURVE = [(0, "stroke_number", "H"), (2, "has_data", "B"), (3, "samples", "80H")]

INTERVAL = [
    (0, "number", "H"),
    (2, "average_power", "H"),
    (4, "average_rate", "H"),
    (6, "time", "H"),
    (8, "distance", "H"),
    (10, "average_pulse", "H"),
    (12, "curve", "curve"),
    (175, "stroke", "stroke"),
]

RAW = [(0, "ticks", "H"), (2, "heart", "B")]
WORKOUT = [(0, "distance", "f"), (4, "time", "f"), (8, "energy", "f"), (12, "average_power", "f")]


def _short_string(text, capacity):
    raw = text.encode("cp1252")
    if len(raw) > capacity:
        raise ValueError(f"text longer than {capacity} characters: {text!r}")
    return bytes([len(raw)]) + raw + bytes(capacity - len(raw))


def _guid(text):
    return uuid.UUID(text).bytes_le if text else bytes(16)


def _pack(table, size, values):
    unknown = set(values) - {key for _, key, _ in table}
    if unknown:
        raise KeyError(f"unknown keys: {sorted(unknown)}")
    out = bytearray()
    for offset, key, fmt in table:
        if offset != len(out):
            raise AssertionError(f"{key}: table offset {offset}, packed {len(out)}")
        value = values.get(key)
        if fmt[0] == "s" and fmt[1:].isdigit():
            out += _short_string(value or "", int(fmt[1:]))
        elif fmt == "guid":
            out += _guid(value or "")
        elif fmt == "80H":
            samples = list(value or [])
            if len(samples) > 80:
                raise ValueError("a curve holds 80 samples")
            out += struct.pack("<80H", *(samples + [0] * (80 - len(samples))))
        elif fmt == "curve":
            out += pack_curve(value or {})
        elif fmt == "stroke":
            out += pack_stroke(value or {})
        else:
            out += struct.pack("<" + fmt, value if value is not None else 0)
    if len(out) != size:
        raise AssertionError(f"record packed to {len(out)} bytes, expected {size}")
    return bytes(out)


def pack_header(values):
    return _pack(HEADER, 2380, values)


def pack_ini(values):
    return _pack(INI, 104, values)


def pack_stroke(values):
    return _pack(STROKE, 84, values)


def pack_curve(values):
    return _pack(CURVE, 163, values)


def pack_interval(values):
    return _pack(INTERVAL, 259, values)


def pack_raw(values):
    return _pack(RAW, 3, values)


def pack_workout(values):
    return _pack(WORKOUT, 16, values)


PACKERS = {
    "header": pack_header,
    "ini": pack_ini,
    "stroke": pack_stroke,
    "curve": pack_curve,
    "interval": pack_interval,
    "raw": pack_raw,
    "workout": pack_workout,
}


def _load(path):
    data = open(path, "rb").read() if path else sys.stdin.buffer.read()
    return json.loads(data.decode("utf-8"))


def main(argv):
    if len(argv) >= 2 and argv[1] == "--batch":
        for kind, values in _load(argv[2] if len(argv) > 2 else None):
            print(PACKERS[kind](values).hex())
        return 0
    if len(argv) < 2 or argv[1] not in PACKERS:
        print(__doc__, file=sys.stderr)
        return 2
    print(PACKERS[argv[1]](_load(argv[2] if len(argv) > 2 else None)).hex())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
