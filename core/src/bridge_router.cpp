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

// Routes one decoded request; may throw from a runner or from JSON handling,
// which route_request turns into a reply.
RouteResult route(EventHub& hub, const AccessTable& table, const BridgeCaller& caller, BridgeRequest& request,
                  const CommandRunner& commands, const OperationRunner& operations) {
    const RequestId id = request.id;
    RouteResult result;

    if (auto* invoke = std::get_if<InvokeRequest>(&request.body)) {
        if (!allowed(table, caller, CallKind::host_command, invoke->command)) {
            result.reply = encode_failure(id, refusal_message(invoke->command));
        } else if (!commands) {
            result.reply = encode_failure(id, "unknown command: " + invoke->command);
        } else {
            result.reply = reply_to(id, commands(invoke->command, invoke->args));
        }
    } else if (auto* call = std::get_if<CallRequest>(&request.body)) {
        if (!allowed(table, caller, CallKind::builtin_operation, call->operation)) {
            result.reply = encode_failure(id, refusal_message(call->operation));
        } else if (is_event_operation(call->operation)) {
            // Events need the page's own listener bookkeeping: ixel.emit,
            // ixel.emitTo, ixel.listen and the unlisten function do it.
            result.reply = encode_failure(id, "not supported through call: " + call->operation +
                                                  " (use ixel.emit, ixel.emitTo or ixel.listen)");
        } else {
            auto outcome = operations ? operations(call->operation, call->args) : std::nullopt;
            result.reply = outcome ? reply_to(id, *outcome) : encode_failure(id, "not supported: " + call->operation);
        }
    } else if (auto* emit = std::get_if<EmitRequest>(&request.body)) {
        const auto operation = emit->target ? kEmitToOperation : kEmitOperation;
        if (!allowed(table, caller, CallKind::builtin_operation, operation)) {
            result.reply = encode_failure(id, refusal_message(operation));
        } else {
            result.events = fan_out(hub, emit->event, emit->target, emit->payload);
            result.reply = encode_success(id, nullptr);
        }
    } else if (auto* listen = std::get_if<ListenRequest>(&request.body)) {
        if (!allowed(table, caller, CallKind::builtin_operation, kListenOperation)) {
            result.reply = encode_failure(id, refusal_message(kListenOperation));
        } else if (const auto listener = hub.listen(caller.page, listen->event, listen->target)) {
            result.reply = encode_success(id, *listener);
        } else {
            result.reply = encode_failure(id, "too many listeners on this page (at most " +
                                                  std::to_string(kMaxListenersPerPage) + ")");
        }
    } else if (auto* unlisten = std::get_if<UnlistenRequest>(&request.body)) {
        if (!allowed(table, caller, CallKind::builtin_operation, kUnlistenOperation)) {
            result.reply = encode_failure(id, refusal_message(kUnlistenOperation));
        } else {
            // Removing a listener that is already gone is not an error.
            hub.unlisten(caller.page, unlisten->event, unlisten->listener);
            result.reply = encode_success(id, nullptr);
        }
    }
    return result;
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

EventFanOut fan_out(const EventHub& hub, std::string_view event, const std::optional<std::string>& target,
                    const nlohmann::json& payload) {
    EventFanOut out;
    for (const auto& delivery : hub.emit(event, target)) {
        if (delivery.to == EventDelivery::To::page) {
            out.pages.push_back({delivery.page, encode_event(delivery.listener, event, payload)});
        } else {
            out.host.push_back({delivery.listener, std::string(event), payload});
        }
    }
    return out;
}

}  // namespace ixel
