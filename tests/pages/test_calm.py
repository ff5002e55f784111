"""Bubble page over a long day: calm idle (the loops sampled every 0.5 s
after a quiet while, full sampling back on any activity) and reduced motion
(the loops hold still when the desktop asks for it)."""

import json

from checks import test

from gi.repository import Gtk

SIZE = 72
CALM_AFTER_MS = 120000
# Elements whose endless loops change sampling, and their full-rate names.
LOOPS = [(".bloom", "bloom"), (".frame", "float"), (".antenna", "bob"), (".tip", "tip"),
         (".visor", "shine")]

NAMES = """(() => {
  const of = (sel, pseudo) => getComputedStyle(document.querySelector(sel), pseudo || null).animationName;
  return [of('.bloom'), of('.frame'), of('.antenna'), of('.tip'), of('.visor', '::before'), of('.eye')];
})()"""
FULL = ["bloom", "float", "bob", "tip", "shine", "blink"]
CALM = ["bloomCalm", "floatCalm", "bobCalm", "tipCalm", "shineCalm", "blink"]


def load(h, pages):
    h.load(pages.bubble, SIZE, SIZE)


def calm(h):
    return "calm" in h.js("Array.from(document.getElementById('bubble').classList)")


def deliver(h, event, payload):
    h.js("__test.deliver(%s, %s)" % (json.dumps(event), json.dumps(payload)))


@test("bubble", "calm_idle_after_two_quiet_minutes")
def _(h, pages, c):
    load(h, pages)
    c.eq(h.js(NAMES), FULL, "full sampling at start")
    h.js("__test.advance(%d)" % (CALM_AFTER_MS - 1))
    c.true(not calm(h), "not calm a millisecond early")
    h.js("__test.advance(1)")
    c.true(calm(h), "calm after two quiet minutes")
    c.eq(h.js(NAMES), CALM, "calm loops, blink unchanged")
    c.eq(h.js("getComputedStyle(document.querySelector('.eye')).animationDuration"), "5.2s", "blink period")
    c.eq(h.js("__test.callsOf('listen').map(x => x.name)"), ["ixel-state", "ixel-hud", "ixel-cmd-set-hud"],
         "caption events followed from the first calm on")


@test("bubble", "calm_idle_expressions_step")
def _(h, pages, c):
    """In calm a glance jumps and the bounce is stepped; the first tick after
    calm (at 122.5 s) draws them."""
    eye = "getComputedStyle(document.querySelector('.eye')).transitionDuration"
    stage = "getComputedStyle(document.getElementById('bubble'))"
    load(h, pages)
    c.eq(h.js(eye), "0.1s, 0.15s", "full sampling: the eyes glide")
    h.js("__test.advance(%d)" % CALM_AFTER_MS)
    c.true(calm(h), "calm")
    c.eq(h.js(eye), "0s", "calm: a glance jumps")
    h.js("__test.randoms = [0.45]")
    h.js("__test.advance(2500)")
    c.eq(h.js("Array.from(document.getElementById('bubble').classList).sort()"), ["bounce", "bubble", "calm"],
         "calm: the idle tick still bounces")
    c.eq(h.js("[%s.animationName, %s.animationTimingFunction, %s.animationDuration]" % (stage, stage, stage)),
         ["bounceCalm", "steps(1)", "0.62s"], "calm: the bounce is stepped, its length kept")


# label, what stirs the calm page, what must happen before calm returns
STIRS = [
    ("hover", "__test.pointer('mouseover', 36, 36); __test.pointer('mousemove', 36, 36)",
     "__test.pointer('mouseout', 36, 36)"),
    ("click", "__test.click(36, 36)", ""),  # the robot nods (its wake look) instead of floating
    ("state", "__test.deliver('ixel-state', 'listening')", "__test.deliver('ixel-state', 'idle')"),
    ("unknown state", "__test.deliver('ixel-state', 'dreaming')", "__test.deliver('ixel-state', 'idle')"),
    ("caption message", "__test.deliver('ixel-hud', {type: 'partial', text: 'hi'})", ""),
    ("caption window", "__test.deliver('ixel-cmd-set-hud', true)", "__test.deliver('ixel-cmd-set-hud', false)"),
]


@test("bubble", "calm_idle_left_at_once")
def _(h, pages, c):
    for label, stir, release in STIRS:
        load(h, pages)
        h.js("__test.advance(%d)" % CALM_AFTER_MS)
        c.true(calm(h), label + ": calm first")
        h.run(stir)
        c.true(not calm(h), label + ": full sampling back at once")
        loops = [n for i, n in enumerate(h.js(NAMES)[:5]) if i != 1 or label != "click"]
        c.eq(loops, [n for i, n in enumerate(FULL[:5]) if i != 1 or label != "click"], label + ": full loops")
        if release:
            h.js("__test.advance(%d)" % (3 * CALM_AFTER_MS))
            c.true(not calm(h), label + ": stays full while it lasts")
            h.run(release)
        h.js("__test.advance(%d)" % (CALM_AFTER_MS - 1))
        c.true(not calm(h), label + ": quiet time starts over")
        h.js("__test.advance(1)")
        c.true(calm(h), label + ": calm again after two quiet minutes")


