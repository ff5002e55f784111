// One page request from text to reply: decode, access decision, run.
#include "ixel/bridge_router.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "ixel/bridge_protocol.hpp"

namespace ixel {
namespace {

using nlohmann::json;

std::string reply_to(RequestId id, const CallReply& reply) {
    return reply ? encode_success(id, *reply) : encode_failure(id, reply.error().message);
}

bool allowed(const AccessTable& table, const BridgeCaller& caller, CallKind kind, std::string_view operation) {
    return decide(table, kind, operation, caller.window_label, caller.origin) == AccessDecision::allowed;
}

bool is_event_operation(std::string_view operation) {
    return std::find(kEventOperations.begin(), kEventOperations.end(), operation) != kEventOperations.end();
}

// The access identifier that guards each kind of request: checked once,
// before the request runs.
struct Guard {
    CallKind kind;
    std::string_view identifier;
};

Guard guard_of(const InvokeRequest& r) { return {CallKind::host_command, r.command}; }
Guard guard_of(const CallRequest& r) { return {CallKind::builtin_operation, r.operation}; }
Guard guard_of(const EmitRequest& r) {
    return {CallKind::builtin_operation, r.target ? kEmitToOperation : kEmitOperation};
}
Guard guard_of(const ListenRequest&) { return {CallKind::builtin_operation, kListenOperation}; }
Guard guard_of(const UnlistenRequest&) { return {CallKind::builtin_operation, kUnlistenOperation}; }

// What a granted request needs to run.
struct Granted {
    RequestId id;
    EventHub& hub;
    const BridgeCaller& caller;
    const CommandRunner& commands;
    const OperationRunner& operations;
};

RouteResult run(const Granted& g, InvokeRequest& invoke) {
    if (!g.commands) return {encode_failure(g.id, "unknown command: " + invoke.command), {}};
    return {reply_to(g.id, g.commands(invoke.command, invoke.args)), {}};
}

RouteResult run(const Granted& g, CallRequest& call) {
    if (is_event_operation(call.operation)) {
        // Events need the page's own listener bookkeeping: ixel.emit,
        // ixel.emitTo, ixel.listen and the unlisten function do it.
        return {encode_failure(g.id, "not supported through call: " + call.operation +
                                         " (use ixel.emit, ixel.emitTo or ixel.listen)"),
                {}};
    }
    auto reply = g.operations ? g.operations(call.operation, call.args) : std::nullopt;
    return {reply ? reply_to(g.id, *reply) : encode_failure(g.id, "not supported: " + call.operation), {}};
}

RouteResult run(const Granted& g, EmitRequest& emit) {
    EventFanOut out = fan_out(g.hub, emit.event, emit.target, emit.payload);
    if (!out.refused.empty()) return {encode_failure(g.id, out.refused), {}};
    return {encode_success(g.id, nullptr), std::move(out)};
}

RouteResult run(const Granted& g, ListenRequest& listen) {
    if (const auto listener = g.hub.listen(g.caller.page, listen.event, listen.target)) {
        return {encode_success(g.id, *listener), {}};
    }
    return {encode_failure(g.id, "too many listeners on this page (at most " + std::to_string(kMaxListenersPerPage) + ")"),
            {}};
}

RouteResult run(const Granted& g, UnlistenRequest& unlisten) {
    // Removing a listener that is already gone is not an error.
    g.hub.unlisten(g.caller.page, unlisten.event, unlisten.listener);
    return {encode_success(g.id, nullptr), {}};
}

// Routes one decoded request: every kind is guarded by its access identifier,
// then run. May throw from a runner or from JSON handling, which
// route_request turns into a reply.
RouteResult route(EventHub& hub, const AccessTable& table, const BridgeCaller& caller, BridgeRequest& request,
                  const CommandRunner& commands, const OperationRunner& operations) {
    const Granted granted{request.id, hub, caller, commands, operations};
    return std::visit(
        [&](auto& body) -> RouteResult {
            const Guard guard = guard_of(body);
            if (!allowed(table, caller, guard.kind, guard.identifier)) {
                return {encode_failure(request.id, refusal_message(guard.identifier)), {}};
            }
            return run(granted, body);
        },
        request.body);
}

}  // namespace

RouteResult route_request(EventHub& hub, const AccessTable& table, const BridgeCaller& caller,
                          std::string_view request_text, const CommandRunner& commands,
                          const OperationRunner& operations) {
    auto decoded = decode_request(request_text);
    if (auto* error = std::get_if<DecodeError>(&decoded)) return {encode_failure(error->id, error->message), {}};
    auto& request = std::get<BridgeRequest>(decoded);
    try {
        return route(hub, table, caller, request, commands, operations);
    } catch (const std::exception& e) {
        return {encode_failure(request.id, std::string("internal error: ") + e.what()), {}};
    } catch (...) {
        return {encode_failure(request.id, "internal error"), {}};
    }
}

namespace {

EventFanOut messages_of(const std::vector<EventDelivery>& deliveries, std::string_view event,
                        const nlohmann::json& payload) {
    EventFanOut out;
    if (deliveries.empty()) return out;
    // Each message is the payload's text and a short head (a host listener
    // gets a copy of the value, counted at its text's size): the total is
    // known before any copy is made.
    const std::string payload_text = to_json_text(payload);
    const std::size_t each = encode_event_text(kMaxSafeInteger, event, "").size() + payload_text.size();
    if (each > kMaxEventFanOutBytes / deliveries.size()) {
        out.refused = "the event " + std::string(event) + " would send " + std::to_string(deliveries.size()) +
                      " copies of " + std::to_string(payload_text.size()) + " bytes, more than " +
                      std::to_string(kMaxEventFanOutBytes >> 20) + " MiB at once";
        return out;
    }
    for (const auto& delivery : deliveries) {
        if (delivery.to == EventDelivery::To::page) {
            out.pages.push_back({delivery.page, encode_event_text(delivery.listener, event, payload_text)});
        } else {
            out.host.push_back({delivery.listener, std::string(event), payload});
        }
    }
    return out;
}

}  // namespace

EventFanOut fan_out(const EventHub& hub, std::string_view event, const std::optional<std::string>& target,
                    const nlohmann::json& payload) {
    return messages_of(hub.emit(event, target), event, payload);
}

EventFanOut fan_out_to_page(const EventHub& hub, PageId page, std::string_view event, const nlohmann::json& payload) {
    std::vector<EventDelivery> deliveries = hub.emit(event, std::nullopt);
    std::erase_if(deliveries, [page](const EventDelivery& d) { return d.to != EventDelivery::To::page || d.page != page; });
    return messages_of(deliveries, event, payload);
}

}  // namespace ixel
