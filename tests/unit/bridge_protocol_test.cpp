// Decoding page requests and encoding the host's replies and events.
#include <gtest/gtest.h>

#include <string>

#include "case_names.hpp"
#include "ixel/bridge_protocol.hpp"

namespace ixel {
namespace {

using nlohmann::json;
using namespace std::string_literals;

// Decodes a text that is meant to be accepted. ASSERT_* cannot be used in a function that returns
// a value, so a refusal is recorded with ADD_FAILURE and an empty request goes back. The caller's
// std::get on the body may then throw if the empty request holds another kind, and gtest reports
// that as a further failure.
BridgeRequest decoded(std::string_view text) {
    auto result = decode_request(text);
    if (auto* error = std::get_if<DecodeError>(&result)) {
        ADD_FAILURE() << text << " -> " << error->message;
        return {};
    }
    return std::get<BridgeRequest>(std::move(result));
}

// Each block decodes one text and takes the body out with std::get, which throws if the decoder
// chose another alternative, so the kind is checked along with the fields.
TEST(DecodeRequest, ReadsEachKind) {
    {
        const auto request = decoded(R"({"id":1,"kind":"invoke","command":"set_hud_cmd","args":{"visible":true}})");
        EXPECT_EQ(request.id, 1u);
        const auto& invoke = std::get<InvokeRequest>(request.body);
        EXPECT_EQ(invoke.command, "set_hud_cmd");
        EXPECT_EQ(invoke.args, json({{"visible", true}}));
    }
    {
        // The id here is 2^53 - 1, the largest integer up to which a JavaScript number holds every
        // whole number exactly. The error table below refuses 2^53, one more. Here "kind" also
        // comes before "id", so the order of the fields must not matter.
        const auto request = decoded(R"({"kind":"call","id":9007199254740991,"operation":"window.set_size",)"
                                     R"("args":{"width":72,"height":72}})");
        EXPECT_EQ(request.id, kMaxRequestId);
        const auto& call = std::get<CallRequest>(request.body);
        EXPECT_EQ(call.operation, "window.set_size");
        EXPECT_EQ(call.args, json({{"width", 72}, {"height", 72}}));
    }
    {
        // Left-out args become an empty object, not null, so code that runs a call can look up
        // keys without a null check. An explicit null is refused in the error table.
        const auto request = decoded(R"({"id":2,"kind":"call","operation":"window.start_dragging"})");
        const auto& call = std::get<CallRequest>(request.body);
        EXPECT_EQ(call.args, json::object());
    }
    {
        const auto request = decoded(R"({"id":3,"kind":"emit","event":"ixel-hud","target":"hud","payload":{"user":"hi \u00e9"}})");
        const auto& emit = std::get<EmitRequest>(request.body);
        EXPECT_EQ(emit.event, "ixel-hud");
        EXPECT_EQ(emit.target, "hud");
        EXPECT_EQ(emit.payload, json({{"user", "hi \xc3\xa9"}}));
    }
    {
        // A left-out target and a left-out payload are both legal: the first becomes an empty
        // optional, the second JSON null.
        const auto request = decoded(R"({"id":4,"kind":"emit","event":"ixel-cmd-minimize"})");
        const auto& emit = std::get<EmitRequest>(request.body);
        EXPECT_FALSE(emit.target.has_value());
        EXPECT_TRUE(emit.payload.is_null());
    }
    {
        // For a target, an explicit null means the same as leaving it out, unlike args, where null
        // is an error.
        const auto request = decoded(R"({"id":5,"kind":"listen","event":"ixel-state","target":null})");
        const auto& listen = std::get<ListenRequest>(request.body);
        EXPECT_EQ(listen.event, "ixel-state");
        EXPECT_FALSE(listen.target.has_value());
    }
    {
        // The event name uses the slash, colon, underscore, dash, a digit and both letter cases.
        // The dot is missing on purpose: operation names need it, but the error table refuses
        // "ixel.hud" as an event.
        const auto request = decoded(R"({"id":6,"kind":"listen","event":"a/b:c_d-E9","target":"panel"})");
        const auto& listen = std::get<ListenRequest>(request.body);
        EXPECT_EQ(listen.target, "panel");
    }
    {
        // Zero is a valid request id, so code must tell "no id" by the empty optional and not by
        // the value 0.
        const auto request = decoded(R"({"id":0,"kind":"unlisten","event":"ixel-state","listener":42})");
        const auto& unlisten = std::get<UnlistenRequest>(request.body);
        EXPECT_EQ(unlisten.event, "ixel-state");
        EXPECT_EQ(unlisten.listener, 42u);
    }
}

// One refused text and what its error must say. The text is a std::string because some rows
// contain a zero byte. Those rows are written with the s suffix, since building from a plain
// literal would stop at the zero and test a shorter text.
struct BadRequest {
    std::string text;
    std::optional<RequestId> id;  // the id the error must still carry
    std::string message_part;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of BadRequest.
// PrintToString escapes unprintable bytes, which keeps rows with zero bytes or broken UTF-8
// readable in a failure report.
void PrintTo(const BadRequest& c, std::ostream* os) {
    *os << testing::PrintToString(c.text) << " (expecting \"" << c.message_part << "\")";
}

class DecodeRequestErrorTest : public testing::TestWithParam<BadRequest> {};

// The ASSERT has to come before std::get, which would throw on an accepted request and hide the
// text that caused it. The fixed prefix and the part of the message are checked separately, so a
// row names only the words that matter to it.
TEST_P(DecodeRequestErrorTest, RefusesWithAClearMessage) {
    const auto& c = GetParam();
    const auto result = decode_request(c.text);
    ASSERT_TRUE(std::holds_alternative<DecodeError>(result)) << c.text;
    const auto& error = std::get<DecodeError>(result);
    EXPECT_EQ(error.id, c.id);
    EXPECT_TRUE(error.message.starts_with("invalid request: ")) << error.message;
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, DecodeRequestErrorTest,
    testing::Values(
        // Not JSON, not an object, not UTF-8.
        BadRequest{"", std::nullopt, "not valid JSON"},
        BadRequest{"{", std::nullopt, "not valid JSON"},
        BadRequest{R"({"id":1,"kind":"call",})", std::nullopt, "not valid JSON"},
        BadRequest{R"({"id":1} trailing)", std::nullopt, "not valid JSON"},
        BadRequest{"{\"id\":1,\"kind\":\"emit\",\"event\":\"e\",\"payload\":\"\xff\"}", std::nullopt, "UTF-8"},
        BadRequest{"{\"id\":1,\"kind\":\"emit\",\"event\":\"e\",\"payload\":\"\xc3\"}", std::nullopt, "UTF-8"},
        BadRequest{"{\"id\":1,\"kind\":\"emit\",\"event\":\"e\",\"payload\":\"\xed\xa0\x80\"}", std::nullopt, "UTF-8"},
        BadRequest{R"({"id":1,"kind":"emit","event":"e","payload":"\ud800"})", std::nullopt, "not valid JSON"},
        BadRequest{R"({"id":1,"kind":"emit","event":"e","payload":NaN})", std::nullopt, "not valid JSON"},
        BadRequest{R"({"id":1,/*c*/"kind":"emit","event":"e"})", std::nullopt, "not valid JSON"},
        BadRequest{"{\"id\":1,\"kind\":\"emit\",\"event\":\"e\",\"payload\":\"a\0b\"}"s, std::nullopt, "not valid JSON"},
        BadRequest{"{\"id\":1,\"kind\":\"call\",\"operation\":\"a.b\"}\0"s, std::nullopt, "not valid JSON"},
        BadRequest{"{\"id\":1,\"kind\":\"call\",\"operation\":\"a.b\"}\0{}"s, std::nullopt, "not valid JSON"},
        BadRequest{"[1,2]", std::nullopt, "must be a JSON object"},
        BadRequest{"\"call\"", std::nullopt, "must be a JSON object"},
        BadRequest{"null", std::nullopt, "must be a JSON object"},
        // The id.
        BadRequest{R"({"kind":"call","operation":"a.b"})", std::nullopt, "missing field 'id'"},
        BadRequest{R"({"id":-1,"kind":"call","operation":"a.b"})", std::nullopt, "'id'"},
        BadRequest{R"({"id":1.5,"kind":"call","operation":"a.b"})", std::nullopt, "'id'"},
        BadRequest{R"({"id":"1","kind":"call","operation":"a.b"})", std::nullopt, "'id'"},
        BadRequest{R"({"id":9007199254740992,"kind":"call","operation":"a.b"})", std::nullopt, "'id'"},
        BadRequest{R"({"id":null,"kind":"call","operation":"a.b"})", std::nullopt, "'id'"},
        // The kind and its fields; the id is still known.
        BadRequest{R"({"id":7})", 7, "missing field 'kind'"},
        BadRequest{R"({"id":7,"kind":3})", 7, "'kind' must be a string"},
        BadRequest{R"({"id":7,"kind":"destroy"})", 7, "unknown kind 'destroy'"},
        BadRequest{R"({"id":7,"kind":"call"})", 7, "missing field 'operation'"},
        BadRequest{R"({"id":7,"kind":"call","operation":""})", 7, "'operation' must be 1 to 128"},
        BadRequest{R"({"id":7,"kind":"call","operation":"a b"})", 7, "'operation'"},
        BadRequest{R"({"id":7,"kind":"call","operation":["a.b"]})", 7, "'operation'"},
        BadRequest{R"({"id":7,"kind":"call","operation":"a.b","args":[]})", 7, "'args' must be an object"},
        BadRequest{R"({"id":7,"kind":"call","operation":"a.b","args":null})", 7, "'args' must be an object"},
        BadRequest{R"({"id":7,"kind":"call","operation":"a.b","extra":1})", 7, "unexpected field 'extra'"},
        BadRequest{R"({"id":7,"kind":"invoke","operation":"a.b"})", 7, "unexpected field 'operation'"},
        BadRequest{R"({"id":7,"kind":"invoke","command":"x\u0000"})", 7, "'command'"},
        BadRequest{R"({"id":7,"kind":"invoke","command":"toggle_panel_cmd","args":"{}"})", 7, "'args'"},
        BadRequest{R"({"id":7,"kind":"emit","payload":1})", 7, "missing field 'event'"},
        BadRequest{R"({"id":7,"kind":"emit","event":"ixel.hud"})", 7, "'event'"},
        BadRequest{R"({"id":7,"kind":"emit","event":"ixel hud"})", 7, "'event'"},
        BadRequest{R"({"id":7,"kind":"emit","event":"<script>"})", 7, "'event'"},
        BadRequest{R"({"id":7,"kind":"emit","event":"\u00e9v"})", 7, "'event'"},
        BadRequest{R"({"id":7,"kind":"emit","event":"e","target":5})", 7, "'target'"},
        BadRequest{R"({"id":7,"kind":"emit","event":"e","target":""})", 7, "'target'"},
        BadRequest{R"({"id":7,"kind":"emit","event":"e","target":"a.b"})", 7, "'target'"},
        BadRequest{R"({"id":7,"kind":"listen","event":"e","payload":1})", 7, "unexpected field 'payload'"},
        BadRequest{R"({"id":7,"kind":"unlisten","event":"e"})", 7, "missing field 'listener'"},
        BadRequest{R"({"id":7,"kind":"unlisten","event":"e","listener":"3"})", 7, "'listener'"},
        BadRequest{R"({"id":7,"kind":"unlisten","event":"e","listener":-3})", 7, "'listener'"},
        BadRequest{R"({"id":7,"kind":"unlisten","listener":3})", 7, "missing field 'event'"}),
    case_names<BadRequest>([](const BadRequest& c) { return c.text; }));

// Tests both sides of the limit: a name of exactly kMaxNameLength passes, and the extra e in front
// of the closing quote makes it one too long. The target has the same cap as the event.
TEST(DecodeRequest, CapsNameLengths) {
    const std::string longest(kMaxNameLength, 'e');
    EXPECT_TRUE(std::holds_alternative<BridgeRequest>(
        decode_request(R"({"id":1,"kind":"listen","event":")" + longest + R"("})")));
    EXPECT_TRUE(std::holds_alternative<DecodeError>(
        decode_request(R"({"id":1,"kind":"listen","event":")" + longest + R"(e"})")));
    EXPECT_TRUE(std::holds_alternative<DecodeError>(
        decode_request(R"({"id":1,"kind":"listen","event":"e","target":")" + longest + R"(e"})")));
}

// The error for an unexpected field quotes the field's name, which the page chooses. With a name
// of 10000 characters the message must still stay under 200 bytes, so the quoted part has to be
// cut.
TEST(DecodeRequest, ShortensLongFieldNamesInTheError) {
    const auto result = decode_request(R"({"id":1,"kind":"listen","event":"e",")" + std::string(10000, 'x') + R"(":1})");
    ASSERT_TRUE(std::holds_alternative<DecodeError>(result));
    EXPECT_LT(std::get<DecodeError>(result).message.size(), 200u);
}

// Builds an emit whose payload is depth arrays inside one another. The request object around them
// adds one level, so the whole text is depth + 1 levels deep.
std::string nested_payload(std::size_t depth) {
    return R"({"id":1,"kind":"emit","event":"e","payload":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(DecodeRequest, LimitsNesting) {
    // The request object is one level; the payload may use the rest.
    EXPECT_TRUE(std::holds_alternative<BridgeRequest>(decode_request(nested_payload(kMaxJsonDepth - 1))));
    // A payload of kMaxJsonDepth is the first that is too deep, because of the level the request
    // object takes. The million levels check that the limit is applied before anything recurses
    // once per level, which would overflow the stack.
    for (std::size_t depth : {kMaxJsonDepth, kMaxJsonDepth + 1, std::size_t{1000000}}) {
        const auto result = decode_request(nested_payload(depth));
        ASSERT_TRUE(std::holds_alternative<DecodeError>(result)) << depth;
        EXPECT_NE(std::get<DecodeError>(result).message.find("nested deeper than"), std::string::npos);
    }
    // Unbalanced deep nesting is refused too, without exhausting the stack.
    EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_request(std::string(1000000, '['))));
    // A second brace straight after the first is not valid JSON either, so this checks only that
    // the text is refused, not which message it gets.
    EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_request(std::string(1000000, '{'))));
    // Brackets inside strings, escaped quotes included, are text.
    const std::string brackets(1000, '[');
    // The second payload starts with an escaped quote. A depth count that took that quote for the
    // end of the string would go on to count the 1000 brackets as nesting and refuse a flat
    // request.
    for (const std::string& payload : {"\"" + brackets + "\"", "\"\\\"" + brackets + "\""}) {
        const auto text = R"({"id":1,"kind":"emit","event":"e","payload":)" + payload + "}";
        EXPECT_TRUE(std::holds_alternative<BridgeRequest>(decode_request(text))) << text;
    }
    // ... and an escaped backslash ends before the closing quote.
    const auto deep_after_string = std::string(R"({"id":1,"kind":"emit","event":"e","payload":["\\",)") +
                                   std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']') + "]}";
    // The string in the payload is a single escaped backslash. A scan that read its second
    // backslash as escaping the quote would believe the string still open and miss the brackets
    // after it. Counted properly, the text is kMaxJsonDepth + 2 levels deep: the object, the outer
    // array and the brackets.
    EXPECT_TRUE(std::holds_alternative<DecodeError>(decode_request(deep_after_string)));
}

