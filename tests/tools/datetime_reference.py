#!/usr/bin/env python3
"""Reference dates for the TDateTime tests, from Python's datetime.

calendar: one line per date, "year month day serial dayofweek", serial being the
days since 1899-12-30 and dayofweek 1 = Sunday .. 7 = Saturday. Every 17th day from
1900 to 2100, plus the first and last days the type covers.

localtime ZONE: one line per UTC instant, "utc_y m d h n s  local_y m d h n s", the
local time in ZONE by the tz database (zoneinfo): every 61 h 13 min from 1971 to 2037
plus every 15 minutes around the summer-time changes of 2024.
"""
import datetime
import sys

EPOCH = datetime.date(1899, 12, 30)


def calendar():
    days = [datetime.date(1, 1, 1), datetime.date(1, 12, 31), datetime.date(1899, 12, 29),
            datetime.date(1899, 12, 30), datetime.date(9999, 12, 31)]
    d = datetime.date(1900, 1, 1)
    while d <= datetime.date(2100, 12, 31):
        days.append(d)
        d += datetime.timedelta(days=17)
    for d in days:
        print(d.year, d.month, d.day, (d - EPOCH).days, d.isoweekday() % 7 + 1)


def localtime(zone_name):
    from zoneinfo import ZoneInfo
    zone = ZoneInfo(zone_name)
    utc = datetime.timezone.utc
    instants = []
    t = datetime.datetime(1971, 1, 1, tzinfo=utc)
    while t.year < 2037:
        instants.append(t)
        t += datetime.timedelta(hours=61, minutes=13)
    for start in (datetime.datetime(2024, 3, 30, 22, tzinfo=utc),
                  datetime.datetime(2024, 10, 26, 22, tzinfo=utc)):
        instants += [start + datetime.timedelta(minutes=15 * k) for k in range(24)]
    for t in instants:
        lt = t.astimezone(zone)
        print(t.year, t.month, t.day, t.hour, t.minute, t.second,
              lt.year, lt.month, lt.day, lt.hour, lt.minute, lt.second)


if __name__ == "__main__":
    if sys.argv[1:2] == ["calendar"]:
        calendar()
    elif sys.argv[1:2] == ["localtime"] and len(sys.argv) == 3:
        localtime(sys.argv[2])
    else:
        sys.exit("usage: datetime_reference.py calendar | localtime ZONE")
