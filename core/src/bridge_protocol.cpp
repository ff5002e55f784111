// Decoding page requests and encoding replies and event deliveries.
#include "ixel/bridge_protocol.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>

namespace ixel {
namespace {

using nlohmann::json;

// Result of parse_limited: `error` holds the reason when `value` is empty, and is itself empty
// otherwise.
struct ParsedJson {
    std::optional<json> value;
    std::string error;
};

// Whether the brackets of a JSON text nest deeper than `limit`. Exact for
// valid JSON (brackets inside strings do not count); for invalid JSON the
// answer does not matter, since the parser refuses the text anyway. This
// runs before parsing so that a deep text is refused in one cheap pass and
// no deep value is ever built: destroying, copying and printing a value all
// recurse.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[1]]" reaches depth 2 and passes, while the third bracket of
            // "[[[1]]]" returns true at once.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Parses one JSON text within the size and depth limits.
ParsedJson parse_limited(std::string_view text) {
    // The size check comes first because the steps after it scan the text, so it bounds their work
    // as well as the parser's.
    if (text.size() > kMaxRequestBytes) {
        return {std::nullopt, "larger than " + std::to_string(kMaxRequestBytes) + " bytes"};
    }
    if (nests_deeper_than(text, kMaxJsonDepth)) {
        return {std::nullopt, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
    // The reader stops at a NUL byte as if the text ended there; a raw NUL is
    // never part of valid JSON.
    if (text.find('\0') != std::string_view::npos) return {std::nullopt, "not valid JSON (or not valid UTF-8)"};
    // With exceptions off, a syntax error comes back as a discarded value, which must be tested
    // for before the value is used.
    json value = json::parse(text.begin(), text.end(), /*cb=*/nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return {std::nullopt, "not valid JSON (or not valid UTF-8)"};
    return {std::move(value), {}};
}

// Spelled out as ASCII ranges, so the answer does not depend on the locale and every byte of a
// non-ASCII character is refused.
bool is_name_char(char c, bool allow_dot) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_' || (allow_dot && c == '.');
}

// The length is counted in bytes, which equals characters here since only ASCII passes.
bool is_valid_name(std::string_view name, bool allow_dot) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char c : name) {
        if (!is_name_char(c, allow_dot)) return false;
    }
    return true;
}

// A short, quotable form of a page-supplied key for an error text.
std::string shown_name(std::string_view text) {
    constexpr std::size_t kMaxShown = 64;
    // The cut is made by bytes and can split a UTF-8 character. That is harmless in a reply,
    // because to_json_text replaces broken sequences instead of throwing.
    std::string shown(text.substr(0, kMaxShown));
    if (text.size() > kMaxShown) shown += "...";
    return "'" + shown + "'";
}

// Decoding one request: each step either fills a field or records why not.
class RequestReader {
public:
    // Keeps a reference, so the object must outlive the reader. args() and payload() move their
    // values out of it, so each is to be read once.
    explicit RequestReader(json& object) : object_(object) {}

    // The first failure stays: the reading steps that can fail return a filler value once this is
    // set. The caller must therefore check it before using anything that was read.
    std::optional<std::string> error;

    // Refuses keys other than `allowed`.
    void only_fields(std::initializer_list<std::string_view> allowed) {
        if (error) return;
        for (const auto& item : object_.items()) {
            bool known = false;
            for (auto name : allowed) known = known || item.key() == name;
            if (!known) {
                error = "unexpected field " + shown_name(item.key());
                return;
            }
        }
    }

    // Null means the key is absent; a key that is present with a JSON null gives a non-null
    // pointer.
    json* field(std::string_view name) {
        const auto it = object_.find(name);
        return it == object_.end() ? nullptr : &*it;
    }

    // Returns an empty string on failure, which cannot be mistaken for a name because
    // is_valid_name refuses empty text.
    std::string name(std::string_view field_name, bool allow_dot) {
        if (error) return {};
        json* value = field(field_name);
        if (!value) {
            error = "missing field '" + std::string(field_name) + "'";
            return {};
        }
        if (!value->is_string() || !is_valid_name(value->get_ref<const std::string&>(), allow_dot)) {
            error = "'" + std::string(field_name) + "' must be 1 to " + std::to_string(kMaxNameLength) +
                    " characters of A-Z a-z 0-9 - / : _" + (allow_dot ? " ." : "");
            return {};
        }
        return value->get<std::string>();
    }

