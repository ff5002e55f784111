"""Caption HUD page: messages on `ixel-hud` drive the mode, label, you line
and reply; everything else leaves the card alone."""

import json

from checks import test

WIDTH, HEIGHT = 380, 132
MISSING = object()  # an event that carries no payload field at all

STATE = """({
  mode: document.body.className,
  label: document.getElementById('state').textContent,
  you: document.getElementById('you').textContent,
  reply: document.getElementById('reply').textContent,
})"""


def load(h, pages, bridge="ok"):
    h.load(pages.hud, WIDTH, HEIGHT, bridge=bridge, hooks=False)


def send(h, payload):
    if payload is MISSING:
        return h.js("__test.deliver('ixel-hud', undefined, true)")
    return h.js("__test.deliver('ixel-hud', %s)" % json.dumps(payload))


def card(h):
    return h.js(STATE)


def expect_card(c, actual, mode, label, you, reply, row):
    c.eq(actual, {"mode": mode, "label": label, "you": you, "reply": reply}, row)


@test("hud", "document_and_initial_card")
def _(h, pages, c):
    load(h, pages)
    doc = h.js("""({
      lang: document.documentElement.lang,
      title: document.title,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]').content,
      outside: document.querySelectorAll('[src], link, iframe, object, embed').length,
      styleUrls: Array.from(document.querySelectorAll('style')).some(s => /url\\(|@import/.test(s.textContent)),
      scripts: Array.from(document.scripts).every(s => !s.src),
      labelCase: getComputedStyle(document.getElementById('state')).textTransform,
      // The captions are a polite live region, and nothing in the page can take the focus.
      live: ((card, you) => [card.getAttribute('role'), card.getAttribute('aria-live'), card.contains(you)])
            (document.querySelector('.card'), document.getElementById('you')),
      focusable: document.querySelectorAll('[tabindex], a, button, input, [contenteditable]').length,
    })""")
    c.eq(doc, {"lang": "en", "title": "Ixel", "charset": "UTF-8",
               "viewport": "width=device-width, initial-scale=1, maximum-scale=1",
               "outside": 0, "styleUrls": False, "scripts": True, "labelCase": "uppercase",
               "live": ["log", "polite", True], "focusable": 0},
         "document")
    expect_card(c, card(h), "listening", "Listening\u2026", "", "", "initial card")
    listens = h.js("__test.callsOf('listen')")
    c.eq([x["name"] for x in listens], ["ixel-hud"], "subscriptions")
    if listens:
        options = listens[0]["options"]
        c.true(options is None or "target" not in options,
               "subscription is limited to a target: %s" % options)
    c.eq(h.js("__test.calls.filter(x => x.method !== 'listen').length"), 0, "other host calls")


@test("hud", "card_layout")
def _(h, pages, c):
    load(h, pages)
    # The card rises once into view; measure it where it comes to rest.
    c.true(h.pump(lambda: h.js("document.querySelector('.card').getAnimations().length === 0"), 3.0),
           "rise animation ended")
    box = h.js("(r => [r.left, r.top, r.width, r.height])(document.querySelector('.card').getBoundingClientRect())")
    c.eq(box, [8, 8, WIDTH - 16, HEIGHT - 16], "card box")
    anim = h.js("""(s => [s.animationName, s.animationDuration, s.animationIterationCount])
                   (getComputedStyle(document.querySelector('.card')))""")
    c.eq(anim, ["rise", "0.22s", "1"], "card animation")
    pulse = h.js("""(s => [s.animationName, s.animationDuration, s.animationIterationCount])
                    (getComputedStyle(document.querySelector('.dot')))""")
    c.eq(pulse, ["pulse", "1.3s", "infinite"], "dot animation")


