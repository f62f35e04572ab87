#!/usr/bin/env python3
"""Reference ISO 8601 weeks from Python's datetime, for the week-of-year tests.

Usage: isoweek.py FIRST LAST   (dates as YYYY-MM-DD, both included)
Prints one line per day: "<serial> <iso year> <iso week> <iso weekday>", where serial
is the day number counted from 1899-12-30 (the date part of a TDateTime).
"""
import datetime
import sys


def main() -> int:
    first = datetime.date.fromisoformat(sys.argv[1])
    last = datetime.date.fromisoformat(sys.argv[2])
    epoch = datetime.date(1899, 12, 30)
    out = []
    day = first
    while day <= last:
        year, week, weekday = day.isocalendar()
        out.append(f"{(day - epoch).days} {year} {week} {weekday}\n")
        day += datetime.timedelta(days=1)
    sys.stdout.write("".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
