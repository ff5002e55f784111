"""Bubble widget page: cursor reaction, click versus drag, collapse and
restore, state looks, hover, wake animation and idle micro-expressions, in the
real engine with a recording bridge and a controlled clock."""

import json
import math

from checks import test

SIZE = 72
CENTRE = 36
MISSING = object()  # an `ixel-state` event without a payload field


def load(h, pages, bridge="ok", hooks=True, replies=None):
    h.load(pages.bubble, SIZE, SIZE, bridge=bridge, hooks=hooks, replies=replies)


def deliver(h, payload):
    if payload is MISSING:
        return h.js("__test.deliver('ixel-state', undefined, true)")
    return h.js("__test.deliver('ixel-state', %s)" % json.dumps(payload))


def move(h, x, y):
    h.js("__test.pointer('mousemove', %r, %r)" % (x, y))


# The calls the page makes on input; the shortcut's keys asked at start are
# checked on their own.
def calls(h):
    return h.js("__test.calls.filter(c => c.method !== 'listen' && c.name !== 'app.show_shortcut')"
                ".map(c => [c.method, c.name, c.args])")


def classes(h):
    return h.js("Array.from(document.getElementById('bubble').classList).sort()")


def pose(h):
    """The robot's settled tilt (yaw about the vertical axis, pitch about the
    horizontal axis, degrees, positive pitch = face up) and the eye offsets."""
    return h.js("""(() => {
      __test.settle();
      const m = new DOMMatrix(getComputedStyle(document.getElementById('bot')).transform);
      // rotateY(yaw) rotateX(pitch): m13 = sin(yaw)cos(pitch)... read back both angles.
      const pitch = Math.asin(-m.m32) * 180 / Math.PI;
      const yaw = Math.atan2(-m.m13, m.m11) * 180 / Math.PI;
      const eyes = Array.from(document.querySelectorAll('.eye')).map(e => {
        const t = new DOMMatrix(getComputedStyle(e).transform);
        return [t.m41, t.m42];
      });
      const expected = new DOMMatrix().rotateAxisAngle(0, 1, 0, yaw).rotateAxisAngle(1, 0, 0, pitch);
      const exact = ['m11','m12','m13','m21','m22','m23','m31','m32','m33']
        .every(k => Math.abs(expected[k] - m[k]) < 1e-4);
      return { yaw: yaw, pitch: pitch, eyes: eyes, pure: exact };
    })()""")


def expect_pose(c, got, yaw, pitch, ex, ey, row):
    ok = c.true(got["pure"], "%s: tilt is not a yaw-then-pitch rotation: %s" % (row, got))
    ok &= c.near(got["yaw"], yaw, 0.05, row + ": yaw")
    ok &= c.near(got["pitch"], pitch, 0.05, row + ": pitch")
    for i, (x, y) in enumerate(got["eyes"]):
        ok &= c.near(x, ex, 0.01, "%s: eye %d x" % (row, i))
        ok &= c.near(y, ey, 0.01, "%s: eye %d y" % (row, i))
    return ok


# ---- document -----------------------------------------------------------------


@test("bubble", "document_and_element_tree")
def _(h, pages, c):
    load(h, pages)
    doc = h.js("""({
      lang: document.documentElement.lang,
      title: document.title,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]').content,
      outside: document.querySelectorAll('[src], link, iframe, object, embed, img').length,
      styleUrls: Array.from(document.querySelectorAll('style')).some(s => /url\\(|@import/.test(s.textContent)),
      stageTitle: document.getElementById('bubble').title,
      tabTitle: document.getElementById('tab').title,
      stage: Array.from(document.getElementById('bubble').children).map(e => e.className),
      robot: Array.from(document.querySelectorAll('#bot *')).map(e => e.className).filter(n => n !== 'frame'),
      tab: Array.from(document.getElementById('tab').children).map(e => e.className),
      tabShown: getComputedStyle(document.getElementById('tab')).display !== 'none',
    })""")
    c.eq(doc, {
        "lang": "en", "title": "Ixel", "charset": "UTF-8",
        "viewport": "width=device-width, initial-scale=1, maximum-scale=1",
        "outside": 0, "styleUrls": False,
        "stageTitle": "Click: open Ixel \u00b7 Drag: move \u00b7 Right-click: minimize",
        "tabTitle": "Click to restore Ixel",
        "stage": ["bloom", "ring", "bot"],
        "robot": ["antenna", "tip", "ear left", "ear right", "head", "visor", "eye left", "eye right"],
        "tab": ["pill"], "tabShown": False,
    }, "document")
    frame = h.js("""(s => [s.cursor, s.userSelect || s.webkitUserSelect, s.overflow, s.backgroundColor, s.margin])
                    (getComputedStyle(document.body))""")
    c.eq(frame, ["pointer", "none", "hidden", "rgba(0, 0, 0, 0)", "0px"], "page frame")
    c.eq(h.js("__test.callsOf('listen').map(x => x.name)"), ["ixel-state"], "subscriptions")
    c.eq(calls(h), [], "host calls at start")
    c.eq(h.js("__test.calls.filter(c => c.name === 'app.show_shortcut').map(c => c.method)"), ["call"],
         "the shortcut's keys asked once at start")