# Each row: messages sent in order, then mode, label, you line, reply.
SEQUENCES = [
    ("you then reply", [{"type": "you", "text": "hello"}, {"type": "reply", "text": "Hi there"}],
     "speaking", "Ixel", "You: hello", "Hi there"),
    ("you without text", [{"type": "you"}], "thinking", "Thinking\u2026", "You: ", ""),
    ("you replaces the you line", [{"type": "you", "text": "a"}, {"type": "you", "text": "b"}],
     "thinking", "Thinking\u2026", "You: b", ""),
    ("two replies joined by one space", [{"type": "reply", "text": "A"}, {"type": "reply", "text": "B"}],
     "speaking", "Ixel", "", "A B"),
    ("empty reply appends one space", [{"type": "reply", "text": "A"}, {"type": "reply", "text": ""}],
     "speaking", "Ixel", "", "A "),
    ("reply into an empty reply", [{"type": "reply", "text": ""}, {"type": "reply", "text": "B"}],
     "speaking", "Ixel", "", "B"),
    ("reply without text", [{"type": "reply"}], "speaking", "Ixel", "", ""),
    ("reply survives you and done",
     [{"type": "reply", "text": "A"}, {"type": "you", "text": "q"}, {"type": "done"},
      {"type": "reply", "text": "B"}],
     "speaking", "Ixel", "You: q", "A B"),
    ("you keeps the reply", [{"type": "reply", "text": "A"}, {"type": "you", "text": "q"}],
     "thinking", "Thinking\u2026", "You: q", "A"),
    ("reply_set replaces", [{"type": "reply", "text": "A"}, {"type": "reply_set", "text": "whole text"}],
     "speaking", "Ixel", "", "whole text"),
    ("reply_set empty empties", [{"type": "reply", "text": "A"}, {"type": "reply_set", "text": ""}],
     "speaking", "Ixel", "", ""),
    ("reply_set without text empties", [{"type": "reply", "text": "A"}, {"type": "reply_set"}],
     "speaking", "Ixel", "", ""),
    ("state thinking", [{"type": "state", "state": "thinking"}], "thinking", "Thinking\u2026", "", ""),
    ("state speaking", [{"type": "state", "state": "speaking"}], "speaking", "Ixel", "", ""),
    ("state idle has no label", [{"type": "state", "state": "idle"}], "idle", "", "", ""),
    ("state without state", [{"type": "state", "state": "thinking"}, {"type": "state"}],
     "listening", "Listening\u2026", "", ""),
    ("state with empty state", [{"type": "state", "state": "thinking"}, {"type": "state", "state": ""}],
     "listening", "Listening\u2026", "", ""),
    ("state with another name", [{"type": "state", "state": "dreaming"}], "dreaming", "", "", ""),
    ("state named like an object key", [{"type": "state", "state": "constructor"}], "constructor", "", "", ""),
    ("state keeps the texts", [{"type": "you", "text": "q"}, {"type": "reply", "text": "r"},
                               {"type": "state", "state": "idle"}],
     "idle", "", "You: q", "r"),
    ("done shows speaking", [{"type": "state", "state": "thinking"}, {"type": "done"}],
     "speaking", "Ixel", "", ""),
    ("reset empties everything",
     [{"type": "you", "text": "q"}, {"type": "reply", "text": "r"}, {"type": "state", "state": "idle"},
      {"type": "reset"}],
     "listening", "Listening\u2026", "", ""),
    ("text that is not a string counts as empty", [{"type": "you", "text": 42}, {"type": "reply", "text": {"a": 1}}],
     "speaking", "Ixel", "You: ", ""),
]


@test("hud", "message_sequences")
def _(h, pages, c):
    for name, messages, mode, label, you, reply in SEQUENCES:
        load(h, pages)
        for m in messages:
            send(h, m)
        expect_card(c, card(h), mode, label, you, reply, name)


# Payloads that must leave a card alone.
IGNORED = [
    ("unknown type", {"type": "bogus", "text": "x", "state": "idle"}),
    ("type in other case", {"type": "RESET"}),
    ("type not a string", {"type": ["reset"]}),
    ("object without type", {"text": "x"}),
    ("empty object", {}),
    ("string payload", "reset"),
    ("number payload", 42),
    ("array payload", ["reset"]),
    ("boolean payload", True),
    ("null payload", None),
    ("missing payload", MISSING),
]