# The calm loops are the same curves: on the times both grids share (every
# whole second) each calm loop shows what its full loop shows, every calm
# keyframe sits on the 0.5 s grid, and a calm cycle spans whole loop periods.
SAMPLES = """((sel, pseudo) => {
  const anim = document.getAnimations().find(a => a.animationName !== undefined &&
      a.effect.target === document.querySelector(sel) && (a.effect.pseudoElement || null) === pseudo);
  const timing = anim.effect.getComputedTiming();
  const frames = anim.effect.getKeyframes().map(k => [k.computedOffset * timing.duration,
      Object.keys(k).filter(p => !['offset', 'computedOffset', 'easing', 'composite'].includes(p))
        .map(p => k[p]).join(';')]);
  return { name: anim.animationName, duration: timing.duration, frames: frames };
})(%s, %s)"""


def value_at(frames, t):
    """The step-end value of a keyframe list at time t (ms)."""
    shown = frames[0][1]
    for at, value in frames:
        if at <= t + 1:  # offsets are written to 0.001 %
            shown = value
    return shown


@test("bubble", "calm_loops_sample_the_same_curves")
def _(h, pages, c):
    load(h, pages)
    def samples(sel):
        return h.js(SAMPLES % (json.dumps(sel), json.dumps("::before") if sel == ".visor" else "null"))

    full = {sel: samples(sel) for sel, _name in LOOPS}
    h.js("__test.advance(%d)" % CALM_AFTER_MS)
    for sel, name in LOOPS:
        slow = samples(sel)
        fast = full[sel]
        c.eq(slow["name"], name + "Calm", sel + ": calm loop")
        cycles = slow["duration"] / fast["duration"]
        c.true(abs(cycles - round(cycles)) < 1e-6, "%s: calm span %s ms is whole periods of %s ms"
               % (sel, slow["duration"], fast["duration"]))
        c.true(all(abs(at / 500 - round(at / 500)) < 1e-3 for at, _v in slow["frames"]),
               sel + ": calm keyframes on the 0.5 s grid: %s" % [at for at, _v in slow["frames"]])
        for t in range(0, int(slow["duration"]), 1000):
            c.eq(value_at(slow["frames"], t), value_at(fast["frames"], t % fast["duration"]),
                 "%s at %d ms" % (sel, t))


def set_animations(enabled):
    Gtk.Settings.get_default().set_property("gtk-enable-animations", enabled)


REDUCED = "matchMedia('(prefers-reduced-motion: reduce)').matches"


@test("bubble", "reduced_motion_holds_the_loops")
def _(h, pages, c):
    load(h, pages)
    c.eq(h.js(NAMES), FULL, "loops run while the desktop allows motion")
    set_animations(False)
    try:
        h.pump(lambda: h.js(REDUCED), 3.0)
        c.true(h.js(REDUCED), "the page sees reduced motion")
        h.js("__test.advance(3500)")  # the next idle tick notices
        c.eq(h.js(NAMES), ["none", "none", "none", "none", "none", "blink"], "loops hold, blink stays")
        held = h.js("""(() => {
          const s = (sel) => getComputedStyle(document.querySelector(sel));
          return [s('.bloom').transform, s('.bloom').opacity, s('.antenna').transform, s('.tip').boxShadow];
        })()""")
        c.eq(held[:2], ["matrix(0.9, 0, 0, 0.9, 0, 0)", "0.5"], "bloom held at the start of its cycle")
        c.true(held[2].startswith("matrix(0.994522, -0.104528"), "antenna held at -6 degrees: " + held[2])
        c.eq(held[3], "rgb(34, 211, 238) 0px 0px 6px 0px, rgba(34, 211, 238, 0.5) 0px 0px 10px 0px", "tip glow")
        h.js("__test.deliver('ixel-state', 'thinking')")
        c.eq(h.js("getComputedStyle(document.querySelector('.eye')).animationName"), "think", "thinking pulse stays")
        h.js("__test.deliver('ixel-state', 'muted')")
        c.eq(h.js("getComputedStyle(document.querySelector('.bloom')).opacity"), "0.18", "muted bloom stays dim")
        h.js("__test.deliver('ixel-state', 'idle')")
        h.js("__test.advance(%d)" % CALM_AFTER_MS)
        c.eq(h.js(NAMES), ["none", "none", "none", "none", "none", "blink"], "calm changes nothing held")
        h.js("__test.click(36, 36)")
        c.eq(h.js("getComputedStyle(document.querySelector('.frame')).animationName"), "nod", "the wake nod stays")
        h.js("__test.advance(1000)")
    finally:
        set_animations(True)
    h.pump(lambda: not h.js(REDUCED), 3.0)
    h.js("__test.advance(3500)")  # the next idle tick notices
    c.eq(h.js(NAMES)[:5], FULL[:5], "loops run again when the desktop allows motion")
    set_animations(False)
    try:
        load(h, pages)
        c.eq(h.js(NAMES)[:5], ["none"] * 5, "held from the start when loaded under reduced motion")
    finally:
        set_animations(True)
