#!/usr/bin/env python3
"""Reference for decimal rounding in the number formatters.

Prints "value decimals expected" lines: each value (as its shortest repr, the text
that reads back to the same double) rounded to the given number of decimals half
away from zero on that decimal value (decimal.ROUND_HALF_UP), in fixed notation with
a '.' separator. A result that is zero is written without a minus sign.
"""
import decimal
import random

random.seed(20240309)
values = []
for k in range(-400, 401):
    values.append(k / 8)            # exact binary halves and quarters
    values.append(k / 1000 + 0.0005)  # near-halves at three decimals
for k in range(1, 200):
    values.append(round(k * 0.005, 3))  # x.xx5 written by hand
for _ in range(600):
    values.append(random.uniform(-1e6, 1e6))
    values.append(random.uniform(-2, 2))
values += [250.5, 0.125, 1.005, 2.675, 1.115, 1e15 + 0.5, 999999.5, -0.0004, 0.0]

for v in values:
    text = repr(v)
    for places in (0, 1, 2, 3, 7):
        q = decimal.Decimal(text).quantize(decimal.Decimal(1).scaleb(-places),
                                           rounding=decimal.ROUND_HALF_UP)
        if q == 0:
            q = abs(q)
        print(text, places, format(q, "f"))
