// The bridge's relay on Windows, run in the top frame only, after the page
// script that defines `window.ixel` (shell/web/bridge_page.js). It
// forwards each "ixel:request" DOM event of its page to the host as a web
// message, whose source the engine sets (the only origin the host trusts),
// and hands the host's messages back as DOM events: replies as "ixel:reply",
// events as "ixel:event". The host answers every message once, in the order
// sent, so the replies are matched to the requests in that order. Each
// request gets exactly one reply, also when the host cannot be reached.
(() => {
  'use strict';
  const channel = window.chrome && window.chrome.webview;

  // @include relay_replies.js

  const dispatch = (name, text) => window.dispatchEvent(new CustomEvent(name, { detail: text }));
  const reply = (text) => dispatch('ixel:reply', text);

  const sent = []; // the request texts the host has not answered yet, oldest first

  if (channel) {
    channel.addEventListener('message', (event) => {
      const text = typeof event.data === 'string' ? event.data : '';
      let kind;
      try {
        kind = JSON.parse(text).kind;
      } catch (error) {
        return;
      }
      if (kind === 'event') dispatch('ixel:event', text);
      else if (kind === 'reply' && sent.length > 0) reply(withId(text, sent.shift()));
    });
  }

  window.addEventListener('ixel:request', (event) => {
    event.preventDefault(); // tells the page that a relay has the request
    const text = typeof event.detail === 'string' ? event.detail : '';
    if (!channel) {
      reply(failure(text, 'the host bridge is not available'));
      return;
    }
    try {
      channel.postMessage(text);
      sent.push(text);
    } catch (error) {
      reply(failure(text, 'the host bridge failed: ' + error));
    }
  });
})();
