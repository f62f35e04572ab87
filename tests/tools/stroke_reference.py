#!/usr/bin/env python3
"""Outside reference of the wheel-pulse stroke calculation, written separately from
the C++ code from the written rules: one record per pulse, turn average, heart
filter, drive and recovery detection and the stroke at each drive end.

stdin: one pulse per line, "interval_s now_ms heart_raw".
argv: weight boat cog link magnets inertia tension elast trigger threshold
stdout: one line per stroke event with its fields (see FIELDS).
Ratios go through safe_divide, which works in single precision like the original;
the first stroke's distance takes the root of that Single quotient in double.
"""
import math
import struct
import sys

FIELDS = ("number power avg_power rate time length distance time500 energy energy_sum "
          "pulse work_per_pulse ratio k_value drive_time distance_per_stroke").split()
MAX_INTERVAL = 32767 / 614000
BOATS = [1.322, 1.253, 1.377, 1.435, 1.443, 1.520, 1.563, 1.625]


def single(x):
    try:
        return struct.unpack('f', struct.pack('f', x))[0]
    except OverflowError:
        return math.inf if x > 0 else -math.inf


def safe_divide(a, b):
    a, b = single(a), single(b)
    if b == 0:
        return 0.0
    if 0 < b < 1e-9:
        b = 1e-9
    elif -1e-9 < b < 0:
        b = -1e-9
    q = single(a / b)
    return q if math.isfinite(q) and abs(q) <= 3.4028234663852886e38 else 0.0


def clamp_to_word(v):
    if not v >= 0:
        return 0
    if v > 65535:
        return 65535
    return round(v)  # Python rounds halves to even


class Rec:
    __slots__ = ("interval", "avg", "time", "rel", "count", "drag_sample", "inv", "kd", "de", "force", "heart")

    def __init__(self):
        for f in self.__slots__:
            setattr(self, f, 0.0)
        self.count = 0