# element, width, height, left, top (layout boxes before any transform)
GEOMETRY = [
    ("#bubble", 72, 72, 0, 0),
    (".bloom", 60, 60, 6, 6),
    (".ring", 50, 50, 11, 11),
    ("#bot", 52, 52, 10, 10),
    (".antenna", 2, 12, 35, -2),
    (".tip", 7, 7, 32.5, -7),
    (".ear.left", 9, 20, 5, 26),
    (".ear.right", 9, 20, 58, 26),
    (".head", 46, 40, 13, 16),
    (".visor", 36, 19, 18, 28.04),
    (".eye.left", 8, 8, 25, 33.54),
    (".eye.right", 8, 8, 39, 33.54),
]


@test("bubble", "geometry")
def _(h, pages, c):
    load(h, pages)
    boxes = h.js("""(() => {
      // Layout boxes in page coordinates, with every transform taken away.
      const style = document.createElement('style');
      style.textContent = '*, *::before, *::after { transform: none !important; animation: none !important; transition: none !important; }';
      document.head.appendChild(style);
      const out = {};
      for (const sel of %s) {
        const r = document.querySelector(sel).getBoundingClientRect();
        out[sel] = [r.width, r.height, r.left, r.top];
      }
      style.remove();
      return out;
    })()""" % json.dumps([g[0] for g in GEOMETRY]))
    for sel, w, hgt, x, y in GEOMETRY:
        got = boxes[sel]
        ok = all(abs(a - b) < 0.1 for a, b in zip(got, [w, hgt, x, y]))
        c.true(ok, "%s box: got %s, expected %s" % (sel, got, [w, hgt, x, y]))


# ---- cursor reaction --------------------------------------------------------------

# label, pointer x, y, yaw, pitch (face up positive), eye x, eye y
REACTION = [
    ("at the centre", 36, 36, 0, 0, 0, 0),
    ("1 px below the centre", 36, 37, 0, -16 / 24, 0, 2.4 / 24),
    ("12 px right: half", 48, 36, 8, 0, 1.2, 0),
    ("24 px right: full", 60, 36, 16, 0, 2.4, 0),
    ("30 px left: full", 6, 36, -16, 0, -2.4, 0),
    ("12 px up: face up", 36, 24, 0, 8, 0, -1.2),
    ("10 px down-right (3-4-5)", 42, 44, 0.6 * 16 * 10 / 24, -0.8 * 16 * 10 / 24, 0.6, 0.8),
    ("far upper right", 66, 6, 16 * math.sqrt(0.5), 16 * math.sqrt(0.5),
     2.4 * math.sqrt(0.5), -2.4 * math.sqrt(0.5)),
]


@test("bubble", "cursor_reaction")
def _(h, pages, c):
    load(h, pages)
    for row, x, y, yaw, pitch, ex, ey in REACTION:
        move(h, x, y)
        expect_pose(c, pose(h), yaw, pitch, ex, ey, row)
    # The float goes on under the tilt.
    move(h, 60, 36)
    both = h.js("""[getComputedStyle(document.getElementById('bot')).transform !== 'none',
                    document.querySelector('.frame').getAnimations().some(a => a.animationName === 'float' && a.playState === 'running')]""")
    c.eq(both, [True, True], "tilt and float together")
    # Leaving the page puts the robot and eyes at rest.
    h.js("__test.pointer('mouseout', 80, 36, 0, 'body')")
    expect_pose(c, pose(h), 0, 0, 0, 0, "after leaving the page")


@test("bubble", "pending_press_holds_the_pose")
def _(h, pages, c):
    load(h, pages)
    move(h, 48, 36)
    h.js("__test.pointer('mousedown', 48, 36, 0)")
    move(h, 48, 39)                       # 3 px: still a press, no reaction
    expect_pose(c, pose(h), 8, 0, 1.2, 0, "while pressing")
    h.js("__test.pointer('mouseup', 48, 39, 0)")
    move(h, 36, 24)
    expect_pose(c, pose(h), 0, 8, 0, -1.2, "after the release")