// The limit covers the whole request text, not just the payload, so the filler is the limit less
// the 45 bytes of head and the 2 of tail. The second text uses a filler of the full limit and is
// therefore 47 bytes too long.
TEST(DecodeRequest, LimitsSize) {
    const std::string head = R"({"id":1,"kind":"emit","event":"e","payload":")";
    const std::string tail = R"("})";
    const std::string fits = head + std::string(kMaxRequestBytes - head.size() - tail.size(), 'a') + tail;
    // Guards the arithmetic above: if head or tail changed without the filler, the next check
    // would no longer test the exact limit.
    ASSERT_EQ(fits.size(), kMaxRequestBytes);
    EXPECT_TRUE(std::holds_alternative<BridgeRequest>(decode_request(fits)));
    const auto result = decode_request(head + std::string(kMaxRequestBytes, 'a') + tail);
    ASSERT_TRUE(std::holds_alternative<DecodeError>(result));
    EXPECT_NE(std::get<DecodeError>(result).message.find("larger than"), std::string::npos);
}

// Replies are compared after parsing, so the order of the keys is free here. A null result still
// appears as "value", and a failure without a known id has "id" null rather than no id, so the
// shape of a reply stays the same.
TEST(EncodeReply, SuccessAndFailure) {
    EXPECT_EQ(json::parse(encode_success(3, json{{"hidden", true}})),
              json({{"kind", "reply"}, {"id", 3}, {"ok", true}, {"value", {{"hidden", true}}}}));
    EXPECT_EQ(json::parse(encode_success(4, nullptr)),
              json({{"kind", "reply"}, {"id", 4}, {"ok", true}, {"value", nullptr}}));
    EXPECT_EQ(json::parse(encode_failure(5, "not allowed: window.minimize")),
              json({{"kind", "reply"}, {"id", 5}, {"ok", false}, {"error", "not allowed: window.minimize"}}));
    EXPECT_EQ(json::parse(encode_failure(std::nullopt, "invalid request: x")),
              json({{"kind", "reply"}, {"id", nullptr}, {"ok", false}, {"error", "invalid request: x"}}));
}

