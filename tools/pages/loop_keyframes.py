#!/usr/bin/python3
"""Prints the bubble page's stepped keyframes for its endless idle loops.

Each loop's curve (keyframes and easing as the page describes them) is
sampled on one shared grid of TICK seconds and held with step-end, so every
loop changes on the same frames and the engine paints only at those ticks.
A loop whose period is not a whole number of ticks gets one keyframe list
over the least common multiple of the two, so its period stays exact.

  loop_keyframes.py --tick 0.2            the loops on a 0.2 s grid
  loop_keyframes.py --calm                 the calm idle's one slow breath
  loop_keyframes.py --check public/bubble.html
      fails unless the page holds every list exactly as written here: the
      full loops on the 0.2 s grid (the glint on 0.1 s, so its sweep stays
      smooth) and the calm breath

Values are rounded as the page writes them; equal neighbours are merged."""

import argparse
from fractions import Fraction


def bezier(x1, y1, x2, y2):
    def coord(t, a, b):
        return 3 * a * t * (1 - t) ** 2 + 3 * b * t * t * (1 - t) + t ** 3

    def ease(x):
        lo, hi = 0.0, 1.0
        for _ in range(60):
            mid = (lo + hi) / 2
            if coord(mid, x1, x2) < x:
                lo = mid
            else:
                hi = mid
        return coord((lo + hi) / 2, y1, y2)
    return ease


EASE_IN_OUT = bezier(0.42, 0, 0.58, 1)


def segments(points, easing=EASE_IN_OUT):
    """A curve from (fraction of the cycle, value tuple) keyframes, eased
    between each pair with `easing` (ease-in-out unless given)."""
    def at(f):
        for (f0, v0), (f1, v1) in zip(points, points[1:]):
            if f0 <= f <= f1:
                p = 0 if f1 == f0 else easing((f - f0) / (f1 - f0))
                return tuple(a + (b - a) * p for a, b in zip(v0, v1))
        return points[-1][1]
    return at


def num(value, places):
    text = ("%." + str(places) + "f") % value
    text = text.rstrip("0").rstrip(".") if "." in text else text
    return "0" if text in ("-0", "") else text


LOOPS = [
    # name, period (s), curve, how a value is written
    ("bloom", Fraction(17, 5), segments([(0, (0.9, 0.5)), (0.5, (1.18, 0.9)), (1, (0.9, 0.5))]),
     lambda v: "transform: scale(%s); opacity: %s;" % (num(v[0], 2), num(v[1], 2))),
    ("float", Fraction(21, 5), segments([(0, (0,)), (0.5, (-2.5,)), (1, (0,))]),
     lambda v: "transform: translateY(%spx);" % num(v[0], 1)),
    ("bob", Fraction(13, 5), segments([(0, (-6,)), (0.5, (6,)), (1, (-6,))]),
     lambda v: "transform: rotate(%sdeg);" % num(v[0], 1)),
    ("tip", Fraction(9, 5), segments([(0, (6, 10, 0.5)), (0.5, (12, 20, 0.9)), (1, (6, 10, 0.5))]),
     lambda v: "box-shadow: 0 0 %spx var(--glow), 0 0 %spx rgba(34, 211, 238, %s);"
     % (num(v[0], 2), num(v[1], 2), num(v[2], 2))),
    ("shine", Fraction(5), segments([(0, (-60,)), (0.7, (-60,)), (0.85, (130,)), (1, (130,))]),
     lambda v: "left: %s%%;" % num(v[0], 0)),
]


# Calm idle keeps the blink and one slow breath: the bloom's curve over a
# longer period, one step per blink cycle (5.2 s), so every step lands on the
# frame in which the eyes open again and the engine paints only around the
# blink.
BLINK_PERIOD = Fraction(26, 5)
CALM_BREATH = ("bloom", "Calm", 6 * BLINK_PERIOD, BLINK_PERIOD)  # name, suffix, period, grid


def lcm(a, b):
    # least common multiple of two positive fractions
    from math import gcd
    num_ = a.numerator * b.denominator
    other = b.numerator * a.denominator
    den = a.denominator * b.denominator
    m = num_ * other // gcd(num_, other)
    return Fraction(m, den)


def keyframes(name, period, curve, write, tick):
    span = lcm(period, tick)
    frames = []
    steps = int(span / tick)
    for k in range(steps):
        t = k * tick
        text = write(curve(float((t % period) / period)))
        if not frames or frames[-1][1] != text:
            frames.append((float(t / span) * 100, text))
    frames.append((100.0, frames[0][1]))
    return span, frames



def rule(name, suffix, frames):
    """One @keyframes rule as the page writes it."""
    lines = ["  @keyframes %s%s {" % (name, suffix)]
    lines += ["    %s%% { %s }" % (num(percent, 3), text) for percent, text in frames]
    lines.append("  }")
    return "\n".join(lines) + "\n"


def loop_rule(name, suffix, period, curve, write, tick):
    return rule(name, suffix, keyframes(name, period, curve, write, tick)[1])



# The loop lists the bubble page holds: (grid, name suffix, grids of single loops).
PAGE_LOOPS = [
    (Fraction(1, 5), "", {"shine": Fraction(1, 10)}),
]


def loop(name):
    return next(entry for entry in LOOPS if entry[0] == name)


def calm_breath_rule():
    name, suffix, period, grid = CALM_BREATH
    _name, _period, curve, write = loop(name)
    return loop_rule(name, suffix, period, curve, write, grid)


def check(page_path):
    page = open(page_path, encoding="utf-8").read()
    rules = [loop_rule(name, suffix, period, curve, write, own_ticks.get(name, tick))
             for tick, suffix, own_ticks in PAGE_LOOPS for name, period, curve, write in LOOPS]
    rules.append(calm_breath_rule())
    missing = [text for text in rules if text not in page]
    for text in missing:
        print("%s: does not hold, as written by %s:\n%s" % (page_path, __file__, text))
    return 1 if missing else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tick", type=Fraction, default=Fraction(1, 5))
    parser.add_argument("--suffix", default="")
    parser.add_argument("--calm", action="store_true")
    parser.add_argument("--check", metavar="PAGE")
    args = parser.parse_args()
    if args.check:
        raise SystemExit(check(args.check))
    if args.calm:
        name, _suffix, period, grid = CALM_BREATH
        print("  /* %s: %ss period, sampled every %ss */" % (name, num(float(period), 2), num(float(grid), 2)))
        print(calm_breath_rule(), end="")
        return
    for name, period, curve, write in LOOPS:
        span = lcm(period, args.tick)
        print("  /* %s: %ss period, %ss of keyframes */" % (name, num(float(period), 2), num(float(span), 2)))
        print(loop_rule(name, args.suffix, period, curve, write, args.tick), end="")


if __name__ == "__main__":
    main()
