"""Bubble page over a long day: calm idle (after a quiet while only the
blink and one slow breath, full sampling back on any activity) and reduced
motion (the loops hold still when the desktop asks for it)."""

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
CALM = ["bloomCalm", "none", "none", "none", "none", "blinkCalm"]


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
    c.eq(h.js(NAMES), CALM, "calm: the breath and the blink, the other loops held")
    c.eq(h.js("getComputedStyle(document.querySelector('.eye')).animationDuration"), "5.2s", "blink period")
    held = h.js("""(() => {
      const s = (sel) => getComputedStyle(document.querySelector(sel));
      return [s('.antenna').transform, s('.tip').boxShadow];
    })()""")
    c.true(held[0].startswith("matrix(0.994522, -0.104528"), "antenna held at -6 degrees: " + held[0])
    c.eq(held[1], "rgb(34, 211, 238) 0px 0px 6px 0px, rgba(34, 211, 238, 0.5) 0px 0px 10px 0px", "tip glow held")
    c.eq(h.js("__test.callsOf('listen').map(x => x.name)"), ["ixel-state", "ixel-hud", "ixel-cmd-set-hud"],
         "caption events followed from the first calm on")


@test("bubble", "calm_idle_plays_no_expressions")
def _(h, pages, c):
    """The idle tick glances and bounces before calm, and neither in calm."""
    classes = "Array.from(document.getElementById('bubble').classList).sort()"
    eye = "document.querySelector('.eye').style.transform"
    load(h, pages)
    h.js("__test.randoms = [0.45]")
    h.js("__test.advance(3500)")
    c.eq(h.js(classes), ["bounce", "bubble"], "full sampling: the idle tick bounces")
    h.js("__test.advance(%d)" % CALM_AFTER_MS)
    c.true(calm(h), "calm")
    for r, what in ((0.45, "bounce"), (0.1, "glance")):
        h.js("__test.randoms = [%s]" % r)
        h.js("__test.advance(3500)")
        c.eq([h.js(classes), h.js(eye)], [["bubble", "calm"], ""], "calm: no " + what)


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


# The calm breath is the bloom's curve, slower: its steps fall on the blink's
# frame of open eyes (so it spans whole blink cycles),
# and it rises from the full loop's smallest value to its largest and back.
SAMPLES = """((sel) => {
  const anim = document.getAnimations().find(a => a.animationName !== undefined &&
      a.effect.target === document.querySelector(sel));
  const timing = anim.effect.getComputedTiming();
  const frames = anim.effect.getKeyframes().map(k => [k.computedOffset * timing.duration, k.transform, k.opacity]);
  return { name: anim.animationName, duration: timing.duration, frames: frames };
})(%s)"""
BLINK_MS = 5200
EYE_FRAMES = """document.querySelector('.eye').getAnimations()[0].effect.getKeyframes()
  .map(k => [k.computedOffset, k.height, k.marginTop])"""


@test("bubble", "calm_breath_follows_the_bloom_with_the_blink")
def _(h, pages, c):
    load(h, pages)
    full = h.js(SAMPLES % json.dumps(".bloom"))
    full_blink = h.js(EYE_FRAMES)
    h.js("__test.advance(%d)" % CALM_AFTER_MS)
    slow = h.js(SAMPLES % json.dumps(".bloom"))
    blink = h.js(SAMPLES % json.dumps(".eye"))
    c.eq([slow["name"], blink["name"]], ["bloomCalm", "blinkCalm"], "calm breath and blink")
    c.eq([blink["duration"], h.js(EYE_FRAMES)], [BLINK_MS, full_blink], "the calm blink is the blink, restarted")
    steps = [at for at, _t, _o in slow["frames"]] + [slow["duration"]]
    c.true(all(abs(at / BLINK_MS - round(at / BLINK_MS)) < 1e-3 for at in steps),
           "breath steps with the blink: %s ms" % steps)
    def values(anim):
        return [(float(t[len("scale("):-1]), float(o)) for _at, t, o in anim["frames"]]

    def extremes(anim):
        return [f(v[i] for v in values(anim)) for i in (0, 1) for f in (min, max)]

    scales = [v[0] for v in values(slow)]
    top = scales.index(max(scales))
    c.true(scales[:top + 1] == sorted(scales[:top + 1]) and scales[top:] == sorted(scales[top:], reverse=True),
           "breath rises and falls: %s" % scales)
    c.eq(extremes(slow), extremes(full), "breath between the bloom's extremes")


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
        c.eq(h.js(NAMES), ["none", "none", "none", "none", "none", "blinkCalm"], "calm changes nothing held")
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


def set_shown(h, shown):
    (h.window.show if shown else h.window.hide)()
    h.pump(lambda: h.js("document.hidden") is not shown, 3.0)


def drag(h):
    h.run("__test.pointer('mousedown', 36, 36); __test.pointer('mousemove', 50, 50)")
    return "window.start_dragging" in h.js("__test.callsOf('call').map(x => x.name)")


# label, what takes the pointer from the page without a leave (true when it
# happened), as the host and the window manager do; the last place the page
# saw the pointer
LOST_POINTER = [
    ("hidden under the pointer (a click that brings the panel up)",
     lambda h: (set_shown(h, False), h.js("document.hidden"), set_shown(h, True))[1], (36, 36)),
    ("dragged by the window manager", drag, (50, 50)),
]


@test("bubble", "calm_idle_after_the_pointer_is_lost")
def _(h, pages, c):
    """No leave comes when the bubble is hidden under the pointer or the
    window manager drags it; the hover ends all the same, and the engine's
    replayed move to the last place it knew is no new hover."""
    for label, lose, (x, y) in LOST_POINTER:
        load(h, pages)
        h.run("__test.pointer('mouseover', 36, 36); __test.pointer('mousemove', 36, 36)")
        c.true(lose(h), label + ": happened")
        h.run("__test.pointer('mouseover', %d, %d); __test.pointer('mousemove', %d, %d)" % (x, y, x, y))
        h.js("__test.advance(%d)" % (CALM_AFTER_MS - 1))
        c.true(not calm(h), label + ": quiet time counted from then")
        h.js("__test.advance(1)")
        c.true(calm(h), label + ": calm two quiet minutes later")
        h.run("__test.pointer('mouseover', 30, 40); __test.pointer('mousemove', 30, 40)")
        c.true(not calm(h), label + ": a real move over the bubble stirs it again")
        h.js("__test.advance(%d)" % (3 * CALM_AFTER_MS))
        c.true(not calm(h), label + ": and holds while the pointer stays")
