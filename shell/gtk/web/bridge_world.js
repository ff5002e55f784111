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

  // The host's reply format, written in by the host when it installs this
  // script: how a reply to an unreadable request begins, and a failure reply.
  const replyFormat = IXEL_REPLY_FORMAT;

  const reply = (text) => window.dispatchEvent(new CustomEvent('ixel:reply', { detail: text }));

  // The id of a request text, for a reply made here when the host cannot answer.
  const requestId = (text) => {
    try {
      const id = JSON.parse(text).id;
      return Number.isSafeInteger(id) && id >= 0 ? id : null;
    } catch (error) {
      return null;
    }
  };
  const failure = (text, message) =>
    JSON.stringify({ ...replyFormat.failure, id: requestId(text), error: message });

  // The host refuses a text it does not read at all (too large, nested too
  // deep, JSON it does not accept) with a reply without id, which the page
  // could not match to its call. The id this relay reads from the text goes in.
  const withId = (value, text) => {
    if (!value.startsWith(replyFormat.unmatchedHead)) return value;
    const id = requestId(text);
    if (id === null) return value;
    try {
      return JSON.stringify(Object.assign(JSON.parse(value), { id }));
    } catch (error) {
      return value;
    }
  };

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
