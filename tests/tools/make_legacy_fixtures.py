#!/usr/bin/env python3
"""Builds the small files of the older formats the reader tests use, byte by byte with
Python's struct module from the record layouts, independently of the C++ writers.

    make_legacy_fixtures.py [OUTDIR]          every fixture (default: ../data/legacy)
    make_legacy_fixtures.py --corpus DIR      the same files as fuzz seeds

Formats: session file .ves (user block 106, strokes of 32, curves of 80, intervals of 12,
summary of 26), stroke file .vtr (218), binary user file .ini (106), QiLo text .qlo, the
MkIV monitor dumps .mki (76), .mkr (200), .mks, and desktop files .ved (INI text).
All integers little-endian.
"""
import os
import struct
import sys

# ---- Legacy records ----------------------------------------------------------------

USER_CONSTANTS = bytes([2, 3, 10, 11, 0, 9, 4, 6, 0, 0])
USER_TRAILER = [11, 0, 15, 0, 1, 3, 0, 0]
# The 21 settings words stored at offset 46, in settings order from the session limit kind.
SETTINGS_WORDS = ["limit_kind", "limit_intervals", "limit_time", "limit_strokes",
                  "limit_distance", "limit_energy", "start_value", "step_value", "rest_value",
                  "interval_by", "work_value", "work_time", "work_strokes", "work_distance",
                  "work_energy", "rest_value_entered", "rest_time", "rest_strokes",
                  "rest_distance", "rest_energy", "display"]


def user_block(name, weight, gender, boat_type, machine_model, sprocket, **words):
    raw = name.encode("cp1252")[:8]
    block = bytes([len(raw)]) + raw.ljust(8, b"\0") + USER_CONSTANTS + bytes(3)
    block += struct.pack("<5h", weight, gender, boat_type, machine_model, sprocket)
    block += bytes(14)
    unknown = set(words) - set(SETTINGS_WORDS)
    assert not unknown, unknown
    block += struct.pack("<21H", *[words.get(k, 0) for k in SETTINGS_WORDS])
    block += bytes(2) + struct.pack("<8H", *USER_TRAILER)
    assert len(block) == 106
    return block


def legacy_stroke(number, power=0, average_power=0, rate=0, target=0, time=0, length=0,
                  distance=0, time500=0, energy=0, energy_sum=0, pulse=0, work_per_pulse=0,
                  interval_number=0, countdown=0, interval_power=0):
    record = struct.pack("<16H", number, power, average_power, rate, target, time, length,
                         distance, time500, energy, energy_sum, pulse, work_per_pulse,
                         interval_number, countdown, interval_power)
    assert len(record) == 32
    return record


def legacy_curve(samples):
    assert len(samples) <= 80
    return bytes(samples).ljust(80, b"\0")


def legacy_interval(number, power, rate, time, distance, pulse):
    return struct.pack("<6H", number, power, rate, time, distance, pulse)


def legacy_summary(distance, time, energy_j, average_power):
    return struct.pack("<4f", distance, time, energy_j, average_power) + bytes(10)


FIXTURE_USER = dict(name="Ann", weight=75, gender=1, boat_type=3, machine_model=3, sprocket=0,
                    limit_kind=2, limit_distance=2000, interval_by=3, work_time=60,
                    rest_time=30, display=1)


def fixture_stroke(i):
    return legacy_stroke(i, power=100 + i, average_power=100, rate=24, time=3 * i, length=150,
                         distance=10 * i, time500=120, energy=400, energy_sum=2 * i, pulse=140,
                         work_per_pulse=3, interval_number=1, countdown=10, interval_power=110)


def fixture_curve_bytes(i):
    # Rises to a peak of 100 + i units at sample 20, then falls to 0.
    return [min(5 * k, 100 + i) for k in range(21)] + [max(100 + i - 5 * k, 0) for k in range(1, 30)]


def ves_file(strokes, intervals, summary, numbers=None, paired=None):
    """strokes: count N; intervals: list of (power, rate, time, distance, pulse);
    numbers: the numbers stored in the stroke part (default 1..N); paired: the strokes
    stored with their curves (default all)."""
    numbers = numbers or list(range(1, strokes + 1))
    paired = paired or list(range(1, strokes + 1))
    data = user_block(**FIXTURE_USER)
    data += fixture_stroke(strokes) if strokes else bytes(32)
    data += bytes(32)
    for n in numbers:
        data += fixture_stroke(n)
    data += bytes(80)
    for i in paired:
        data += fixture_stroke(i) + legacy_curve(fixture_curve_bytes(i))
    data += bytes(112 * (199 - len(paired)))
    if intervals:
        last = len(intervals)
        data += legacy_interval(last, *intervals[-1]) + bytes(12)
        for k, values in enumerate(intervals[:-1]):
            data += legacy_interval(k + 1, *values)
    else:
        data += bytes(24)
    data += summary
    return data


