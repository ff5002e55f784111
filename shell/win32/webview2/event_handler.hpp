#pragma once
// The program's handlers of the web view's events, and their registrations.
// A handler is a COM object around a function; each registration keeps the
// token its add_ method gave, and Registrations removes every one of them
// when it goes (or on remove_all), so no handler outlives its page view.
#include <functional>
#include <utility>
#include <vector>

#include "webview2/com_object.hpp"

namespace ixel::webview2 {

namespace handler_detail {
template <class Method>
struct InvokeOf;
template <class Handler, class Sender, class Args>
struct InvokeOf<HRESULT (STDMETHODCALLTYPE Handler::*)(Sender*, Args*)> {
    using SenderType = Sender;
    using ArgsType = Args;
};
}  // namespace handler_detail

// An event handler interface's implementation: Invoke calls `call` with the
// sender and the event's arguments.
template <class Handler>
class EventHandler final : public ComObject<Handler> {
    using Signature = handler_detail::InvokeOf<decltype(&Handler::Invoke)>;

public:
    using Sender = typename Signature::SenderType;
    using Args = typename Signature::ArgsType;
    using Call = std::function<void(Sender*, Args*)>;

    explicit EventHandler(Call call) : call_(std::move(call)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Sender* sender, Args* args) override {
        if (call_) call_(sender, args);
        return S_OK;
    }

private:
    Call call_;
};

// The registrations made on one object; every one is removed by its token
// when this goes. The object must outlive it.
class Registrations {
public:
    Registrations() = default;
    Registrations(const Registrations&) = delete;
    Registrations& operator=(const Registrations&) = delete;
    ~Registrations() { remove_all(); }

    // Registers `call` through `add` on `object`, to be removed through
    // `remove`. False (and nothing kept) when the object refuses.
    template <class Object, class Handler>
    bool add(Object* object, HRESULT (STDMETHODCALLTYPE Object::*add)(Handler*, EventRegistrationToken*),
             HRESULT (STDMETHODCALLTYPE Object::*remove)(EventRegistrationToken),
             typename EventHandler<Handler>::Call call) {
        const ComRef<EventHandler<Handler>> handler(new EventHandler<Handler>(std::move(call)));
        EventRegistrationToken token{};
        if (FAILED((object->*add)(handler.get(), &token))) return false;
        removals_.push_back([object, remove, token] { (object->*remove)(token); });
        return true;
    }

    // Anything else undone at teardown (a filter added, a script added).
    void on_teardown(std::function<void()> undo) { removals_.push_back(std::move(undo)); }

    // Removes every registration, the latest first.
    void remove_all() {
        while (!removals_.empty()) {
            auto undo = std::move(removals_.back());
            removals_.pop_back();
            undo();
        }
    }

private:
    std::vector<std::function<void()>> removals_;
};

}  // namespace ixel::webview2