# ---- click versus drag ------------------------------------------------------------

TOGGLE = ["invoke", "toggle_panel_cmd", None]
DRAG = ["call", "window.start_dragging", None]

# label, movements (dx, dy) from the press point before the release, expected calls
PRESSES = [
    ("no movement", [], [TOGGLE]),
    ("4 px right is a click", [(4, 0)], [TOGGLE]),
    ("4 px up is a click", [(0, -4)], [TOGGLE]),
    ("4 px on both axes is a click", [(-4, 4)], [TOGGLE]),
    ("wander within 4 px then back", [(3, 3), (-4, 0), (0, 0)], [TOGGLE]),
    ("5 px right is a drag", [(5, 0)], [DRAG]),
    ("5 px down is a drag", [(0, 5)], [DRAG]),
    ("5 px left and up is a drag", [(-5, -5)], [DRAG]),
    ("drag sends one request however far", [(6, 0), (12, 3), (30, 30), (0, 0)], [DRAG]),
]


@test("bubble", "click_versus_drag")
def _(h, pages, c):
    for row, moves, expected in PRESSES:
        load(h, pages)
        h.js("__test.pointer('mousedown', 36, 36, 0)")
        for dx, dy in moves:
            move(h, 36 + dx, 36 + dy)
        x, y = (36 + moves[-1][0], 36 + moves[-1][1]) if moves else (36, 36)
        h.js("__test.pointer('mouseup', %r, %r, 0, '#bubble')" % (x, y))
        c.eq(calls(h), expected, row)
        c.eq("waking" in classes(h), expected == [TOGGLE], row + ": wake animation")


# label, button (1 middle, 2 right); the press moves 10 px and is released
OTHER_BUTTONS = [("middle button", 1), ("right button", 2)]


@test("bubble", "other_buttons_never_click_or_drag")
def _(h, pages, c):
    for row, button in OTHER_BUTTONS:
        load(h, pages)
        h.js("__test.pointer('mousedown', 36, 36, %d)" % button)
        move(h, 46, 36)
        h.js("__test.pointer('mouseup', 46, 36, %d, '#bubble')" % button)
        h.js("__test.pointer('mousedown', 36, 36, %d)" % button)
        h.js("__test.pointer('mouseup', 36, 36, %d)" % button)
        c.eq(calls(h), [], row)
        c.eq(classes(h), ["bubble"], row + ": looks")
    # A primary release after a right press is no click either.
    load(h, pages)
    h.js("__test.pointer('mousedown', 36, 36, 2)")
    h.js("__test.pointer('mouseup', 36, 36, 0)")
    c.eq(calls(h), [], "right press, primary release")


# ---- collapse and restore -----------------------------------------------------------

SHOWN = """[getComputedStyle(document.getElementById('bubble')).display !== 'none',
            getComputedStyle(document.getElementById('tab')).display !== 'none']"""


@test("bubble", "collapse_and_restore")
def _(h, pages, c):
    load(h, pages)
    small = ["call", "window.set_size", {"width": 14, "height": 56}]
    large = ["call", "window.set_size", {"width": 72, "height": 72}]
    steps = [
        # label, action, expected calls so far, [stage shown, tab shown], menu allowed
        ("right-click the stage", "__test.rightClick(36, 36)", [small], [False, True], False),
        ("right-click the tab", "__test.rightClick(7, 28, '#tab')", [small], [False, True], False),
        ("second collapse request", "__test.pointer('contextmenu', 36, 36, 2, '#bubble')", [small], [False, True], False),
        ("click the tab", "__test.click(7, 28)", [small, large], [True, False], True),
        ("second restore request", "__test.click(7, 28, '#tab')", [small, large], [True, False], True),
        ("right-click again", "__test.rightClick(36, 36)", [small, large, small], [False, True], False),
    ]
    for row, action, expected, shown, menu in steps:
        result = h.js(action)
        if action.startswith("__test.rightClick") or "contextmenu" in action:
            c.eq(result, menu, row + ": engine menu allowed")
        c.eq(calls(h), expected, row)
        c.eq(h.js(SHOWN), shown, row + ": stage and tab shown")
        c.eq("waking" in classes(h), False, row + ": no wake animation")


@test("bubble", "engine_context_menu_suppressed")
def _(h, pages, c):
    # Control: a plain page under the same real right-click does get the menu.
    h.load_html("<html><body style='height:100%'>plain</body></html>", SIZE, SIZE)
    h.real_click(36, 36, 3)
    c.eq(h.context_menus, 1, "engine menu on a plain page")
    load(h, pages)
    h.real_click(36, 36, 3)
    c.eq(h.context_menus, 0, "engine menu over the stage")
    c.eq(calls(h), [["call", "window.set_size", {"width": 14, "height": 56}]], "real right-click collapses")
    h.real_click(7, 28, 3)
    c.eq(h.context_menus, 0, "engine menu over the tab")
    c.eq(len(calls(h)), 1, "right-click on the tab does nothing")


