#!/usr/bin/python3
"""Prints the bubble page's stepped keyframes for its endless idle loops.

Each loop's curve (keyframes and easing as the page describes them) is
sampled on one shared grid of TICK seconds and held with step-end, so every
loop changes on the same frames and the engine paints only at those ticks.
A loop whose period is not a whole number of ticks gets one keyframe list
over the least common multiple of the two, so its period stays exact.

  loop_keyframes.py --tick 0.2            the loops on a 0.2 s grid
  loop_keyframes.py --tick 0.5 --suffix Calm   the calm-idle copies
  loop_keyframes.py --tick 0.1 --suffix Calm --one-shots   the calm idle's
      copies of the idle expressions that play once (held from one tick to
      the next, ending at rest)
  loop_keyframes.py --check public/bubble.html
      fails unless the page holds every list exactly as written here: the
      full loops on the 0.2 s grid (the glint on 0.1 s, so its sweep stays
      smooth), the calm copies on 0.5 s and the calm one-shots on 0.1 s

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
EASE = bezier(0.25, 0.1, 0.25, 1)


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


ONE_SHOTS = [
    # name, duration (s), curve, how a value is written
    ("bounce", Fraction(31, 50), segments([(0, (0, 1, 1)), (0.3, (-5, 1.06, 0.95)), (0.58, (1, 0.97, 1.04)),
                                          (1, (0, 1, 1))], EASE),
     lambda v: "transform: translateY(%spx) scale(%s, %s);" % (num(v[0], 1), num(v[1], 3), num(v[2], 3))),
]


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


def one_shot_keyframes(duration, curve, write, tick):
    """Samples every tick from the start, each held until the next, and the
    rest value at the end."""
    frames = []
    k = 0
    while k * tick < duration:
        text = write(curve(float(k * tick / duration)))
        if not frames or frames[-1][1] != text:
            frames.append((float(k * tick / duration) * 100, text))
        k += 1
    frames.append((100.0, write(curve(1.0))))
    return frames


def rule(name, suffix, frames):
    """One @keyframes rule as the page writes it."""
    lines = ["  @keyframes %s%s {" % (name, suffix)]
    lines += ["    %s%% { %s }" % (num(percent, 3), text) for percent, text in frames]
    lines.append("  }")
    return "\n".join(lines) + "\n"


def loop_rule(name, suffix, period, curve, write, tick):
    return rule(name, suffix, keyframes(name, period, curve, write, tick)[1])


def one_shot_rule(name, suffix, duration, curve, write, tick):
    return rule(name, suffix, one_shot_keyframes(duration, curve, write, tick))


# The loop lists the bubble page holds: (grid, name suffix, grids of single loops).
PAGE_LOOPS = [
    (Fraction(1, 5), "", {"shine": Fraction(1, 10)}),
    (Fraction(1, 2), "Calm", {}),
]
# The one-shot lists it holds: (grid, name suffix).
PAGE_ONE_SHOTS = [(Fraction(1, 10), "Calm")]


def check(page_path):
    page = open(page_path, encoding="utf-8").read()
    rules = [loop_rule(name, suffix, period, curve, write, own_ticks.get(name, tick))
             for tick, suffix, own_ticks in PAGE_LOOPS for name, period, curve, write in LOOPS]
    rules += [one_shot_rule(name, suffix, duration, curve, write, tick)
              for tick, suffix in PAGE_ONE_SHOTS for name, duration, curve, write in ONE_SHOTS]
    missing = [text for text in rules if text not in page]
    for text in missing:
        print("%s: does not hold, as written by %s:\n%s" % (page_path, __file__, text))
    return 1 if missing else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tick", type=Fraction, default=Fraction(1, 5))
    parser.add_argument("--suffix", default="")
    parser.add_argument("--one-shots", action="store_true")
    parser.add_argument("--check", metavar="PAGE")
    args = parser.parse_args()
    if args.check:
        raise SystemExit(check(args.check))
    if args.one_shots:
        for name, duration, curve, write in ONE_SHOTS:
            print("  /* %s: %ss, sampled every %ss */" % (name, num(float(duration), 2), num(float(args.tick), 2)))
            print(one_shot_rule(name, args.suffix, duration, curve, write, args.tick), end="")
        return
    for name, period, curve, write in LOOPS:
        span = lcm(period, args.tick)
        print("  /* %s: %ss period, %ss of keyframes */" % (name, num(float(period), 2), num(float(span), 2)))
        print(loop_rule(name, args.suffix, period, curve, write, args.tick), end="")


if __name__ == "__main__":
    main()
