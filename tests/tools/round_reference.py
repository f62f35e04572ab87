#!/usr/bin/env python3
"""Outside reference for RoundToWhole: Python's round() rounds halves to even.

Prints COUNT lines "<value> <expected>" in float.hex notation, where value is a
Single (IEEE 754 binary32) and expected is round(value). The values come from a fixed
seed, so every run prints the same list: exact halves, their neighbours, ordinary
values, and random bit patterns over the whole finite range.

usage: round_reference.py [SEED] [COUNT]
"""
import random
import struct
import sys


def single(x):
    """x narrowed to the nearest binary32 value (returned as a Python float)."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def single_from_bits(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def next_single(x, direction):
    """The binary32 neighbour of x towards +inf (direction 1) or -inf (-1)."""
    bits = struct.unpack("<I", struct.pack("<f", x))[0]
    if x == 0.0:
        return single_from_bits(1) * direction
    if (x > 0) == (direction > 0):
        bits += 1
    else:
        bits -= 1
    return single_from_bits(bits)


def values(rng, count):
    out = []
    while len(out) < count:
        kind = len(out) % 5
        if kind == 0:    # exact halves, where the even rule decides
            out.append(single(rng.randint(-(1 << 22), 1 << 22) + 0.5))
        elif kind == 1:  # neighbours of a half
            half = rng.randint(-100000, 100000) + 0.5
            out.append(next_single(half, rng.choice((-1, 1))))
        elif kind == 2:  # ordinary measured-looking values
            out.append(single(rng.uniform(-2000.0, 2000.0)))
        elif kind == 3:  # small values around zero
            out.append(single(rng.uniform(-3.0, 3.0)))
        else:            # any finite binary32 value
            bits = rng.getrandbits(32)
            x = single_from_bits(bits)
            if x != x or x in (float("inf"), float("-inf")):
                continue
            out.append(x)
    return out


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 20261214
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = random.Random(seed)
    lines = []
    for x in values(rng, count):
        expected = float(round(x))  # exact: every whole binary32 value fits a double
        lines.append(f"{x.hex()} {expected.hex()}")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