# ---- state looks ----------------------------------------------------------------

LOOK = """(() => {
  const q = s => getComputedStyle(document.querySelector(s));
  const slash = getComputedStyle(document.getElementById('bubble'), '::after');
  const eye = q('.eye.left'), tip = q('.tip');
  return {
    classes: Array.from(document.getElementById('bubble').classList).sort(),
    eyeAnimation: eye.animationName,
    eyeFill: eye.backgroundImage !== 'none' ? eye.backgroundImage : eye.backgroundColor,
    eyeGlow: eye.boxShadow,
    tipAnimation: tip.animationName + ' ' + tip.animationDuration,
    tipFill: tip.backgroundImage !== 'none' ? tip.backgroundImage : tip.backgroundColor,
    tipGlow: tip.boxShadow,
    bloom: q('.bloom').animationDuration + ' ' + q('.bloom').backgroundImage,
    bloomOpacity: q('.bloom').opacity,
    antenna: q('.antenna').animationDuration,
    head: q('.head').filter,
    slash: slash.display,
  };
})()"""

CYAN = "rgb(34, 211, 238)"
IDLE_EYE = "radial-gradient(circle at 40% 35%, rgb(255, 255, 255), " + CYAN + " 75%)"
IDLE_TIP = "radial-gradient(circle at 35% 30%, rgb(204, 250, 255), " + CYAN + ")"
IDLE_BLOOM = "radial-gradient(rgba(109, 94, 252, 0.55) 0%, rgba(34, 211, 238, 0.12) 55%, rgba(0, 0, 0, 0) 72%)"

IDLE = {
    "classes": ["bubble"],
    "eyeAnimation": "blink",
    "eyeFill": IDLE_EYE,
    "eyeGlow": CYAN + " 0px 0px 7px 0px, rgba(34, 211, 238, 0.8) 0px 0px 12px 0px",
    "tipAnimation": "tip 1.8s",
    "tipFill": IDLE_TIP,
    "bloom": "3.4s " + IDLE_BLOOM,
    "antenna": "2.6s",
    "head": "none",
    "slash": "none",
}

LOOKS = {
    "idle": {},
    "listening": {
        "classes": ["bubble", "listening"],
        "eyeFill": "radial-gradient(circle at 40% 35%, rgb(234, 255, 241), rgb(34, 197, 94) 75%)",
        "eyeGlow": "rgb(34, 197, 94) 0px 0px 8px 0px, rgba(34, 197, 94, 0.9) 0px 0px 16px 0px",
        "tipFill": "radial-gradient(circle at 35% 30%, rgb(214, 255, 230), rgb(34, 197, 94))",
        "tipGlow": "rgb(34, 197, 94) 0px 0px 10px 0px, rgba(34, 197, 94, 0.85) 0px 0px 18px 0px",
        "bloom": "1.1s radial-gradient(rgba(34, 197, 94, 0.6), rgba(0, 0, 0, 0) 66%)",
        "antenna": "0.9s",
    },
    "thinking": {
        "classes": ["bubble", "thinking"],
        "eyeAnimation": "think",
        "eyeFill": "radial-gradient(circle at 40% 35%, rgb(255, 247, 230), rgb(245, 158, 11) 75%)",
        "eyeGlow": "rgb(245, 158, 11) 0px 0px 8px 0px, rgba(245, 158, 11, 0.85) 0px 0px 14px 0px",
        "bloom": "3.4s radial-gradient(rgba(245, 158, 11, 0.5), rgba(0, 0, 0, 0) 66%)",
    },
    "speaking": {
        "classes": ["bubble", "speaking"],
        "eyeGlow": CYAN + " 0px 0px 10px 0px, " + CYAN + " 0px 0px 20px 0px",
        "tipAnimation": "tip 0.5s",
        "bloom": "0.7s " + IDLE_BLOOM,
        "antenna": "0.45s",
    },
    "muted": {
        "classes": ["bubble", "muted"],
        "eyeAnimation": "none",
        "eyeFill": "rgb(106, 111, 150)",
        "eyeGlow": "none",
        "tipAnimation": "none 0s",
        "tipFill": "rgb(106, 111, 150)",
        "tipGlow": "none",
        "bloomOpacity": "0.18",
        "head": "saturate(0.5) brightness(0.85)",
        "slash": "block",
    },
}