// Pins the start of the encoded text itself, which the parsed comparisons above cannot see. A
// change in the order of the keys would pass those and fail here.
TEST(EncodeReply, EveryReplyBeginsWithItsHead) {
    // The relay script tells a reply without id by this head alone.
    for (const std::optional<RequestId> id : {std::optional<RequestId>{}, std::optional<RequestId>{kMaxRequestId}}) {
        EXPECT_TRUE(encode_success(id, json{{"a", 1}}).starts_with(reply_head(id)));
        EXPECT_TRUE(encode_failure(id, "x").starts_with(reply_head(id)));
    }
    // Id 0 is a real id. Its reply must not start like one that has none, or it would be taken for
    // a reply that belongs to no request.
    EXPECT_FALSE(encode_failure(0, "x").starts_with(reply_head(std::nullopt)));
}

// The placeholder is replaced by a JSON object, which is also a valid JavaScript expression, so
// the script line still ends in its semicolon.
TEST(EncodeReply, RelaysGetTheFormatInPlaceOfItsName) {
    const std::string relay = with_reply_format("const replyFormat = IXEL_REPLY_FORMAT;");
    const std::string prefix = "const replyFormat = ";
    ASSERT_TRUE(relay.starts_with(prefix)) << relay;
    // Cuts the prefix from the front and the semicolon from the end, which leaves only the
    // inserted JSON. The -1 is that semicolon.
    const json format = json::parse(relay.substr(prefix.size(), relay.size() - prefix.size() - 1));
    EXPECT_EQ(format["unmatchedHead"], reply_head(std::nullopt));
    // The relay's own failure replies: the format with an id and a message.
    json failure = format["failure"];
    failure["id"] = 7;
    failure["error"] = "x";
    // Filling in the two fields must give exactly what the host would encode. This keeps the
    // script's own failures and the host's in one format: a field added to encode_failure but not
    // to the format breaks this check.
    EXPECT_EQ(failure, json::parse(encode_failure(7, "x")));
}

