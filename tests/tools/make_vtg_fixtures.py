#!/usr/bin/env python3
"""Builds the small training files (.vtg) the reader tests use, byte by byte with
Python's struct module from the file-layout tables, independently of the C++ writer.

    make_vtg_fixtures.py [OUTDIR]                     every fixture (default: ../data/vtg)
    make_vtg_fixtures.py --corpus DIR                 a few seeds for the fuzz target
    make_vtg_fixtures.py --small-training FILE VERSION
                                                      the whole file of the small training
                                                      the writer test builds in C++ too

File: "MIL ", version word (unsigned), then chunks: type byte, record size word,
signed 32-bit record count, the records. Old layout (version below 0.8.5.0): a fixed
1024-byte header with NUL-terminated texts.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pack_records import (pack_curve, pack_header, pack_ini, pack_interval,  # noqa: E402
                          pack_raw, pack_stroke, pack_workout)

MAGIC = b"MIL "
VERSION = 0x01010301  # 1.1.3.1
HEADER_SIZE, INI_SIZE, STROKE_SIZE, CURVE_SIZE = 2380, 104, 84, 163
INTERVAL_SIZE, WORKOUT_SIZE, RAW_SIZE = 259, 16, 3


def start(version=VERSION):
    return MAGIC + struct.pack("<I", version)


def chunk(kind, size, count, records=b""):
    return struct.pack("<BHi", kind, size, count) + records


FIXTURE_HEADER = {
    "title": "Fixture",
    "name": "Ann Rower",
    "note": "Caf\u00e9 row",
    "date": 45000.5,
    "active": 1,
    "color": 0x0000FF,
    "pen_width": 2,
    "application": 2,
}


def header_chunk(values=None):
    return chunk(1, HEADER_SIZE, 1, pack_header(values or FIXTURE_HEADER))


def fixture_stroke(number, **extra):
    values = {
        "stroke_number": number, "power": 100.0 + number, "time": 2.5 * number,
        "stroke_length": 150.0, "distance": 10.0 * number, "energy": 400.0,
        "interval_number": 1, "drive_time": 0.75, "distance_per_stroke": 1000.0,
    }
    values.update(extra)
    return pack_stroke(values)


def fixture_curve(number):
    return pack_curve({"stroke_number": number, "has_data": 1,
                       "samples": [10 * k for k in range(1, 21)] + [200 - 10 * k for k in range(20)]})


def fixture_interval(number):
    return pack_interval({"number": number, "average_power": 150 + number, "average_rate": 24,
                          "time": 60, "distance": 250, "average_pulse": 140,
                          "curve": {"stroke_number": 0, "has_data": 1, "samples": [5, 6, 7]},
                          "stroke": {"stroke_number": 12, "power": 151.5}})


def old_header(version):
    """The fixed 1024-byte header of files older than 0.8.5.0."""
    block = bytearray(1024)

    def put(offset, data):
        block[offset:offset + len(data)] = data

    put(0, MAGIC)
    put(4, struct.pack("<I", version))
    put(8, b"C:\\" + b"x" * 257)              # fills all 260 bytes: read as 255
    put(268, struct.pack("<d", 36000.25))
    put(276, struct.pack("<i", 5000))
    put(280, bytes([5, 6]))
    put(282, b"Old session\0garbage")
    put(322, b"R" * 40)                       # fills its slot: no NUL
    put(362, b"Described")
    put(402, struct.pack("<d", 35999.5))
    put(410, b"Steady")
    put(430, b"Club race")
    put(450, b"n" * 256)                      # read as 255
    put(706, b"D:\\orig.ves")
    put(966, struct.pack("<d", 35000.0))
    put(974, struct.pack("<i", 12345))
    put(978, bytes([4, 6, 1, 7]))             # original codes, active, average flag 7
    put(982, struct.pack("<i", -5))           # read and dropped
    put(990, struct.pack("<i", 77))           # read and dropped
    put(994, struct.pack("<H", 9))            # read and dropped
    put(996, struct.pack("<i", 0x00FF00))
    put(1000, bytes([2]))
    put(1001, struct.pack("<i", 3))
    put(1005, bytes([1]))
    return bytes(block)


def fixtures():
    h = header_chunk()
    s = fixture_stroke
    return {
        # Every chunk; intervals and raw samples with count 0 are a bare head.
        "zero_counts.vtg": start() + h
            + chunk(2, INI_SIZE, 1, pack_ini({"weight": 75, "sprocket": 1}))
            + chunk(3, STROKE_SIZE, 1, s(1)) + chunk(4, CURVE_SIZE, 1, fixture_curve(1))
            + chunk(5, INTERVAL_SIZE, 0)
            + chunk(6, WORKOUT_SIZE, 1, pack_workout({"distance": 20.0, "time": 5.0}))
            + chunk(7, RAW_SIZE, 0),
        # An older, shorter stroke record: drive time and distance per stroke missing.
        "stroke_size76.vtg": start() + h + chunk(3, 76, 2, s(1)[:76] + s(2)[:76]),
        # A newer, longer stroke record: the tail is not ours.
        "stroke_size100.vtg": start() + h
            + chunk(3, 100, 2, s(1) + b"\xee" * 16 + s(2) + b"\xee" * 16),
        "chunk_type9.vtg": start() + h + chunk(9, 5, 3, b"\x09" * 15) + chunk(3, STROKE_SIZE, 1, s(1)),
        "chunk_type0.vtg": start() + h + chunk(0, 4, 2, b"\0" * 8) + chunk(3, STROKE_SIZE, 1, s(1)),
        "version0.vtg": start(0) + h,
        # Nothing is known of what followed the old header; the chunk reader meets the
        # file name at offset 8 and gives up.
        "old_080400.vtg": old_header(0x00080400),
        "chunked_080500.vtg": start(0x00080500) + h + chunk(2, INI_SIZE, 1, pack_ini({"weight": 70})),
        "header_only.vtg": start() + h,
        "saved_device.vtg": start() + header_chunk(SAVED_HEADER),
        "stroke_numbers.vtg": start() + h + chunk(3, STROKE_SIZE, 3,
                                                  s(0, power=500.0) + s(2, power=502.0) + s(9, power=509.0)),
        "curves_file_order.vtg": start() + chunk(4, CURVE_SIZE, 2, fixture_curve(7) + fixture_curve(1)),
        "intervals_raw.vtg": start()
            + chunk(5, INTERVAL_SIZE, 2, fixture_interval(1) + fixture_interval(2))
            + chunk(7, RAW_SIZE, 4, b"".join(pack_raw({"ticks": 1000 + i, "heart": i}) for i in range(1, 5))),
        "truncated_stroke.vtg": start() + h + chunk(3, STROKE_SIZE, 3, s(1) + s(2)[:40]),
        # Saves cut short between two records: read as far as they go.
        "missing_strokes.vtg": start() + h + chunk(3, STROKE_SIZE, 3, s(1) + s(2)),
        "missing_curves.vtg": start() + h + chunk(3, STROKE_SIZE, 3, s(1) + s(2) + s(3))
            + chunk(4, CURVE_SIZE, 3, fixture_curve(1) + fixture_curve(2)),
        "missing_intervals.vtg": start() + h
            + chunk(5, INTERVAL_SIZE, 3, fixture_interval(1) + fixture_interval(2)),
        # Cut inside a record: damaged.
        "truncated_curve.vtg": start() + h + chunk(4, CURVE_SIZE, 2, fixture_curve(1) + fixture_curve(2)[:100]),
        "truncated_interval.vtg": start() + h
            + chunk(5, INTERVAL_SIZE, 2, fixture_interval(1) + fixture_interval(2)[:7]),
        "truncated_raw.vtg": start() + h + chunk(7, RAW_SIZE, 5, b"\1" * 13),
        "negative_count.vtg": start() + h + chunk(3, STROKE_SIZE, -1, s(1)),
        "huge_raw_count.vtg": start() + h + chunk(7, RAW_SIZE, 0x7FFFFFFF, b"\1" * 30),
        "huge_interval_count.vtg": start() + h + chunk(5, INTERVAL_SIZE, 0x7FFFFFFF, fixture_interval(1)),
        "size0_count0.vtg": start() + h + chunk(3, 0, 0) + chunk(7, 0, 0),
        "size0_strokes.vtg": start() + h + chunk(3, 0, 5),
        "size0_curves.vtg": start() + h + chunk(4, 0, 5),
        "size0_intervals.vtg": start() + h + chunk(5, 0, 5),
        "size0_raw.vtg": start() + h + chunk(7, 0, 5),
        "bad_magic.vtg": b"MIL_" + struct.pack("<I", VERSION) + h,
        "truncated_header.vtg": start() + chunk(1, HEADER_SIZE, 1, pack_header(FIXTURE_HEADER)[:100]),
    }


# A training as the program saves it: its own name, save time, size and codes, a device
# and no original file. The name is a Windows path of another machine.
SAVED_HEADER = {
    "file_name": "C:\\Rowing\\Evening row.vtg", "save_time": 45356.6043402778, "data_size": 2563,
    "file_type": 5, "content_type": 6, "title": "Evening row", "name": "\u00c5sa Rower",
    "description": "Intervals 4x500", "date": 45355.375, "type": "Interval", "event": "Club race",
    "active": 1, "color": 0x0000FF, "pen_width": 2, "application": 2, "interface_type": 2,
    "protocol": 3, "device_text": "DV3 Interface 2.1",
}


CORPUS = ["zero_counts.vtg", "old_080400.vtg", "stroke_size76.vtg", "intervals_raw.vtg",
          "chunk_type9.vtg", "curves_file_order.vtg", "size0_count0.vtg", "truncated_stroke.vtg"]


def small_training(version):
    """The small training of the writer test, chunk by chunk as the writer stores it."""
    header = {
        "file_name": "/tmp/small.vtg", "save_time": 45001.25, "data_size": 1234,
        "file_type": 5, "content_type": 6, "title": "Small", "name": "Ann",
        "description": "Test row", "date": 45000.5, "type": "Steady", "event": "Club",
        "note": "Caf\u00e9", "org_file_name": "C:\\x.ves", "org_date": 44000.0,
        "org_size": 999, "org_file_type": 4, "org_content_type": 6, "active": 1,
        "current_stroke": 2, "color": 0x00FF00, "pen_style": 1, "pen_width": 2,
        "modified": 1, "display_mode": 0,  # 2 in memory, always stored as 0
        "interval_index": 1, "application": 2, "interface_type": 3, "protocol": 5,
        "device_text": "DV3", "guid": "{01234567-89ab-cdef-0123-456789abcdef}",
    }
    ini = {"weight": 80, "sprocket": 1, "limit_kind": 2, "start_value": 150, "rest_value": 10,
           "interval_by": 3, "work_time": 60, "rest_time": 30, "display": 1}
    strokes = [fixture_stroke(1), fixture_stroke(2, pulse=131.0, k_value=1.5)]
    curves = [fixture_curve(1), fixture_curve(2)]
    workout = {"distance": 2000.0, "time": 480.5, "energy": 50.25, "average_power": 104.5}
    raw = [pack_raw({"ticks": 60000 + i, "heart": 100 + i}) for i in range(1, 4)]
    return (start(version)
            + chunk(1, HEADER_SIZE, 1, pack_header(header))
            + chunk(2, INI_SIZE, 1, pack_ini(ini))
            + chunk(3, STROKE_SIZE, len(strokes), b"".join(strokes))
            + chunk(4, CURVE_SIZE, len(curves), b"".join(curves))
            + chunk(5, INTERVAL_SIZE, 1, fixture_interval(1))
            + chunk(6, WORKOUT_SIZE, 1, pack_workout(workout))
            + chunk(7, RAW_SIZE, len(raw), b"".join(raw)))


def write_all(folder, names=None):
    os.makedirs(folder, exist_ok=True)
    for name, data in fixtures().items():
        if names is not None and name not in names:
            continue
        if len(data) >= 3072:
            raise AssertionError(f"{name}: {len(data)} bytes, fixtures stay below 3 KB")
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main(argv):
    if len(argv) >= 2 and argv[1] == "--small-training":
        with open(argv[2], "wb") as f:
            f.write(small_training(int(argv[3], 0)))
        return 0
    if len(argv) >= 3 and argv[1] == "--corpus":
        write_all(argv[2], CORPUS)
        return 0
    here = os.path.dirname(os.path.abspath(__file__))
    write_all(argv[1] if len(argv) > 1 else os.path.join(here, "..", "data", "vtg"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