# label, payload, look shown, counts as idle
STATES = [
    ("idle", "idle", "idle", True),
    ("listening", "listening", "listening", False),
    ("thinking", "thinking", "thinking", False),
    ("speaking", "speaking", "speaking", False),
    ("muted", "muted", "muted", False),
    ("empty payload", "", "idle", True),
    ("null payload", None, "idle", True),
    ("missing payload", MISSING, "idle", True),
    ("unknown name", "dreaming", "idle", False),
    ("name of a one-shot look", "waking", "idle", False),
    ("name with a space", "two words", "idle", False),
]


def expected_look(name):
    want = dict(IDLE)
    want.update(LOOKS[name])
    return want


@test("bubble", "state_looks")
def _(h, pages, c):
    load(h, pages)
    for row, payload, look, _idle in STATES:
        deliver(h, "speaking")            # every look replaces the one before
        deliver(h, payload)
        got = h.js(LOOK)
        want = expected_look(look)
        for key, value in want.items():
            c.eq(got[key], value, "%s: %s" % (row, key))
    # Looks that hold a value an animation also drives keep the animation going.
    deliver(h, "listening")
    h.wait(300)
    c.eq(h.js("getComputedStyle(document.querySelector('.tip')).boxShadow"), LOOKS["listening"]["tipGlow"],
         "listening tip glow held while pulsing")
    deliver(h, "muted")
    samples = []
    for _ in range(4):
        samples.append(h.js("""(b => [getComputedStyle(b).opacity, getComputedStyle(b).transform])
                               (document.querySelector('.bloom'))"""))
        h.wait(150)
    c.eq([s[0] for s in samples], ["0.18"] * 4, "muted bloom opacity held")
    c.true(len({s[1] for s in samples}) > 1, "muted bloom still breathes: %s" % samples)


# payload, keeps the pose (idle) or rests it
POSE_AFTER_STATE = [
    ("idle", True), ("", True), (None, True), (MISSING, True),
    ("listening", False), ("thinking", False), ("speaking", False), ("muted", False), ("dreaming", False),
]


@test("bubble", "state_change_and_pose")
def _(h, pages, c):
    for payload, keeps in POSE_AFTER_STATE:
        load(h, pages)
        move(h, 60, 36)
        deliver(h, payload)
        label = "state %s" % ("(missing)" if payload is MISSING else json.dumps(payload))
        if keeps:
            expect_pose(c, pose(h), 16, 0, 2.4, 0, label + " keeps the pose")
        else:
            expect_pose(c, pose(h), 0, 0, 0, 0, label + " rests")
        # The cursor reaction goes on in every state.
        move(h, 36, 24)
        expect_pose(c, pose(h), 0, 8, 0, -1.2, label + ": cursor reaction afterwards")


@test("bubble", "state_while_collapsed_shows_on_restore")
def _(h, pages, c):
    load(h, pages)
    h.js("__test.rightClick(36, 36)")
    deliver(h, "muted")
    h.js("__test.click(7, 28)")
    got = h.js(LOOK)
    c.eq(got["classes"], ["bubble", "muted"], "look after restore")
    c.eq(got["slash"], "block", "slash after restore")


# ---- hover (real pointer) ---------------------------------------------------------

STRONG_IDLE_GLOW = CYAN + " 0px 0px 10px 0px, " + CYAN + " 0px 0px 18px 0px"

# state, bloom period, antenna period, eye glow while hovered
HOVER = [
    ("idle", "1.8s", "1.2s", STRONG_IDLE_GLOW),
    ("dreaming", "1.8s", "1.2s", STRONG_IDLE_GLOW),
    ("listening", "1.1s", "0.9s", LOOKS["listening"]["eyeGlow"]),
    ("thinking", "1.8s", "1.2s", LOOKS["thinking"]["eyeGlow"]),
    ("speaking", "0.7s", "0.45s", LOOKS["speaking"]["eyeGlow"]),
    ("muted", "1.8s", "1.2s", "none"),
]


