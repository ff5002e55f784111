// Injected at document start, before the page's own script. Provides a
// recording stand-in for the host bridge, a controllable clock, random source
// and timers for the page's test hooks, and helpers that dispatch pointer
// events. `window.__standInConfig` is set by the runner just before this file:
//   bridge: "ok" | "reject" | "throw" | "none" | "no-listen"
//   hooks:  true to install the fake clock, random source and timers
//   replies: what `call` resolves to, by operation name (null otherwise)
(function () {
  "use strict";
  const config = window.__standInConfig || { bridge: "ok", hooks: true };

  const t = (window.__test = {
    calls: [],        // every bridge call, in order: {method, name, args, options}
    listeners: [],    // {event, handler, options, active}
    errors: [],       // console.error lines written by the page
    uncaught: [],     // uncaught exceptions and rejections
    randoms: [],      // values handed out by the random hook, first first
    randomCalls: 0,
    clock: 1000000,   // fake epoch milliseconds
    timers: [],       // {id, due, fn, every}
    nextTimer: 1,
  });

  const originalError = console.error.bind(console);
  console.error = function (...args) {
    t.errors.push(args.map((a) => (a && a.message ? a.message : String(a))).join(" "));
    originalError(...args);
  };
  window.addEventListener("error", (e) => t.uncaught.push(String(e.message)));
  window.addEventListener("unhandledrejection", (e) => t.uncaught.push("unhandled rejection: " + String(e.reason)));

  // ---- bridge stand-in ---------------------------------------------------

  function outcome(method, name) {
    if (config.bridge === "throw") throw new Error("stand-in refused " + method + " " + name);
    if (config.bridge === "reject") return Promise.reject(new Error("stand-in refused " + method + " " + name));
    return null;
  }

  function record(method, name, args, options) {
    t.calls.push({ method: method, name: name, args: args === undefined ? null : args,
                   options: options === undefined ? null : options, argc: arguments.length });
  }

  if (config.bridge !== "none") {
    const bridge = {
      invoke(command, args) {
        record("invoke", command, args);
        return outcome("invoke", command) || Promise.resolve(null);
      },
      call(operation, args) {
        record("call", operation, args);
        const replies = config.replies || {};
        return outcome("call", operation) || Promise.resolve(operation in replies ? replies[operation] : null);
      },
      emit(event, payload) {
        record("emit", event, payload);
        return outcome("emit", event) || Promise.resolve(null);
      },
      emitTo(target, event, payload) {
        record("emitTo", event, { target: target, payload: payload });
        return outcome("emitTo", event) || Promise.resolve(null);
      },
      listen(event, handler, options) {
        record("listen", event, undefined, options);
        const failed = outcome("listen", event);
        if (failed) return failed;
        const entry = { event: event, handler: handler, options: options, active: true };
        t.listeners.push(entry);
        return Promise.resolve(() => { entry.active = false; });
      },
    };
    if (config.bridge === "no-listen") delete bridge.listen;
    window.ixel = bridge;
  }

  // Delivers an event the way the host does: handler({ event, payload }).
  // With `omitPayload` the event object carries no payload field at all.
  t.deliver = function (event, payload, omitPayload) {
    let count = 0;
    for (const l of t.listeners) {
      if (!l.active || l.event !== event) continue;
      l.handler(omitPayload ? { event: event } : { event: event, payload: payload });
      count += 1;
    }
    return count;
  };

  t.callsOf = function (method, name) {
    return t.calls.filter((c) => c.method === method && (name === undefined || c.name === name));
  };

  // ---- clock, random source and timers -------------------------------------

  if (config.hooks) {
    window.__ixelTestHooks = {
      now: () => t.clock,
      random: () => {
        t.randomCalls += 1;
        return t.randoms.length ? t.randoms.shift() : 0.99;
      },
      setTimeout: (fn, ms) => {
        const id = t.nextTimer++;
        t.timers.push({ id: id, due: t.clock + ms, fn: fn, every: 0 });
        return id;
      },
      clearTimeout: (id) => {
        t.timers = t.timers.filter((x) => x.id !== id);
      },
      setInterval: (fn, ms) => {
        const id = t.nextTimer++;
        t.timers.push({ id: id, due: t.clock + ms, fn: fn, every: ms });
        return id;
      },
    };
  }

  // Moves the fake clock forward, running due timers in time order.
  t.advance = function (ms) {
    const end = t.clock + ms;
    for (;;) {
      let next = null;
      for (const x of t.timers) {
        if (x.due <= end && (next === null || x.due < next.due)) next = x;
      }
      if (next === null) break;
      t.clock = next.due;
      if (next.every) next.due += next.every;
      else t.timers = t.timers.filter((x) => x !== next);
      next.fn();
    }
    t.clock = end;
  };

  // ---- pointer -----------------------------------------------------------

  // Dispatches a synthetic mouse event at the element under (x, y), or at the
  // element named by `selector`; returns false when the page prevented the
  // default action.
  t.pointer = function (type, x, y, button, selector) {
    button = button || 0;
    const target = selector ? document.querySelector(selector)
                            : (document.elementFromPoint(x, y) || document.body);
    const bit = [1, 4, 2][button] || 0;
    if (type === "mousedown") t.buttons |= bit;
    if (type === "mouseup") t.buttons &= ~bit;
    const event = new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, composed: true,
      clientX: x, clientY: y, screenX: x, screenY: y,
      button: button, buttons: t.buttons, relatedTarget: null,
    });
    return target.dispatchEvent(event);
  };
  t.buttons = 0;

  // A full primary click as the engine sends it: press, release, click.
  t.click = function (x, y, selector) {
    t.pointer("mousedown", x, y, 0, selector);
    t.pointer("mouseup", x, y, 0, selector);
    return t.pointer("click", x, y, 0, selector);
  };

  // A right-click: press, context menu request, release.
  t.rightClick = function (x, y, selector) {
    t.pointer("mousedown", x, y, 2, selector);
    const shown = t.pointer("contextmenu", x, y, 2, selector);
    t.pointer("mouseup", x, y, 2, selector);
    return shown;
  };

  // Finishes running CSS transitions so computed styles show their end values.
  t.settle = function () {
    for (const a of document.getAnimations()) {
      if (typeof CSSTransition !== "undefined" && a instanceof CSSTransition) a.finish();
    }
  };

  // Freezes every animation at the given time (ms) for stable pictures.
  t.freeze = function (at) {
    t.settle();
    for (const a of document.getAnimations()) {
      a.pause();
      a.currentTime = at || 0;
    }
  };
})();