def vtr_file():
    stroke = legacy_stroke(1, power=250, average_power=240, rate=28, time=4, length=160,
                           distance=9, time500=105, energy=600, energy_sum=1, pulse=150,
                           work_per_pulse=4, interval_number=1, countdown=5, interval_power=260)
    # 200, 0, 0: the zeros after a value above 750 N are the sensor's overflow.
    curve = legacy_curve([50, 100, 150, 200, 0, 0, 60])
    return stroke + curve + user_block(**FIXTURE_USER)


# ---- MkIV dumps --------------------------------------------------------------------

def mkiv_header(kind, with_curve, strokes, intervals, versions=(3, 2, 1, 7)):
    return b"MkIV" + bytes([0, kind]) + bytes(versions) + struct.pack("<3H", with_curve, strokes, intervals)


def mkiv_user(boat_type, sprocket_teeth, weight):
    return bytes([boat_type, sprocket_teeth, weight, 0])


def mkiv_workout(kind, intervals=0, limit_min=0, limit_sec=0, distance=0, energy=0, strokes=0,
                 work_distance=0, rest_distance=0, work_energy=0, rest_energy=0, work_strokes=0,
                 rest_strokes=0, work_min=0, work_sec=0, rest_min=0, rest_sec=0):
    block = bytes([kind, intervals, limit_min, limit_sec])
    block += struct.pack("<3H", distance, energy, strokes) + bytes(2)
    block += struct.pack("<6H", work_distance, rest_distance, work_energy, rest_energy,
                         work_strokes, rest_strokes)
    block += bytes([work_min, rest_min, work_sec, rest_sec])
    assert len(block) == 28
    return block


def mkiv_stroke(number, power10, time_ms, distance_mm, k=0, drive_time=0, energy10=0,
                ratio100=0, time500_10=0, wpp10=0, length=0, rate=0, pulse=0, interval=0,
                energy_sum=0, average_power10=0, interval_time10=0, interval_power=0,
                interval_distance=0):
    record = struct.pack("<IIHHHHHH", k, drive_time, 0, energy10, power10, ratio100, time500_10, wpp10)
    record += bytes([length, rate, pulse, interval]) + struct.pack("<HH", 0, number)
    record += struct.pack("<IIIHHHH", distance_mm, energy_sum, time_ms, average_power10,
                          interval_time10, interval_power, interval_distance)
    assert len(record) == 48
    return record


def mkiv_curve(samples):
    return bytes(samples).ljust(76, b"\0")


def mkiv_interval(time10, power10, distance):
    return struct.pack("<3H", time10, power10, distance) + bytes(2)


def mkiv_summary(distance_mm, energy, time_ms, average_power10):
    return (struct.pack("<III", distance_mm, energy, time_ms) + bytes(2)
            + struct.pack("<H", average_power10)).ljust(216, b"\0")


SKIPPED = bytes(range(28))  # skipped by the reader whatever it holds


def mki_file(kind_byte=0, sprocket_teeth=10):
    return (mkiv_header(kind_byte, 0, 0, 0) + SKIPPED + mkiv_user(2, sprocket_teeth, 82)
            + mkiv_workout(4, limit_min=30, limit_sec=15))


def mkr_file():
    stroke = mkiv_stroke(1, 2315, 61500, 9500, k=1500000000, drive_time=85000, energy10=4321,
                         ratio100=250, time500_10=1055, wpp10=31, length=140, rate=27, pulse=151,
                         interval=1, energy_sum=12345, average_power10=2200)
    return (mkiv_header(1, 1, 1, 0) + SKIPPED + mkiv_user(0, 11, 90)
            + mkiv_workout(1, strokes=500) + stroke + mkiv_curve([10, 20, 40, 30]))


def mks_file():
    # Interval kind 20 (by time): work 2 min 30 s, rest 1 min 0 s, 3 intervals.
    workout = mkiv_workout(20, intervals=3, work_min=2, work_sec=30, rest_min=1, rest_sec=0)
    strokes = [mkiv_stroke(1, 2315, 61500, 9000, length=140, rate=26, interval=1,
                           interval_time10=600, interval_power=200, interval_distance=75),
               mkiv_stroke(2, 2400, 63800, 17500, length=142, rate=27, interval=1,
                           interval_time10=575, interval_power=200, interval_distance=70)]
    curves = [mkiv_curve([0, 20, 60, 40, 10]), mkiv_curve([0, 30, 80, 50, 10])]
    data = mkiv_header(2, 2, 2, 3) + SKIPPED + mkiv_user(1, 10, 77) + workout
    for s, c in zip(strokes, curves):
        data += s + c
    data += b"".join(strokes)
    # With 3 intervals announced the reader takes the records for indexes 1 and 2.
    data += mkiv_interval(1505, 2012, 520) + mkiv_interval(1498, 1987, 515)
    data += mkiv_summary(17500, 98765, 63800, 2357)
    return data


