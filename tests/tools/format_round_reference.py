#!/usr/bin/env python3
"""Reference for the rounding of the number formatters.

Every line is "kind value n expected [name]", the value written as its shortest repr
(the text that reads back to the same double), '.' as decimal separator:
  f  Format("%.<n>f"): the exact binary value (decimal.Decimal(x)) rounded half away
     from zero (ROUND_HALF_UP) to n decimals, but to no more than 18 significant digits
  e  Format("%.<n>e"): the exact value rounded to n significant digits, "d.ddE+ddd"
  p  FormatFloat("0.<n zeros>"): the exact value first rounded to 15 significant
     digits, then those digits to n decimals, both half away from zero
  s  FloatToStr (n unused): the exact value rounded to 15 significant digits, general form
  x  the exact decimal expansion (n unused): "<digits>E<exponent>" for 0.<digits> x 10^exponent
A rounded result that is zero has no minus sign. The named cases are checked here
first; a mismatch exits with status 1.
"""
import decimal
import random
import struct
import sys
from decimal import Decimal, ROUND_HALF_UP

WIDE = decimal.Context(prec=100, rounding=ROUND_HALF_UP)


def significant(x, digits):
    return decimal.Context(prec=digits, rounding=ROUND_HALF_UP).plus(Decimal(x))


def unsigned_zero(q):
    return abs(q) if q == 0 else q


def fixed(x, places):
    exact = Decimal(x)
    quantum = -places if exact == 0 else max(-places, exact.adjusted() - 17)
    q = exact.quantize(Decimal(1).scaleb(quantum), rounding=ROUND_HALF_UP, context=WIDE)
    q = unsigned_zero(q).quantize(Decimal(1).scaleb(-places), context=WIDE)
    return format(q, "f")


def exponent_form(x, precision):
    q = unsigned_zero(significant(x, precision))
    if q == 0:
        digits, exp = "0" * precision, 0
    else:
        digits = "".join(map(str, q.as_tuple().digits)).ljust(precision, "0")[:precision]
        exp = q.adjusted()
    text = digits[0] + ("." + digits[1:] if precision > 1 else "")
    sign = "-" if q < 0 else ""
    return f"{sign}{text}E{'-' if exp < 0 else '+'}{abs(exp):03d}"


def pattern(x, places):
    q = significant(x, 15).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP,
                                   context=WIDE)
    return format(unsigned_zero(q), "f")


def float_to_str(x):
    q = unsigned_zero(significant(x, 15))
    if q == 0:
        return "0"
    sign, digits, _ = q.as_tuple()
    digits = "".join(map(str, digits)).rstrip("0")
    exp = q.adjusted()
    minus = "-" if sign else ""
    if exp >= 15 or exp < -4:
        mantissa = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        return f"{minus}{mantissa}E{exp}"
    if exp < 0:
        return f"{minus}0.{'0' * (-exp - 1)}{digits}"
    whole = digits[:exp + 1].ljust(exp + 1, "0")
    fraction = digits[exp + 1:]
    return f"{minus}{whole}" + (f".{fraction}" if fraction else "")


def expansion(x):
    t = Decimal(x).as_tuple()
    digits = "".join(map(str, t.digits))  # no leading zeros for a value other than 0
    return f"{digits.rstrip('0')}E{len(digits) + t.exponent}"


KINDS = {"f": fixed, "e": exponent_form, "p": pattern, "s": lambda x, n: float_to_str(x)}


def widened(x):  # a float (single) widened to double
    return struct.unpack("<f", struct.pack("<f", x))[0]