@test("bubble", "hover_looks")
def _(h, pages, c):
    for state, bloom, antenna, glow in HOVER:
        load(h, pages)
        deliver(h, state)
        h.real_move(36, 36)
        got = h.js("""(() => {
          __test.settle();
          const q = s => getComputedStyle(document.querySelector(s));
          return { hovered: document.getElementById('bubble').matches(':hover'),
                   head: q('.head').transform, bloom: q('.bloom').animationDuration,
                   antenna: q('.antenna').animationDuration, eyeGlow: q('.eye.right').boxShadow };
        })()""")
        c.eq(got, {"hovered": True, "head": "matrix(1.04, 0, 0, 1.04, 0, -1)", "bloom": bloom,
                   "antenna": antenna, "eyeGlow": glow}, "hover in %s" % state)
    # The collapsed tab brightens under the pointer.
    load(h, pages)
    h.js("__test.rightClick(36, 36)")
    h.resize(14, 56)
    c.eq(h.js("getComputedStyle(document.querySelector('.pill')).filter"), "none", "tab at rest")
    h.real_move(7, 28)
    c.eq(h.js("getComputedStyle(document.querySelector('.pill')).filter"), "brightness(1.2)", "tab hovered")


# ---- wake animation ----------------------------------------------------------------

WAKE = """(() => {
  const q = s => getComputedStyle(document.querySelector(s)).animationName;
  return [q('.ring'), q('.frame'), q('.eye.left'), q('.eye.right')];
})()"""

# state, animations of ring, robot frame, eyes while waking
WAKING = [
    ("idle", ["ring", "nod", "wakeBlink", "wakeBlink"]),
    ("listening", ["ring", "nod", "wakeBlink", "wakeBlink"]),
    ("speaking", ["ring", "nod", "wakeBlink", "wakeBlink"]),
    ("thinking", ["ring", "nod", "think", "think"]),
    ("muted", ["ring", "nod", "none", "none"]),
]


@test("bubble", "wake_animation")
def _(h, pages, c):
    for state, during in WAKING:
        load(h, pages)
        deliver(h, state)
        before = h.js(WAKE)
        h.js("__test.click(36, 36)")
        c.eq(h.js(WAKE), during, "%s: while waking" % state)
        h.js("__test.advance(779)")
        c.true("waking" in classes(h), "%s: still waking at 779 ms" % state)
        h.js("__test.advance(1)")
        c.true("waking" not in classes(h), "%s: waking ends at 780 ms" % state)
        c.eq(h.js(WAKE), before, "%s: animations after waking" % state)


@test("bubble", "second_click_restarts_wake")
def _(h, pages, c):
    load(h, pages)
    h.js("__test.click(36, 36)")
    h.js("__test.advance(500)")
    h.wait(300)
    first = h.js("document.querySelector('.ring').getAnimations().map(a => a.currentTime)")
    restarted = h.js("""(() => { __test.click(36, 36);
        return document.querySelector('.ring').getAnimations().map(a => a.currentTime || 0); })()""")
    c.true(first and first[0] > 150, "ring ran before the second click: %s" % first)
    c.true(restarted and restarted[0] < 50, "ring restarted by the second click: %s" % restarted)
    h.js("__test.advance(779)")
    c.true("waking" in classes(h), "second wake lasts its own 780 ms")
    h.js("__test.advance(1)")
    c.true("waking" not in classes(h), "second wake ends")
    c.eq(len(h.js("__test.callsOf('invoke', 'toggle_panel_cmd')")), 2, "two toggles")


@test("bubble", "wake_with_the_page_timers")
def _(h, pages, c):
    load(h, pages, hooks=False)
    h.js("__test.click(36, 36)")
    c.true("waking" in classes(h), "waking starts")
    c.true(h.pump(lambda: "waking" not in classes(h), 3.0), "waking ends on its own")


# ---- idle micro-expressions --------------------------------------------------------

EYES = "(() => { __test.settle(); return Array.from(document.querySelectorAll('.eye')).map(e => { const m = new DOMMatrix(getComputedStyle(e).transform); return [m.m41, m.m42]; }); })()"

# label, random draws (choice, direction), eye offset or "bounce" or None
DRAWS = [
    ("glance left", [0.0, 0.0], (-2.2, 0)),
    ("glance right", [0.4499, 0.2], (2.2, 0)),
    ("glance up-left", [0.3, 0.4], (-0.7 * 2.2, -0.6 * 2.2)),
    ("glance up-right", [0.3, 0.6], (0.7 * 2.2, -0.6 * 2.2)),
    ("glance down", [0.3, 0.8], (0, 0.9 * 2.2)),
    ("glance down, top of range", [0.3, 0.9999], (0, 0.9 * 2.2)),
    ("bounce at 0.45", [0.45], "bounce"),
    ("bounce at 0.5999", [0.5999], "bounce"),
    ("nothing at 0.6", [0.6], None),
    ("nothing at 0.99", [0.99], None),
]


def expect_eyes(c, got, x, y, row):
    for i, (ex, ey) in enumerate(got):
        c.near(ex, x, 0.01, "%s: eye %d x" % (row, i))
        c.near(ey, y, 0.01, "%s: eye %d y" % (row, i))


