  // The reply side shared by the desktops' relays, written into each where
  // it names this file, inside the relay's own function.

  // The host's reply format, written in by the host when it installs the
  // relay: how a reply to an unreadable request begins, and a failure reply.
  const replyFormat = IXEL_REPLY_FORMAT;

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