@test("hud", "ignored_payloads")
def _(h, pages, c):
    load(h, pages)
    for m in ({"type": "you", "text": "q"}, {"type": "reply", "text": "r"}, {"type": "state", "state": "thinking"}):
        send(h, m)
    before = card(h)
    for name, payload in IGNORED:
        send(h, payload)
        c.eq(card(h), before, name)


MARKUP = [
    "<b>bold</b> & <i>x</i>",
    "<img src=x onerror=\"window.__pwned=1\">",
    "&amp; &lt;tag&gt; <!-- c --> <script>window.__pwned=1</script>",
]


@test("hud", "markup_shows_literally")
def _(h, pages, c):
    for text in MARKUP:
        load(h, pages)
        send(h, {"type": "you", "text": text})
        send(h, {"type": "reply", "text": text})
        h.wait(50)
        got = h.js("""({
          you: document.getElementById('you').textContent,
          reply: document.getElementById('reply').textContent,
          youElements: document.querySelectorAll('#you *').length,
          replyElements: document.querySelectorAll('#reply *').length,
          pwned: !!window.__pwned,
        })""")
        c.eq(got, {"you": "You: " + text, "reply": text, "youElements": 1, "replyElements": 0,
                   "pwned": False}, "text %r" % text)
    colours = h.js("""[getComputedStyle(document.getElementById('you')).color,
                       getComputedStyle(document.querySelector('#you *')).color]""")
    c.eq(colours, ["rgb(139, 147, 191)", "rgb(207, 214, 255)"], "you prefix and words colours")


DOT = [
    ("listening", "rgb(34, 197, 94)"),
    ("thinking", "rgb(245, 158, 11)"),
    ("speaking", "rgb(34, 211, 238)"),
    ("idle", "rgb(34, 211, 238)"),
    ("dreaming", "rgb(34, 211, 238)"),
]


@test("hud", "dot_colour_by_mode")
def _(h, pages, c):
    load(h, pages)
    for mode, colour in DOT:
        send(h, {"type": "state", "state": mode})
        c.eq(h.js("getComputedStyle(document.querySelector('.dot')).backgroundColor"), colour, mode)


# Bridges that cannot deliver captions: the card stays as it started.
NO_CAPTIONS = [
    ("no bridge", "none", False),
    ("bridge without listen", "no-listen", False),
    ("listen rejects", "reject", True),
    ("listen throws", "throw", True),
]


@test("hud", "without_event_subscription")
def _(h, pages, c):
    for name, bridge, reports in NO_CAPTIONS:
        load(h, pages, bridge=bridge)
        h.wait(30)
        send(h, {"type": "you", "text": "q"})
        expect_card(c, card(h), "listening", "Listening\u2026", "", "", name)
        errors = h.js("__test.errors")
        c.eq(bool(errors), reports, "%s: console error written (%s)" % (name, errors))


@test("hud", "long_reply_clamped_to_two_lines")
def _(h, pages, c):
    load(h, pages)
    send(h, {"type": "reply_set", "text": "word " * 80})
    h.wait(50)
    got = h.js("""(e => ({client: e.clientHeight, scroll: e.scrollHeight,
                          lineHeight: parseFloat(getComputedStyle(e).lineHeight)}))
                  (document.getElementById('reply'))""")
    c.near(got["lineHeight"], 14 * 1.35, 0.01, "reply line height")
    # The engine lays each line out on whole pixels: two lines of 18.9 px.
    c.near(got["client"], 2 * 14 * 1.35, 2.0, "reply shown height")
    c.true(got["scroll"] > got["client"] + 10, "reply overflow hidden: %s" % got)
    bottom = h.js("""document.getElementById('reply').getBoundingClientRect().bottom
                     <= document.querySelector('.card').getBoundingClientRect().bottom - 12""")
    c.true(bottom, "reply ends inside the card's padding")
