// Feeds arbitrary bytes to the request decoder, then replays the decoded
// requests of one input (split at newlines) against an event hub and checks
// its deliveries against a plain model of the delivery rule. Each line also
// goes through the whole request path (access decision included) for a
// local page, the dashboard and a stranger, which must answer exactly one
// well-formed reply and never run anything for the stranger.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ixel/access.hpp"
#include "ixel/bridge_protocol.hpp"
#include "ixel/bridge_router.hpp"
#include "ixel/event_hub.hpp"

namespace {

// abort() makes the fuzzer keep the input as a crash, and unlike assert it also works in builds
// with NDEBUG.
void check(bool condition) {
    if (!condition) std::abort();
}

// What the hub should remember of one listener; the model's key is the id the hub gave out.
// Without a target it hears the event whatever target is emitted to.
struct ModelListener {
    ixel::PageId page;
    std::string event;
    std::optional<std::string> target;
};

// Replies and events must always be valid JSON that reads back the same.
void check_encodings(ixel::RequestId id, const nlohmann::json& value) {
    // Parsing with exceptions off gives a discarded value for bad JSON, which is tested first so
    // that the indexing is reached only on a good one.
    const auto reply = nlohmann::json::parse(ixel::encode_success(id, value), nullptr, false);
    check(!reply.is_discarded() && reply["value"] == value && reply["id"] == id);
    const auto event = nlohmann::json::parse(ixel::encode_event(7, "e", value), nullptr, false);
    check(!event.is_discarded() && event["payload"] == value);
    check(ixel::parse_payload_text(ixel::to_json_text(value)) == value);
}

// Applies one decoded request to the hub and to the model alike and compares the answers. Invoke
// and call requests touch neither; only their names, arguments and encodings are checked.
void replay(const ixel::BridgeRequest& request, ixel::PageId page, ixel::EventHub& hub,
            std::map<ixel::ListenerId, ModelListener>& model) {
    if (const auto* listen = std::get_if<ixel::ListenRequest>(&request.body)) {
        check(ixel::is_valid_event_name(listen->event));
        // The hub may refuse a listener; the model then stays as it is. An id handed out must not
        // belong to a listener still in the model.
        if (const auto id = hub.listen(page, listen->event, listen->target)) {
            check(!model.contains(*id));
            model[*id] = {page, listen->event, listen->target};
        }
    } else if (const auto* unlisten = std::get_if<ixel::UnlistenRequest>(&request.body)) {
        const auto it = model.find(unlisten->listener);
        // Id, page and event name must all match. If page 0 holds a listener for "a", page 1
        // naming its id must get false, and the listener stays.
        const bool owned = it != model.end() && it->second.page == page && it->second.event == unlisten->event;
        check(hub.unlisten(page, unlisten->event, unlisten->listener) == owned);
        if (owned) model.erase(it);
    } else if (const auto* emit = std::get_if<ixel::EmitRequest>(&request.body)) {
        check(ixel::is_valid_event_name(emit->event));
        check(!emit->target || ixel::is_valid_event_name(*emit->target));
        check_encodings(request.id, emit->payload);
        const auto deliveries = hub.emit(emit->event, emit->target);
        std::size_t expected = 0;
        for (const auto& [id, listener] : model) {
            // A missing target on either side matches. With listeners for no target, "x" and "y",
            // an emit to "x" expects 2 deliveries and an emit without a target expects 3.
            if (listener.event == emit->event && (!listener.target || !emit->target || listener.target == emit->target)) {
                ++expected;
            }
        }
        check(deliveries.size() == expected);
        for (const auto& delivery : deliveries) {
            const auto& listener = model.at(delivery.listener);
            check(delivery.to == ixel::EventDelivery::To::page && delivery.page == listener.page);
        }
    } else if (const auto* invoke = std::get_if<ixel::InvokeRequest>(&request.body)) {
        check(ixel::is_valid_operation_name(invoke->command) && invoke->args.is_object());
        check_encodings(request.id, invoke->args);
    } else if (const auto* call = std::get_if<ixel::CallRequest>(&request.body)) {
        check(ixel::is_valid_operation_name(call->operation) && call->args.is_object());
        check_encodings(request.id, call->args);
    }
}

// Built once, on the first call. The dereference needs program_grants to succeed for this address.
// An operation other than these five has no entry.
const ixel::AccessTable& access_table() {
    static const ixel::AccessTable table = [] {
        ixel::AccessTable t;
        const auto grants = *ixel::program_grants("https://ixel.velmor.com/dashboard", false);
        t.emplace("event.emit", grants);
        t.emplace("event.emit_to", grants);
        t.emplace("event.listen", grants);
        t.emplace("event.unlisten", grants);
        t.emplace("window.set_size", grants);
        return t;
    }();
    return table;
}

void route_as_each_caller(std::string_view text, ixel::EventHub& hub) {
    static const ixel::PageOrigin origins[] = {ixel::PageOrigin::local(),
                                               ixel::page_origin_of("https://ixel.velmor.com/dashboard"),
                                               ixel::page_origin_of("https://evil.test/")};
    // The page number also picks the origin, so page 2 is the stranger. The three share the hub,
    // so listeners from one turn are still there for the next.
    for (ixel::PageId page = 0; page < 3; ++page) {
        bool ran = false;
        const ixel::CommandRunner commands = [&ran](std::string_view, const nlohmann::json&) {
            ran = true;
            return nlohmann::json(nullptr);
        };
        const ixel::OperationRunner operations = [&ran](std::string_view, const nlohmann::json&) {
            ran = true;
            return std::optional<ixel::CallReply>{};
        };
        const auto result = ixel::route_request(hub, access_table(), ixel::BridgeCaller{page, "panel", origins[page]},
                                                text, commands, operations);
        const auto reply = nlohmann::json::parse(result.reply, nullptr, false);
        check(reply.is_object() && reply["kind"] == "reply" && reply["ok"].is_boolean());
        if (page == 2) {
            check(!ran && reply["ok"] == false && result.events.pages.empty() && result.events.host.empty());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The whole input as one request.
    const auto whole = ixel::decode_request(input);
    if (const auto* error = std::get_if<ixel::DecodeError>(&whole)) {
        check(error->message.starts_with("invalid request: "));
        check(!nlohmann::json::parse(ixel::encode_failure(error->id, error->message), nullptr, false).is_discarded());
    }

    // Each line as a request from one of three pages.
    ixel::EventHub hub;
    // Kept apart from `hub`, because listeners made on the routing path are not in the model and
    // would upset its counts.
    ixel::EventHub routing_hub;
    std::map<ixel::ListenerId, ModelListener> model;
    std::size_t start = 0;
    // With `<=` an empty input, or the empty rest after a last newline, counts as a line too. The
    // limit of 256 bounds the work for one input.
    for (ixel::PageId line = 0; start <= input.size() && line < 256; ++line) {
        auto end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const ixel::PageId page = line % 3;
        if (page == 2 && line % 7 == 6) {
            hub.remove_page(page);
            std::erase_if(model, [page](const auto& entry) { return entry.second.page == page; });
        }
        route_as_each_caller(input.substr(start, end - start), routing_hub);
        auto result = ixel::decode_request(input.substr(start, end - start));
        if (const auto* request = std::get_if<ixel::BridgeRequest>(&result)) {
            check(request->id <= ixel::kMaxRequestId);
            replay(*request, page, hub, model);
        }
        start = end + 1;
    }
    // Finds listeners the hub lost or kept too long even when no later emit would have shown it.
    for (ixel::PageId page = 0; page < 3; ++page) {
        std::size_t count = 0;
        for (const auto& [id, listener] : model) count += listener.page == page;
        check(hub.listener_count(page) == count);
    }
    return 0;
}
