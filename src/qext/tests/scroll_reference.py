#!/usr/bin/python3
"""Writes the reference tables of scroll_curves_test as a C++ header.

The values are computed independently of the C++ code:
- Bezier y at x by plain bisection of x(t) to 1e-12, slopes as y'(t)/x'(t)
  at that t, the y range by sampling y(t) densely and polishing the turning
  points found by numpy's polynomial roots;
- fling offsets and velocities from the closed form, rounded to float32
  where the curve keeps single precision;
- tracker velocities from numpy.polyfit over the samples the tracker keeps
  (the last 20, none older than 100 ms, none before a 40 ms pause).

Usage: scroll_reference.py OUTPUT_HEADER
"""
import math
import sys

import numpy as np

f32 = np.float32

# ---------------------------------------------------------------------------
# Cubic Bezier


def coefficients(p1, p2):
    c = 3.0 * p1
    b = 3.0 * (p2 - p1) - c
    return 1.0 - c - b, b, c


def sample(coef, t):
    a, b, c = coef
    return ((a * t + b) * t + c) * t


def derivative(coef, t):
    a, b, c = coef
    return (3.0 * a * t + 2.0 * b) * t + c


def t_for_x(cx, x):
    low, high = 0.0, 1.0
    while high - low > 1e-12:
        middle = (low + high) / 2
        if sample(cx, middle) < x:
            low = middle
        else:
            high = middle
    return (low + high) / 2


def end_tangents(x1, y1, x2, y2):
    """Slopes of the straight extensions beyond both ends: the limits of
    y'(t)/x'(t) at t = 0 and t = 1, taken from where the curve leaves each
    end point. A vertical tangent extends flat."""
    def limit(dx, dy, dx2, dy2):
        if dx > 0:
            return dy / dx
        if dy == 0 and dx2 > 0:
            return dy2 / dx2
        return 0.0
    start = limit(x1, y1, x2, y2)
    end = limit(1 - x2, 1 - y2, 1 - x1, 1 - y1)
    return start, end


def bezier_y(points, x):
    x1, y1, x2, y2 = points
    start, end = end_tangents(*points)
    if x < 0:
        return x * start
    if x > 1:
        return 1 + (x - 1) * end
    cx, cy = coefficients(x1, x2), coefficients(y1, y2)
    return sample(cy, t_for_x(cx, x))


def bezier_slope(points, x):
    x1, y1, x2, y2 = points
    if x <= 0 and x1 == 0 and y1 != 0:
        return math.nan  # a vertical tangent: no finite slope to compare
    cx, cy = coefficients(x1, x2), coefficients(y1, y2)
    t = t_for_x(cx, min(max(x, 0.0), 1.0))
    return derivative(cy, t) / derivative(cx, t)


def bezier_range(points):
    _, y1, _, y2 = points
    cy = coefficients(y1, y2)
    ts = np.linspace(0.0, 1.0, 200001)
    ys = sample(cy, ts)
    low, high = min(0.0, ys.min()), max(1.0, ys.max())
    a, b, c = cy
    for root in np.roots([3 * a, 2 * b, c]):
        if abs(root.imag) < 1e-12 and 0 < root.real < 1:
            y = sample(cy, root.real)
            low, high = min(low, y), max(high, y)
    return low, high


PRESETS = {
    "ease": (0.25, 0.1, 0.25, 1.0),
    "ease_in": (0.42, 0.0, 1.0, 1.0),
    "ease_out": (0.0, 0.0, 0.58, 1.0),
    "ease_in_out": (0.42, 0.0, 0.58, 1.0),
}
CUSTOM = {
    "custom": (0.1, 0.7, 0.9, 0.3),
    "overshoot_end": (0.3, 0.0, 0.7, 1.6),
    "overshoot_start": (0.2, -0.8, 0.6, 1.0),
    "overshoot_both": (0.25, -0.5, 0.75, 1.5),
    "retarget_fast": (0.42, 0.42 * 3.0, 0.58, 1.0),
    "retarget_backwards": (0.42, 0.42 * -2.0, 0.58, 1.0),
    "vertical_start": (0.0, 0.5, 0.6, 1.0),
}
XS = [0.0, 0.05, 0.1, 0.25, 1 / 3, 0.5, 0.6, 0.75, 0.9, 0.99, 1.0]
OUTSIDE = [-0.5, -0.1, 1.1, 1.5]