@test("bubble", "idle_expressions")
def _(h, pages, c):
    for row, draws, outcome in DRAWS:
        load(h, pages)
        h.js("__test.randoms = %s" % json.dumps(draws))
        h.js("__test.advance(3499)")
        c.eq(h.js("__test.randomCalls"), 0, row + ": no tick before 3500 ms")
        h.js("__test.advance(1)")
        c.eq(h.js("__test.randomCalls"), 2 if isinstance(outcome, tuple) else 1, row + ": draws")
        if isinstance(outcome, tuple):
            expect_eyes(c, h.js(EYES), outcome[0], outcome[1], row)
            h.js("__test.advance(899)")
            expect_eyes(c, h.js(EYES), outcome[0], outcome[1], row + " at 899 ms")
            h.js("__test.advance(1)")
            expect_eyes(c, h.js(EYES), 0, 0, row + " back at 900 ms")
            c.eq(classes(h), ["bubble"], row + ": no bounce")
        elif outcome == "bounce":
            c.eq(classes(h), ["bounce", "bubble"], row)
            c.eq(h.js("getComputedStyle(document.getElementById('bubble')).animationName"), "bounce", row + ": animation")
            expect_eyes(c, h.js(EYES), 0, 0, row + ": eyes still")
            h.js("__test.advance(659)")
            c.eq(classes(h), ["bounce", "bubble"], row + " at 659 ms")
            h.js("__test.advance(1)")
            c.eq(classes(h), ["bubble"], row + " ends at 660 ms")
        else:
            c.eq(classes(h), ["bubble"], row)
            expect_eyes(c, h.js(EYES), 0, 0, row + ": eyes still")
    # Ticks keep coming every 3500 ms.
    load(h, pages)
    h.js("__test.advance(3500 * 10)")
    c.eq(h.js("__test.randomCalls"), 10, "ten ticks in 35 s")


# label, setup statements before the first tick (at fake time +3500), acts
SKIPS = [
    ("collapsed", "__test.rightClick(36, 36)", False),
    ("listening", "__test.deliver('ixel-state', 'listening')", False),
    ("muted", "__test.deliver('ixel-state', 'muted')", False),
    ("unknown state", "__test.deliver('ixel-state', 'dreaming')", False),
    ("back to idle", "__test.deliver('ixel-state', 'thinking'); __test.deliver('ixel-state', 'idle')", True),
    ("restored", "__test.rightClick(36, 36); __test.click(7, 28)", True),
    # The clock is set to the moment of the movement and back, so no timer runs.
    ("pointer moved 1799 ms before",
     "__test.clock += 1701; __test.pointer('mousemove', 36, 36); __test.clock -= 1701", False),
    ("pointer moved 1800 ms before",
     "__test.clock += 1700; __test.pointer('mousemove', 36, 36); __test.clock -= 1700", True),
]


@test("bubble", "idle_expressions_skipped")
def _(h, pages, c):
    for row, setup, acts in SKIPS:
        load(h, pages)
        h.run(setup)
        h.js("__test.randoms = [0.0, 0.0]")   # a glance left if the tick acts
        h.js("__test.advance(3500)")
        c.eq(h.js("__test.randomCalls"), 2 if acts else 0, row + ": random draws")
        eyes = h.js(EYES)
        c.eq([round(e[0], 2) for e in eyes], [-2.2, -2.2] if acts else [0, 0], row + ": eyes")


@test("bubble", "glance_return_yields")
def _(h, pages, c):
    # The pointer moved during the glance: the eyes stay with the cursor.
    load(h, pages)
    h.js("__test.randoms = [0.0, 0.0]")
    h.js("__test.advance(3500)")
    h.js("__test.advance(500)")
    move(h, 60, 36)
    h.js("__test.advance(400)")
    expect_eyes(c, h.js(EYES), 2.4, 0, "glance return after a pointer move")
    # The state changed during the glance: its look owns the eyes.
    load(h, pages)
    h.js("__test.randoms = [0.0, 0.0]")
    h.js("__test.advance(3500)")
    deliver(h, "dreaming")
    move(h, 60, 36)
    h.js("__test.clock += 1800")
    h.js("__test.advance(400)")
    expect_eyes(c, h.js(EYES), 2.4, 0, "glance return after a state change")


# ---- screen readers -------------------------------------------------------------------

