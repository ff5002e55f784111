// The bridge's relay, run in its own isolated script world in the top frame
// only. Page scripts cannot reach this world or the message handler that is
// registered in it. It forwards each "ixel:request" DOM event of its page to
// the host together with the address of its own frame, which only the
// engine sets, and returns the host's answer as an "ixel:reply" DOM event.
// Each request gets exactly one reply, also when the host cannot be reached.
(() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const host = handlers && handlers.ixel;

  // @include relay_replies.js

  const reply = (text) => window.dispatchEvent(new CustomEvent('ixel:reply', { detail: text }));

  window.addEventListener('ixel:request', (event) => {
    event.preventDefault(); // tells the page that a relay has the request
    const text = typeof event.detail === 'string' ? event.detail : '';
    if (!host) {
      reply(failure(text, 'the host bridge is not available'));
      return;
    }
    let answer;
    try {
      // A pop-up shares its opener's message handler: it says it is one.
      answer = host.postMessage({ url: String(window.location.href), popup: window.opener !== null, request: text });
    } catch (error) {
      reply(failure(text, 'the host bridge failed: ' + error));
      return;
    }
    Promise.resolve(answer).then(
      (value) => reply(typeof value === 'string' ? withId(value, text) : failure(text, 'the host sent no reply')),
      (error) => reply(failure(text, 'the host bridge failed: ' + ((error && error.message) || error))),
    );
  });

  // Called by the host with one encoded event message.
  globalThis.ixelDeliver = (text) => {
    window.dispatchEvent(new CustomEvent('ixel:event', { detail: String(text) }));
  };
})();
