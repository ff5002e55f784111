#include "page/page_view.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "page/composited_input.hpp"
#include "system/loop_call.hpp"
#include "system/system_text.hpp"

namespace ixel::win32 {

using namespace webview2;

struct PageView::State {
    PageViewSetup setup;
    PageViewReady ready;
    ComRef<ICoreWebView2Controller> controller;
    ComRef<ICoreWebView2> view;
    // A composited view's: the window's visual tree, the controller's
    // composition side, and the window's mouse handed to it.
    std::optional<WindowComposition> drawing;
    ComRef<ICoreWebView2CompositionController> composition;
    std::unique_ptr<CompositedInput> input;
    Registrations registrations;
    bool visible = true;  // as last asked; given to a controller made later

    // Tells `ready` once.
    void finish(Result<void> outcome) {
        if (!ready) return;
        auto told = std::exchange(ready, nullptr);
        told(std::move(outcome));
    }

    void fit() const {
        RECT client{};
        if (!controller || !GetClientRect(setup.parent, &client)) return;
        if (setup.top_inset) client.top = std::min(client.top + setup.top_inset(), client.bottom);
        controller->put_Bounds(client);
    }

    Result<void> start(ICoreWebView2Controller* created) {
        created->AddRef();
        controller.reset(created);
        ICoreWebView2* got = nullptr;
        if (FAILED(controller->get_CoreWebView2(&got)) || got == nullptr) {
            return fail("the web view's controller has no web view");
        }
        view.reset(got);

        // Scripts on, the bridge's messages on, no developer tools unless
        // asked for; pop-ups are decided where new windows are asked for.
        ICoreWebView2Settings* settings = nullptr;
        if (SUCCEEDED(view->get_Settings(&settings)) && settings != nullptr) {
            const ComRef<ICoreWebView2Settings> held(settings);
            settings->put_IsScriptEnabled(TRUE);
            settings->put_IsWebMessageEnabled(TRUE);
            settings->put_AreDevToolsEnabled(FALSE);
        }
        if (setup.transparent) {
            // The page paints over nothing: the layered window's own pixels
            // show where it is clear.
            if (const ComRef<ICoreWebView2Controller2> second(query<ICoreWebView2Controller2>(controller.get()));
                second) {
                second->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
            }
        }
        fit();
        if (!visible) controller->put_IsVisible(FALSE);
        for (const PageWiring& wire : setup.wiring) wire(view.get(), registrations);
        const HRESULT navigated = view->Navigate(wide(setup.url).c_str());
        if (FAILED(navigated)) {
            return fail("the web view did not open ", setup.url, " (", error_text(static_cast<DWORD>(navigated)), ")");
        }
        return {};
    }

    // A composited view: drawn into the window's root visual, then started
    // as any view through the same object's controller.
    Result<void> start(ICoreWebView2CompositionController* created) {
        created->AddRef();
        composition.reset(created);
        ICoreWebView2Controller* same = query<ICoreWebView2Controller>(created);
        if (same == nullptr) return fail("the web view's composition controller has no controller");
        const ComRef<ICoreWebView2Controller> held(same);
        if (const HRESULT set = composition->put_RootVisualTarget(drawing->visual.get()); FAILED(set)) {
            return fail("the web view did not take the window's visual (", error_text(static_cast<DWORD>(set)), ")");
        }
        drawing->commit();
        input = std::make_unique<CompositedInput>(setup.parent, composition.get(), registrations);
        return start(same);
    }