def bezier_rows():
    rows = []
    for name, points in list(PRESETS.items()) + list(CUSTOM.items()):
        for x in XS + OUTSIDE:
            rows.append((name, points, x, bezier_y(points, x), bezier_slope(points, x)))
    return rows


def range_rows():
    return [(name, points) + bezier_range(points) for name, points in
            list(PRESETS.items()) + list(CUSTOM.items())]

# ---------------------------------------------------------------------------
# Fling curve


ALPHA = f32(-5707.62)
BETA = 172.0
GAMMA = f32(3.7)
K = f32(-ALPHA * GAMMA)


def position(t):
    return float(ALPHA) * math.exp(-float(GAMMA) * t) - BETA * t - float(ALPHA)


def velocity(t):
    return float(K) * math.exp(-float(GAMMA) * t) - BETA


def time_at_velocity(v):
    return -math.log((v + BETA) / float(K)) / float(GAMMA)


def fling(vx, vy, elapsed_ms):
    duration = time_at_velocity(0.0)
    m = f32(min(max(abs(f32(vx)), abs(f32(vy))), velocity(0.0)))
    ratio = (f32(0), f32(0)) if m == 0 else (f32(f32(vx) / m), f32(f32(vy) / m))
    time_offset = f32(time_at_velocity(float(m)))
    position_offset = f32(position(float(time_offset)))
    s = f32(f32(elapsed_ms) / f32(1000)) + time_offset
    if float(s) < duration:
        scalar, speed, active = f32(position(float(s)) - float(position_offset)), f32(velocity(float(s))), True
    else:
        scalar, speed, active = f32(position(duration) - float(position_offset)), f32(0), False
    return (float(ratio[0] * scalar), float(ratio[1] * scalar),
            float(ratio[0] * speed), float(ratio[1] * speed), active)


FLINGS = [(0.0, 1000.0), (0.0, -1000.0), (300.0, -400.0), (0.0, 100.0),
          (50000.0, 20.0), (0.0, 0.0)]
ELAPSED = [0, 10, 16, 100, 250, 500, 518, 519, 800, 1400]


def fling_rows():
    return [(vx, vy, e) + fling(vx, vy, e) for vx, vy in FLINGS for e in ELAPSED]

# ---------------------------------------------------------------------------
# Velocity tracker

HISTORY = 20
HORIZON_MS = 100
PAUSE_MS = 40
UP_PAUSE_MS = 80


def expected_velocity(events):
    """events: (action, time ms, x, y). Returns (vx, vy, has_velocity)."""
    kept = []
    last_time = None
    for action, time, x, y in events:
        if action == "down":
            kept = []
        elif action == "up":
            if time >= last_time + UP_PAUSE_MS:
                kept = []
            continue
        elif last_time is not None and kept and time >= last_time + PAUSE_MS:
            kept = []
        kept.append((time, x, y))
        last_time = time
    kept = kept[-HISTORY:]
    if not kept:
        return 0.0, 0.0, False
    newest = kept[-1][0]
    window = [s for s in kept if newest - s[0] <= HORIZON_MS]
    if len(window) < 2:
        return 0.0, 0.0, False
    degree = min(2, len(window) - 1)
    ages = np.array([(s[0] - newest) / 1000.0 for s in window])
    vx = np.polyfit(ages, np.array([s[1] for s in window], dtype=float), degree)[-2]
    vy = np.polyfit(ages, np.array([s[2] for s in window], dtype=float), degree)[-2]
    return float(vx), float(vy), True


def moves(start_ms, count, step_ms, fx, fy):
    return [("move", start_ms + i * step_ms, fx(start_ms + i * step_ms), fy(start_ms + i * step_ms))
            for i in range(count)]


