// The page-global `window.ixel`, injected into every top-level page before
// its own scripts run. It holds no rights itself: it turns each call into a
// JSON request carried by an "ixel:request" DOM event, which the bridge's
// isolated script world relays to the host together with the page's own
// address, and it settles the call when the "ixel:reply" event with the same
// id comes back, or at once when no relay took the request. Host events
// arrive as "ixel:event" DOM events.
(() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, 'ixel')) return;

  // Captured now, before page scripts can replace them.
  const stringify = JSON.stringify;
  const assign = Object.assign;
  const parse = JSON.parse;
  const CustomEventCtor = CustomEvent;
  const ErrorCtor = Error;
  const PromiseCtor = Promise;
  const MapCtor = Map;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const addListener = EventTarget.prototype.addEventListener;
  const logError = console.error.bind(console);

  let nextId = 1;
  const pending = new MapCtor(); // request id -> { resolve, reject }
  const handlers = new MapCtor(); // listener id -> handler

  function request(fields) {
    return new PromiseCtor((resolve, reject) => {
      const id = nextId++;
      let text;
      try {
        text = stringify(assign({ id }, fields));
      } catch (error) {
        reject(error);
        return;
      }
      pending.set(id, { resolve, reject });
      // The relay takes a request by cancelling its event. When nothing took
      // it (the relay's world is missing), no reply would ever come.
      const event = new CustomEventCtor('ixel:request', { detail: text, cancelable: true });
      const taken = !dispatch.call(window, event);
      if (!taken && pending.delete(id)) reject(new ErrorCtor('the host bridge is not available'));
    });
  }

  function readMessage(event) {
    if (typeof event.detail !== 'string') return null;
    try {
      return parse(event.detail);
    } catch (error) {
      return null;
    }
  }

  addListener.call(window, 'ixel:reply', (event) => {
    const reply = readMessage(event);
    if (!reply || !pending.has(reply.id)) return;
    const call = pending.get(reply.id);
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value);
    else call.reject(new ErrorCtor(String(reply.error)));
  });

  addListener.call(window, 'ixel:event', (event) => {
    const message = readMessage(event);
    if (!message) return;
    const handler = handlers.get(message.listener);
    if (!handler) return;
    try {
      handler({ event: message.event, payload: message.payload });
    } catch (error) {
      logError(error);
    }
  });

  const argsOrEmpty = (args) => (args === undefined ? {} : args);
  const nothing = () => undefined;

  const ixel = {
    invoke(command, args) {
      return request({ kind: 'invoke', command, args: argsOrEmpty(args) });
    },
    call(operation, args) {
      return request({ kind: 'call', operation, args: argsOrEmpty(args) });
    },
    emit(event, payload) {
      return request({ kind: 'emit', event, payload }).then(nothing);
    },
    emitTo(target, event, payload) {
      return request({ kind: 'emit', event, target, payload }).then(nothing);
    },
    listen(event, handler, options) {
      if (typeof handler !== 'function') {
        return PromiseCtor.reject(new TypeError('ixel.listen: the handler must be a function'));
      }
      const target = options && options.target !== undefined ? options.target : undefined;
      return request({ kind: 'listen', event, target }).then((listener) => {
        handlers.set(listener, handler);
        let listening = true;
        return function unlisten() {
          if (!listening) return PromiseCtor.resolve();
          listening = false;
          handlers.delete(listener);
          return request({ kind: 'unlisten', event, listener }).then(nothing);
        };
      });
    },
  };

  Object.defineProperty(window, 'ixel', {
    value: Object.freeze(ixel),
    writable: false,
    enumerable: false,
    configurable: false,
  });
})();