# ---- QiLo text ---------------------------------------------------------------------

CRLF = "\r\n"
HEAD = "Date 1/2/2024" + CRLF + "Time: 3:04:05 PM" + CRLF
STROKE_HEADINGS = ["Number         ", "Power /stroke  ", "Power (average)", "Stroke rate    ",
                   "Target         ", "Time           ", "Strokelenght   ", "Distance       ",
                   "est. 500m time ", "Energy /stroke", "Energy (total)", "Pulse       ",
                   "Power /pulse ", "Int. Number", "Int. Countdown ", "Int. Power "]


def qlo_strokes(rows):
    text = HEAD + "".join(h + "\t" for h in STROKE_HEADINGS) + CRLF
    for row in rows:
        text += "".join(str(v).rjust(7) + "\t" for v in row) + CRLF
    return text.encode("cp1252")


def qlo_intervals(rows):
    text = HEAD + "Power   Rate   Time     Distance     Hartbeat" + CRLF
    for row in rows:
        text += "".join(str(v).rjust(6) + "\t" for v in row) + CRLF
    return text.encode("cp1252")


def qlo_curves(rows):
    text = HEAD
    for number, samples in rows:
        text += "Number %d\t " % number + "".join("%d\t" % s for s in samples) + CRLF
    return text.encode("cp1252")


def stroke_row(n):
    return [n, 200 + n, 190, 25, 0, 3 * n, 150, 9 * n, 110, 500, n, 140, 4, 1, 30 - n, 210]


def curve_samples(first):
    # 4 is the code of a zero sample; 3 stays 3.
    return [first, 3] + [4] * 2 + [100 + k for k in range(40)] + [4] * 36


# ---- Desktop files -----------------------------------------------------------------

DESKTOP_LISTED = ("[Position]\r\nLeft=-1\r\nTop=-1\r\nWidth=-1\r\nHeight=-1\r\n\r\n"
                  "[Windows]\r\n0=Browse\r\n1=a.vtg\r\n2=Session\r\n3=/home/ann/rows/b.vtg\r\n"
                  "\r\n[a.vtg]\r\nLeft=0\r\n")
DESKTOP_SECTIONS = ("[Window_1]\r\nType=6\r\n\r\n[Window_2]\r\nType=3\r\n\r\n"
                    "[Window_4]\r\nType=6\r\n")


def fixtures():
    ves_intervals = [(150, 24, 60, 250, 130), (160, 26, 65, 270, 135)]
    return {
        "session.ves": ves_file(3, ves_intervals, legacy_summary(30.0, 9.0, 1200.0, 133.0)),
        "no_summary.ves": ves_file(3, [], legacy_summary(0.0, 0.0, 0.0, 0.0)),
        "misnumbered.ves": ves_file(3, [], legacy_summary(30.0, 9.0, 1200.0, 133.0), numbers=[1, 7, 3],
                                    paired=[1, 3]),
        "stroke.vtr": vtr_file(),
        "user.ini": user_block(**FIXTURE_USER),
        "user.mki": mki_file(),
        "kind1.mki": mki_file(kind_byte=1),
        "stroke.mkr": mkr_file(),
        "session.mks": mks_file(),
        "strokes.qlo": qlo_strokes([stroke_row(1), stroke_row(2), stroke_row(3)]),
        "intervals.qlo": qlo_intervals([(210, 24, 60, 250, 130), (190, 22, 58, 240, 128)]),
        "curves.qlo": qlo_curves([(1, curve_samples(50)), (3, curve_samples(60))]),
        "user.qlo": (HEAD + "Weight=75" + CRLF).encode("cp1252"),
        "short.qlo": (HEAD + "abc" + CRLF).encode("cp1252"),
        "bad_number.qlo": qlo_strokes([stroke_row(1), [2, "12x"] + stroke_row(2)[2:]]),
        "headings_only.qlo": qlo_strokes([]),
        "listed.ved": DESKTOP_LISTED.encode("cp1252"),
        "sections.ved": DESKTOP_SECTIONS.encode("cp1252"),
    }


def write_all(outdir):
    os.makedirs(outdir, exist_ok=True)
    for name, data in fixtures().items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)


def main(argv):
    if len(argv) >= 2 and argv[0] == "--corpus":
        write_all(argv[1])
        return 0
    here = os.path.dirname(os.path.abspath(__file__))
    write_all(argv[0] if argv else os.path.join(here, "..", "data", "legacy"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