class Calc:
    def __init__(self, weight, boat, cog, link, magnets, inertia, tension, elast, trigger, threshold):
        self.m = magnets
        self.tension, self.trigger, self.threshold = tension, trigger, threshold
        self.speed_div = (weight + 17.5) ** (1 / 6)
        self.mass = weight + 17.5
        self.ppr = magnets / (2 * math.pi)
        self.ipp = self.ppr * inertia
        self.travel = safe_divide(cog * link, magnets)
        self.kf = 2 * inertia * safe_divide(math.pi, magnets) ** 2
        self.half_elast = elast / 2
        self.boat = BOATS[boat]
        sentinel = Rec()
        sentinel.inv = safe_divide(1, 10000)
        self.rec = [sentinel]
        self.turning = False
        self.phase = 0
        self.n = 0
        self.total = 0
        self.drive_start = self.recovery_start = self.stroke_number = 0
        self.split = False
        self.drag = 0.0001
        self.energy_sum = self.last_drive_end = self.distance = self.elapsed = 0.0
        self.stop_tick = 0
        self.last_stroke = 0
        self.hist = [0.0] * magnets
        self.valid = [False] * magnets
        self.heart_hist = [0.0] * 50
        self.reject = 1
        self.heart_rate = 0.0
        self.out = []

    def average(self, cur):
        self.hist = [cur.interval] + self.hist[:-1]
        k = min(self.m, self.n)
        s = sum(self.hist[:k])
        return s / k if s > 0 else self.hist[0]

    def limit(self, raw):
        if self.total == 1:
            return raw
        tol = self.reject * (0.001 if self.turning else 0.05)
        lo, hi = (1 - tol) * self.heart_rate, (1 + tol) * self.heart_rate
        if lo < raw <= hi:
            self.reject = 1
            return raw
        self.reject += 1
        return hi if raw > self.heart_rate else lo

    def filtered(self, raw):
        r = 100.0 if raw == 0 else raw
        if self.total == 1:
            self.heart_hist[0] = r
            return r
        k = min(50, self.total)
        self.heart_hist[1:k] = self.heart_hist[0:k - 1]
        self.heart_hist[0] = self.limit(raw)
        s = sum(self.heart_hist[:k])
        return s / k if s > 0 else self.heart_hist[0]

    def drive_end(self, n):
        m = self.m
        if n <= self.drive_start + 2 * m:
            return False
        if not self.rec[n].interval > self.rec[n - m + 1].interval:
            return False
        window = range(n - m + 1, n + 1)
        if all(self.rec[i].force <= self.threshold for i in window):
            return True
        return any(self.rec[i].force < 2 * self.threshold and self.rec[i].force > self.rec[i - 1].force
                   for i in window)

    def drive_pulse(self, j):
        cur, prev = self.rec[j], self.rec[j - 1]
        cur.count = prev.count + 1
        cur.drag_sample = 0.0
        cur.inv = safe_divide(1, cur.avg ** 2)
        cur.kd = (cur.inv - prev.inv) * self.kf
        cur.de = safe_divide(self.drag, safe_divide(self.ppr ** 3, cur.inv))
        cur.force = safe_divide(cur.kd + cur.de, self.travel)

    def stroke(self):
        N, D, r = self.n, self.drive_start, self.rec
        self.stroke_number += 1
        first = self.stroke_number == 1
        e0 = r[1].inv if first else r[D - 1].inv
        de = (r[N - 1].inv - e0) * self.kf
        drag = sum(r[i].de for i in range(D - 1, N + 1))
        length = r[N].count * 100 * self.travel
        L = length / 100
        e = max(0.0, de + drag + (L * self.half_elast + self.tension) * L)
        self.energy_sum += e
        drive = r[N - 1].time - r[D].time
        recovery = r[D].time - self.last_drive_end
        self.last_drive_end = r[N - 1].time
        st = drive + recovery
        if st <= 0:
            st = 1.0
        power = clamp_to_word(safe_divide(e, st))
        speed = safe_divide(self.boat, self.speed_div) * power ** (1 / 3)
        if first:
            self.distance = math.sqrt(safe_divide(2 * e, self.mass)) * r[N - 1].time / 2
        else:
            self.distance += st * speed
        stored_power = 0 if first else power
        self.out.append([
            self.stroke_number, stored_power,
            0 if first else safe_divide(self.energy_sum, r[N - 1].time),
            0 if first else safe_divide(60, st),
            r[N - 1].time, length, self.distance, safe_divide(500, speed), e, self.energy_sum / 1000,
            round(r[N].heart), safe_divide(stored_power, r[N].heart), safe_divide(recovery, drive),
            self.drag * 10000, drive, st * speed * 100])

    def pulse(self, interval, now, raw):
        # the pipeline: validity history, then the calculation
        self.valid = [interval < MAX_INTERVAL] + self.valid[:-1]
        self.total += 1
        self.heart_rate = raw if not self.turning else self.filtered(raw)
        if not all(self.valid):
            if self.turning and self.n >= 1:
                self.stop_tick = now
            self.turning = False
            self.phase = 0
            if self.n >= 1 and now > self.last_stroke + 2000:
                self.out.append(["idle", self.stroke_number])
                self.last_stroke = now
            return
        self.elapsed += interval
        self.n += 1
        n = self.n
        if not self.turning:
            self.turning = True
            self.phase = 1
            self.drive_start = n
            if n > 1:
                self.rec[n - 1].time = (now - self.stop_tick) / 1000 + self.last_drive_end + self.elapsed
        while len(self.rec) <= n:
            self.rec.append(Rec())
        prev, cur = self.rec[n - 1], self.rec[n]
        if interval < 0.004:
            interval = 1.001 * prev.interval
        if abs(interval - prev.interval) > 0.1:
            interval = prev.interval
        cur.interval = interval
        cur.avg = self.average(cur)
        cur.time = prev.time + cur.interval
        cur.rel = 1 - safe_divide(prev.avg, cur.avg)
        cur.heart = self.heart_rate
        m = self.m
        if n == 2 * m and self.phase == 1 and all(
                self.rec[i].avg >= self.rec[i - 1].avg for i in range(n - m + 1, n + 1)):
            self.recovery_start = n
            self.phase = 2
            self.split = False
        end = False
        if self.phase == 1:
            self.drive_pulse(n)
            end = self.drive_end(n)
            if self.trigger >= cur.force or end:
                self.stroke()
                self.last_stroke = now
                self.elapsed = 0
                self.recovery_start = n
                self.phase = 2
                self.split = False
        if self.phase == 2 and n >= m:
            if prev.rel >= 0 or cur.rel >= 0:
                cur.drag_sample = self.ipp * cur.rel
            elif self.recovery_start + 4 * m <= n:
                back = round(0.04 / self.travel)
                s = n - back - 1
                self.rec[s].count = 0
                self.rec[s].inv = safe_divide(1, self.rec[s].avg ** 2)
                samples = [self.rec[i].drag_sample for i in range(self.recovery_start + m, s + 1)]
                self.drag = sum(samples) / len(samples) if samples else 0.0
                self.phase = 1
                self.drive_start = s + 1
                for j in range(self.drive_start, n + 1):
                    self.drive_pulse(j)


def main():
    a = sys.argv[1:]
    calc = Calc(float(a[0]), int(a[1]), int(a[2]), float(a[3]), int(a[4]), float(a[5]), float(a[6]),
                float(a[7]), int(a[8]), int(a[9]))
    for line in sys.stdin:
        interval, now, heart = line.split()
        calc.pulse(float(interval), int(now), int(heart))
    for row in calc.out:
        print(" ".join(repr(v) if isinstance(v, float) else str(v) for v in row))


if __name__ == "__main__":
    main()