    // Every handler removed, the controller closed, every reference given back.
    void tear_down() {
        registrations.remove_all();
        input.reset();
        if (composition) composition->put_RootVisualTarget(nullptr);
        composition.reset();
        view.reset();
        if (controller) controller->Close();
        controller.reset();
        drawing.reset();
    }
};

namespace {

// A controller that arrives for a page view gone is closed at once.
void close(ICoreWebView2Controller* controller) { controller->Close(); }
void close(ICoreWebView2CompositionController* composition) {
    if (const ComRef<ICoreWebView2Controller> controller(query<ICoreWebView2Controller>(composition)); controller) {
        controller->Close();
    }
}

// Hands the controller (windowed or composited: `Made`) to the page view
// that asked, while it lives.
template <class Handler, class Made>
class ControllerCreated final : public ComObject<Handler> {
public:
    explicit ControllerCreated(std::weak_ptr<PageView::State> state) : state_(std::move(state)) {}
    // An engine that lets go of the request without answering still ends the wait.
    ~ControllerCreated() override { finish(fail("the WebView2 runtime gave up creating the web view")); }

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, Made* controller) override {
        const auto state = state_.lock();
        if (!state || !state->ready) {
            if (controller != nullptr) close(controller);
            return S_OK;
        }
        if (FAILED(error) || controller == nullptr) {
            finish(fail("the web view was not created (", error_text(static_cast<DWORD>(error)), ")"));
            return S_OK;
        }
        auto started = state->start(controller);
        if (!started) state->tear_down();
        state->finish(std::move(started));
        return S_OK;
    }

    // The request was refused at once: the caller hears that instead.
    void forget() { state_.reset(); }

private:
    void finish(Result<void> outcome) {
        if (const auto state = state_.lock()) state->finish(std::move(outcome));
    }
    std::weak_ptr<PageView::State> state_;
};

using WindowedCreated =
    ControllerCreated<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, ICoreWebView2Controller>;
using CompositedCreated = ControllerCreated<ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler,
                                            ICoreWebView2CompositionController>;

// Asks the engine for a view through `ask`, answered to `state` by a
// `Created` handler; a refusal at once is the answer.
template <class Created, class Ask>
Result<void> ask_for_view(const std::shared_ptr<PageView::State>& state, Ask ask) {
    const ComRef<Created> handler(new Created(state));
    const HRESULT asked = ask(handler.get());
    if (FAILED(asked)) {
        handler->forget();
        return fail("the web view could not be created (", error_text(static_cast<DWORD>(asked)), ")");
    }
    return {};
}

// Asks for a composited view: the window's visual tree first, then the
// composition controller.
Result<void> ask_composited(ICoreWebView2Environment& environment, const std::shared_ptr<PageView::State>& state) {
    const ComRef<ICoreWebView2Environment3> third(query<ICoreWebView2Environment3>(&environment));
    if (!third) return fail("the WebView2 runtime makes no composited web views");
    auto drawing = state->setup.compose(state->setup.parent);
    if (!drawing) return std::move(drawing).error();
    state->drawing = std::move(*drawing);
    return ask_for_view<CompositedCreated>(state, [&](CompositedCreated* handler) {
        return third->CreateCoreWebView2CompositionController(state->setup.parent, handler);
    });
}

Result<void> ask_windowed(ICoreWebView2Environment& environment, const std::shared_ptr<PageView::State>& state) {
    return ask_for_view<WindowedCreated>(state, [&](WindowedCreated* handler) {
        return environment.CreateCoreWebView2Controller(state->setup.parent, handler);
    });
}

}  // namespace

PageView::PageView(ICoreWebView2Environment& environment, PageViewSetup setup, PageViewReady ready)
    : state_(std::make_shared<State>()) {
    state_->setup = std::move(setup);
    state_->ready = std::move(ready);
    auto asked = state_->setup.compose ? ask_composited(environment, state_) : ask_windowed(environment, state_);
    if (!asked) {
        state_->drawing.reset();
        // Told from the message loop all the same, as the engine's own answer is.
        auto outcome = std::make_shared<Result<void>>(std::move(asked));
        std::weak_ptr<State> weak = state_;
        call_from_loop([weak, outcome] {
            if (const auto state = weak.lock()) state->finish(std::move(*outcome));
        });
    }
}

PageView::~PageView() {
    state_->ready = nullptr;
    state_->tear_down();
}

void PageView::fit_to_parent() { state_->fit(); }

void PageView::set_visible(bool visible) {
    state_->visible = visible;
    if (state_->controller) state_->controller->put_IsVisible(visible ? TRUE : FALSE);
}

ICoreWebView2* PageView::web_view() const { return state_->view.get(); }

}  // namespace ixel::win32