# What screen readers get: the robot, or the folded tab, as a button named
# "Ixel" whose description is the state and the shortcut's keys (the state
# alone while the host has not said the keys). Rows: label, shortcut reply,
# statements, the description, the robot shown.
DESCRIPTIONS = [
    ("at start", "Ctrl+Shift+J", "", "idle; Ctrl+Shift+J shows the assistant", True),
    ("listening", "Ctrl+Shift+J", "__test.deliver('ixel-state', 'listening')",
     "listening; Ctrl+Shift+J shows the assistant", True),
    ("back to idle", "Ctrl+Shift+J",
     "__test.deliver('ixel-state', 'thinking'); __test.deliver('ixel-state', '')",
     "idle; Ctrl+Shift+J shows the assistant", True),
    ("folded", "Ctrl+Shift+J", "__test.deliver('ixel-state', 'speaking'); __test.rightClick(36, 36)",
     "speaking; Ctrl+Shift+J shows the assistant", False),
    ("keys not said", None, "__test.deliver('ixel-state', 'muted')", "muted", True),
]

ACCESSIBLE = """(() => {
  const shown = [document.getElementById('bubble'), document.getElementById('tab')].filter(e => !e.hidden);
  return shown.map(e => [e.id, e.getAttribute('role'), e.getAttribute('aria-label'),
                         document.getElementById(e.getAttribute('aria-describedby')).textContent]);
})()"""


@test("bubble", "screen_reader_button")
def _(h, pages, c):
    for row, keys, statements, description, robot in DESCRIPTIONS:
        load(h, pages, replies={"app.show_shortcut": keys})
        h.wait(10)
        h.run(statements)
        c.eq(h.js(ACCESSIBLE), [["bubble" if robot else "tab", "button", "Ixel", description]], row)
    # Pressed by a screen reader (a click without a pointer press before it),
    # the robot opens the panel as a click does; a pointer click still counts once.
    load(h, pages)
    h.run("document.getElementById('bubble').click()")
    c.eq(calls(h), [TOGGLE], "pressed by a screen reader")
    h.js("__test.click(36, 36)")
    c.eq(calls(h), [TOGGLE, TOGGLE], "then a pointer click")


# ---- failures and missing bridge ----------------------------------------------------

@test("bubble", "failed_host_calls_keep_page_state")
def _(h, pages, c):
    for bridge in ("reject", "throw"):
        load(h, pages, bridge=bridge)
        h.js("__test.click(36, 36)")
        c.true("waking" in classes(h), bridge + ": click still wakes")
        h.js("__test.pointer('mousedown', 36, 36, 0)")
        move(h, 46, 36)
        h.js("__test.rightClick(36, 36)")
        c.eq(h.js(SHOWN), [False, True], bridge + ": collapse kept")
        h.js("__test.click(7, 28)")
        c.eq(h.js(SHOWN), [True, False], bridge + ": restore kept")
        h.wait(30)
        errors = h.js("__test.errors")
        named = ["app.show_shortcut", "toggle_panel_cmd", "window.start_dragging", "window.set_size",
                 "window.set_size"]
        c.eq(len(errors), 6, "%s: console errors (listen, shortcut, toggle, drag, two resizes): %s"
             % (bridge, errors))
        c.true(all(any(n in e for e in errors) for n in named), "%s: errors name the calls: %s" % (bridge, errors))


@test("bubble", "without_event_subscription")
def _(h, pages, c):
    load(h, pages, bridge="no-listen")
    h.js("__test.click(36, 36)")
    c.eq(calls(h), [TOGGLE], "clicks still toggle")
    h.js("__test.randoms = [0.0, 0.0]")
    h.js("__test.advance(3500)")
    expect_eyes(c, h.js(EYES), -2.2, 0, "stays idle: glances")
    c.eq(h.js("__test.errors"), [], "no console errors")


@test("bubble", "without_bridge")
def _(h, pages, c):
    load(h, pages, bridge="none")
    menu = h.js("__test.rightClick(36, 36)")
    h.js("__test.click(36, 36)")
    move(h, 60, 36)
    h.js("__test.randoms = [0.0, 0.0]")
    h.js("__test.advance(3500)")
    c.eq(h.js(SHOWN), [True, False], "no collapse")
    c.eq(classes(h), ["bubble"], "no wake, no bounce")
    expect_pose(c, pose(h), 0, 0, 0, 0, "no cursor reaction")
    c.eq(menu, True, "script stopped at its start")
    running = h.js("document.getAnimations().filter(a => a.playState === 'running').map(a => a.animationName).sort()")
    for name in ("bloom", "blink", "bob", "float", "shine", "tip"):
        c.true(name in running, "loop %s runs: %s" % (name, running))
    h.real_move(36, 36)
    head = h.js("__test.settle(), getComputedStyle(document.querySelector('.head')).transform")
    c.eq(head, "matrix(1.04, 0, 0, 1.04, 0, -1)", "hover look")