// An error text may hold bytes that are not UTF-8, and nlohmann's dump throws on those by default.
// The encoders must replace them, so that a bad message still leads to a reply. Each of the bytes
// ff and fe becomes its own U+FFFD, written ef bf bd, while the quotes and the tag come back
// unchanged.
TEST(EncodeReply, NeverThrowsOnInvalidUtf8) {
    const std::string bad = "bad \xff\xfe text \"quoted\" </script>";
    std::string text;
    ASSERT_NO_THROW(text = encode_failure(1, bad));
    const auto reply = json::parse(text);
    EXPECT_EQ(reply["error"], "bad \xef\xbf\xbd\xef\xbf\xbd text \"quoted\" </script>");
    // The same must hold for a string inside a result value. Here it is enough that the reply is
    // valid JSON.
    ASSERT_NO_THROW(text = encode_success(2, json(bad)));
    EXPECT_TRUE(json::accept(text));
}

// The payload has quotes and ends in a backslash, which would swallow the closing quote if it were
// not escaped. The false payload checks that a false value is sent as it is and not dropped as if
// nothing had been given.
TEST(EncodeEvent, CarriesListenerEventAndPayload) {
    EXPECT_EQ(json::parse(encode_event(7, "ixel-state", json("say \"hi\"\\"))),
              json({{"kind", "event"}, {"listener", 7}, {"event", "ixel-state"}, {"payload", "say \"hi\"\\"}}));
    EXPECT_EQ(json::parse(encode_event(8, "ixel-listen", json(false)))["payload"], json(false));
}

// The text must be one complete JSON value: a bare word, two values in a row, an empty text and an
// open brace all give an empty result rather than an exception.
TEST(ParsePayloadText, AcceptsOneJsonValueWithinTheLimits) {
    EXPECT_EQ(parse_payload_text("\"idle\""), json("idle"));
    EXPECT_EQ(parse_payload_text("true"), json(true));
    EXPECT_EQ(parse_payload_text(R"({"a":[1,2]})"), json({{"a", {1, 2}}}));
    for (std::string_view bad : {"", "idle", "\"\xff\"", "1 2", "{"}) {
        EXPECT_FALSE(parse_payload_text(bad).has_value()) << bad;
    }
    // No request object surrounds this text, so the brackets are the whole depth, and one more
    // than the limit is refused.
    EXPECT_FALSE(parse_payload_text(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']')));
}

}  // namespace
}  // namespace ixel