def tracker_cases():
    rng = np.random.RandomState(20261201)
    down = [("down", 0, 100.0, 100.0)]
    cases = {}
    cases["one_sample"] = down
    cases["two_samples_linear"] = down + [("move", 10, 110.0, 120.0)]
    cases["linear"] = down + moves(10, 8, 10, lambda t: 100 + 0.5 * t, lambda t: 100 + 1.0 * t)
    cases["quadratic"] = down + moves(8, 10, 8, lambda t: 100 + 0.002 * t * t,
                                      lambda t: 300 - 0.8 * t + 0.004 * t * t)
    noise = rng.normal(0.0, 1.5, size=(12, 2))
    cases["noisy"] = down + [("move", 8 * (i + 1), round(100 + 0.6 * 8 * (i + 1) + noise[i][0]),
                              round(100 - 1.2 * 8 * (i + 1) + noise[i][1])) for i in range(12)]
    # Slow at first, then fast: only the last 100 ms count.
    cases["older_than_horizon"] = down + moves(10, 10, 10, lambda t: 100.0, lambda t: 100 + 0.1 * t) \
        + moves(110, 10, 10, lambda t: 100.0, lambda t: 110 + 2.0 * (t - 110))
    # 30 samples 3 ms apart: the ring keeps the newest 20.
    cases["ring_wraps"] = down + moves(3, 30, 3, lambda t: 100 + 0.00002 * t ** 3,
                                       lambda t: 100 + 0.03 * t * t)
    cases["pause_restarts"] = down + moves(10, 5, 10, lambda t: 100.0, lambda t: 100 - 1.0 * t) \
        + moves(100, 4, 10, lambda t: 100.0, lambda t: 60 + 0.5 * (t - 100))
    last = cases["linear"][-1]
    cases["quick_release"] = cases["linear"] + [("up", last[1] + 20, last[2], last[3])]
    cases["release_after_80ms"] = cases["linear"] + [("up", last[1] + 80, last[2], last[3])]
    return cases

# ---------------------------------------------------------------------------
# Output


def num(v):
    if math.isnan(v):
        return "std::numeric_limits<double>::quiet_NaN()"
    return repr(float(v))


def write(path):
    out = ["// Generated by scroll_reference.py; do not edit.", "#pragma once", "",
           "#include <cstdint>", "#include <limits>", "", "namespace scroll_reference {", ""]
    out.append("struct BezierRow { const char *curve; double x1, y1, x2, y2, x, y, slope; };")
    out.append("inline const BezierRow kBezier[] = {")
    for name, (x1, y1, x2, y2), x, y, slope in bezier_rows():
        out.append('    { "%s", %s, %s, %s, %s, %s, %s, %s },' % (
            name, num(x1), num(y1), num(x2), num(y2), num(x), num(y), num(slope)))
    out.append("};")
    out.append("")
    out.append("struct RangeRow { const char *curve; double x1, y1, x2, y2, min, max; };")
    out.append("inline const RangeRow kRange[] = {")
    for name, (x1, y1, x2, y2), low, high in range_rows():
        out.append('    { "%s", %s, %s, %s, %s, %s, %s },' % (
            name, num(x1), num(y1), num(x2), num(y2), num(low), num(high)))
    out.append("};")
    out.append("")
    out.append("struct FlingRow { float vx, vy; int64_t elapsed_ms; float offset_x, offset_y, "
               "velocity_x, velocity_y; bool active; };")
    out.append("inline const FlingRow kFling[] = {")
    for vx, vy, e, ox, oy, wx, wy, active in fling_rows():
        out.append("    { %sf, %sf, %d, %sf, %sf, %sf, %sf, %s }," % (
            num(vx), num(vy), e, num(ox), num(oy), num(wx), num(wy), "true" if active else "false"))
    out.append("};")
    out.append("")
    out.append("enum class Action { kDown, kMove, kUp };")
    out.append("struct TrackerEvent { Action action; int64_t time_ms; float x, y; };")
    out.append("struct TrackerCase { const char *name; const TrackerEvent *events; int count; "
               "float vx, vy; bool has_velocity; };")
    actions = {"down": "Action::kDown", "move": "Action::kMove", "up": "Action::kUp"}
    cases = tracker_cases()
    for name, events in cases.items():
        out.append("inline const TrackerEvent k_%s[] = {" % name)
        for action, time, x, y in events:
            out.append("    { %s, %d, %sf, %sf }," % (actions[action], time, num(x), num(y)))
        out.append("};")
    out.append("inline const TrackerCase kTracker[] = {")
    for name, events in cases.items():
        vx, vy, ok = expected_velocity(events)
        out.append('    { "%s", k_%s, %d, %sf, %sf, %s },' % (
            name, name, len(events), num(vx), num(vy), "true" if ok else "false"))
    out.append("};")
    out.append("")
    out.append("} // namespace scroll_reference")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    write(sys.argv[1])