    // A missing target and an explicit null mean the same: no target. Window labels follow the
    // event name rules, so a dot is refused.
    std::optional<std::string> optional_target() {
        if (error) return std::nullopt;
        json* value = field("target");
        if (!value || value->is_null()) return std::nullopt;
        if (!value->is_string() || !is_valid_event_name(value->get_ref<const std::string&>())) {
            error = "'target' must be a window label of 1 to " + std::to_string(kMaxNameLength) +
                    " characters of A-Z a-z 0-9 - / : _";
            return std::nullopt;
        }
        return value->get<std::string>();
    }

    // Missing arguments become an empty object, so a successful read yields an object in every
    // case; an explicit null is refused.
    json args() {
        if (error) return {};
        json* value = field("args");
        if (!value) return json::object();
        if (!value->is_object()) {
            error = "'args' must be an object";
            return {};
        }
        return std::move(*value);
    }

    // Accepts a JSON value of any type and turns a missing payload into null. Nothing can fail
    // here, so no error is checked or set.
    json payload() {
        json* value = field("payload");
        return value ? std::move(*value) : json(nullptr);
    }

    // The 0 returned on failure is only filler. A page may also send 0, so `error` is what tells
    // the two apart.
    ListenerId listener() {
        if (error) return 0;
        json* value = field("listener");
        if (!value) {
            error = "missing field 'listener'";
            return 0;
        }
        // The parser stores integers without a minus sign as unsigned, so 3 passes while -1, 3.0
        // and "3" do not.
        if (!value->is_number_unsigned()) {
            error = "'listener' must be a non-negative integer";
            return 0;
        }
        return value->get<ListenerId>();
    }

private:
    json& object_;
};

std::optional<RequestId> read_id(const json& object, std::string& error) {
    const auto it = object.find("id");
    if (it == object.end()) {
        error = "missing field 'id'";
        return std::nullopt;
    }
    // The type test must come first, since reading a number out of a string or an object would
    // throw.
    if (!it->is_number_unsigned() || it->get<RequestId>() > kMaxRequestId) {
        error = "'id' must be an integer from 0 to " + std::to_string(kMaxRequestId);
        return std::nullopt;
    }
    return it->get<RequestId>();
}

// Each kind of request: its name and how its fields are read (only its own
// fields may be present).
struct RequestKind {
    std::string_view name;
    // A plain function pointer, which works because the lambdas in the table capture nothing. It
    // may return a body made of filler values, with the failure noted in the reader.
    BridgeRequestBody (*read)(RequestReader& reader);
};

// Field order decides which error is reported: unknown fields first, then the fields in reading
// order. Calls placed inside the braced results keep to that order too, since braced initializers
// are evaluated left to right. A new kind needs "id" and "kind" in its allowed list, or every
// request of that kind is refused.
constexpr RequestKind kRequestKinds[] = {
    {"invoke",
     [](RequestReader& reader) -> BridgeRequestBody {
         reader.only_fields({"id", "kind", "command", "args"});
         auto command = reader.name("command", /*allow_dot=*/true);
         return InvokeRequest{std::move(command), reader.args()};
     }},
    {"call",
     [](RequestReader& reader) -> BridgeRequestBody {
         reader.only_fields({"id", "kind", "operation", "args"});
         auto operation = reader.name("operation", /*allow_dot=*/true);
         return CallRequest{std::move(operation), reader.args()};
     }},
    {"emit",
     [](RequestReader& reader) -> BridgeRequestBody {
         reader.only_fields({"id", "kind", "event", "target", "payload"});
         auto event = reader.name("event", /*allow_dot=*/false);
         auto target = reader.optional_target();
         return EmitRequest{std::move(event), std::move(target), reader.payload()};
     }},
    {"listen",
     [](RequestReader& reader) -> BridgeRequestBody {
         reader.only_fields({"id", "kind", "event", "target"});
         auto event = reader.name("event", /*allow_dot=*/false);
         return ListenRequest{std::move(event), reader.optional_target()};
     }},
    {"unlisten",
     [](RequestReader& reader) -> BridgeRequestBody {
         reader.only_fields({"id", "kind", "event", "listener"});
         auto event = reader.name("event", /*allow_dot=*/false);
         const auto listener = reader.listener();
         return UnlistenRequest{std::move(event), listener};
     }},
};

// Takes the arguments and payload out of `object` rather than copying them.
std::optional<BridgeRequestBody> read_body(json& object, std::string& error) {
    const auto kind_it = object.find("kind");
    if (kind_it == object.end()) {
        error = "missing field 'kind'";
        return std::nullopt;
    }
    if (!kind_it->is_string()) {
        error = "'kind' must be a string";
        return std::nullopt;
    }
    const auto& kind = kind_it->get_ref<const std::string&>();

    // Names are compared exactly, so "Invoke" is an unknown kind.
    const auto* entry = std::find_if(std::begin(kRequestKinds), std::end(kRequestKinds),
                                     [&kind](const RequestKind& k) { return k.name == kind; });
    if (entry == std::end(kRequestKinds)) {
        error = "unknown kind " + shown_name(kind);
        return std::nullopt;
    }
    RequestReader reader(object);
    BridgeRequestBody body = entry->read(reader);
    // Must be checked before the body is handed out, because after a failed read its fields are
    // filler.
    if (reader.error) {
        error = *reader.error;
        return std::nullopt;
    }
    return body;
}

// The id is empty when the request failed before its id was known; the reply then carries a null
// id.
DecodeError invalid(std::optional<RequestId> id, std::string_view why) {
    return DecodeError{id, "invalid request: " + std::string(why)};
}

}  // namespace

bool is_valid_event_name(std::string_view name) { return is_valid_name(name, /*allow_dot=*/false); }

bool is_valid_operation_name(std::string_view name) { return is_valid_name(name, /*allow_dot=*/true); }

// Reads the id before the kind and its fields, so that later failures can still be matched to the
// request. For {"id":7,"kind":"listen","event":"a b"} the id is read as 7, the space then fails
// the name check, and the error carries id 7. Text that does not parse, is not an object or has no
// valid id gives an error without one.
DecodeResult decode_request(std::string_view text) {
    auto parsed = parse_limited(text);
    if (!parsed.value) return invalid(std::nullopt, parsed.error);
    json& object = *parsed.value;
    if (!object.is_object()) return invalid(std::nullopt, "a request must be a JSON object");

    std::string error;
    const auto id = read_id(object, error);
    if (!id) return invalid(std::nullopt, error);
    auto body = read_body(object, error);
    if (!body) return invalid(id, error);
    return BridgeRequest{*id, std::move(*body)};
}

// Prints on one line and keeps non-ASCII text as UTF-8. Invalid UTF-8 inside strings becomes the
// replacement character; the default handler would throw, and even an error reply could then fail
// to encode.
std::string to_json_text(const nlohmann::json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace);
}