# Results of the original runtime.
NAMED = [
    ("shortest_form_would_round_up", "f", 1.005, 2, "1.00"),
    ("stored_below_the_half", "f", 2.675, 2, "2.67"),
    ("widened_float_keeps_its_value", "f", widened(2.675), 2, "2.67"),
    ("exact_half_whole", "f", 250.5, 0, "251"),
    ("exact_negative_half", "f", -250.5, 0, "-251"),
    ("exact_half_at_two_places", "f", 0.125, 2, "0.13"),
    ("exact_half_at_one_place", "f", 0.25, 1, "0.3"),
    ("exact_half_of_a_small_number", "f", 2.5, 0, "3"),
    ("tiny_negative_shows_no_minus", "f", -0.0004, 3, "0.000"),
    ("eighteen_digits_at_most", "f", 1e15 + 0.125, 3, "1000000000000000.130"),
    ("scientific_exact_half", "e", 0.125, 2, "1.3E-001"),
    ("scientific_below_the_half", "e", 1.005, 3, "1.00E+000"),
    ("pattern_rounds_fifteen_digits", "p", 1.005, 2, "1.01"),
    ("pattern_exact_half", "p", 0.125, 2, "0.13"),
    ("pattern_fifteen_digits_first", "p", 1.0005, 3, "1.001"),
    ("pattern_widened_float", "p", widened(2.675), 2, "2.67"),
    ("float_to_str_exact_below", "s", 0.3000000000000005, 0, "0.3"),
    ("float_to_str_exact_digits", "s", 1.234567890123455, 0, "1.23456789012345"),
    ("float_to_str_large", "s", 123456789012345678.0, 0, "1.23456789012346E17"),
]

failed = False
for name, kind, value, n, expected in NAMED:
    got = KINDS[kind](value, n)
    if got != expected:
        print(f"reference disagrees on {name}: {got} != {expected}", file=sys.stderr)
        failed = True
if failed:
    sys.exit(1)
for name, kind, value, n, expected in NAMED:
    print(kind, repr(value), n, expected, name)

random.seed(20240309)
values = []
for k in range(-400, 401):
    values.append(k / 8)              # exact binary halves and quarters
    values.append(k / 1000 + 0.0005)  # near-halves at three decimals
    values.append(k / 100 + 0.005)    # near-halves at two decimals
for k in range(1, 200):
    values.append(round(k * 0.005, 3))  # x.xx5 written by hand
    values.append(widened(k * 0.005))   # the same as widened floats
for k in range(-60, 61):
    half = (2 * k + 1) / 2 ** 11        # exact halves at the tenth bit
    values += [half, half + 2 ** -40, half - 2 ** -40]  # and their neighbours
for _ in range(600):
    values.append(random.uniform(-1e6, 1e6))
    values.append(random.uniform(-2, 2))
for _ in range(100):
    values.append(random.uniform(-1e17, 1e17))  # beyond 18 digits with decimals
    values.append(random.choice([-1, 1]) * (2 ** 52 + random.randrange(2 ** 20)) / 2)
values += [250.5, 0.125, 1.005, 2.675, 1.115, 1e15 + 0.5, 999999.5, -0.0004, 0.0, -0.0,
           0.3000000000000005, 1.234567890123455, 9.9999999999999995, 5e-324]

for v in values:
    text = repr(v)
    for places in (0, 1, 2, 3, 7):
        print("f", text, places, fixed(v, places))
        print("p", text, places, pattern(v, places))
    for precision in (1, 3, 15, 18):
        print("e", text, precision, exponent_form(v, precision))
    print("s", text, 0, float_to_str(v))

# Any bit pattern, subnormals and the extremes: the whole range of the exponent.
wide = [5e-324, 2.2250738585072009e-308, 2.2250738585072014e-308, 1.7976931348623157e308,
        0.1, 1 / 3, 2 ** 63, 1e23]
while len(wide) < 800:
    bits = random.getrandbits(64)
    v = struct.unpack("<d", struct.pack("<Q", bits))[0]
    if v == v and abs(v) != float("inf"):
        wide.append(v)
for v in wide:
    text = repr(v)
    if v != 0:
        print("x", text, 0, expansion(v))
    print("s", text, 0, float_to_str(v))
    for precision in (1, 15, 18):
        print("e", text, precision, exponent_form(v, precision))