// Returns an unfinished object that ends in a comma, such as {"kind":"reply","id":7, and the
// caller adds the remaining members and the closing brace.
std::string reply_head(std::optional<RequestId> id) {
    return "{\"kind\":\"reply\",\"id\":" + (id ? std::to_string(*id) : std::string("null")) + ",";
}

// Builds the samples with the same encoders that write real replies, so the script's idea of the
// format follows any change made to them. Only the first placeholder is replaced, and a script
// without one is returned unchanged.
std::string with_reply_format(std::string_view relay_script) {
    const json format{{"unmatchedHead", reply_head(std::nullopt)},
                      {"failure", json::parse(encode_failure(std::nullopt, ""))}};
    constexpr std::string_view kPlaceholder = "IXEL_REPLY_FORMAT";
    std::string text(relay_script);
    if (const auto at = text.find(kPlaceholder); at != std::string::npos) {
        text.replace(at, kPlaceholder.size(), to_json_text(format));
    }
    return text;
}

std::string encode_success(std::optional<RequestId> id, const nlohmann::json& value) {
    return reply_head(id) + "\"ok\":true,\"value\":" + to_json_text(value) + "}";
}

// The message passes through a JSON string value, which adds the quotes and escapes those inside
// the text.
std::string encode_failure(std::optional<RequestId> id, std::string_view message) {
    return reply_head(id) + "\"ok\":false,\"error\":" + to_json_text(json(std::string(message))) + "}";
}

std::string encode_event(ListenerId listener, std::string_view event, const nlohmann::json& payload) {
    return encode_event_text(listener, event, to_json_text(payload));
}

// Appends the payload text as it is, so the caller must pass valid JSON. Taking text lets fan-out
// print a payload once and reuse it for each page listener; it also passes an empty payload to
// measure the length of the head.
std::string encode_event_text(ListenerId listener, std::string_view event, std::string_view payload_text) {
    std::string text = "{\"kind\":\"event\",\"listener\":" + std::to_string(listener) +
                       ",\"event\":" + to_json_text(json(std::string(event))) + ",\"payload\":";
    text.append(payload_text);
    text += '}';
    return text;
}

// Applies the same size, depth and NUL checks as a request, but drops the reason for a refusal.
std::optional<nlohmann::json> parse_payload_text(std::string_view text) {
    auto parsed = parse_limited(text);
    // The move is needed: a member of a local is not moved implicitly on return, and the whole
    // value would be copied.
    return std::move(parsed.value);
}

}  // namespace ixel
