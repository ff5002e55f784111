#include "shortcut/global_shortcut.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "glib/guarded_call.hpp"
#include "ixel/accelerator.hpp"

namespace ixel::gtk {
namespace {

struct Registration {
    Accelerator accelerator;
    std::string text;  // canonical accelerator text, handed to the handler
    KeyCode keycode = 0;
    unsigned modifiers = 0;            // X modifier mask of the accelerator
    std::vector<unsigned> grabbed;     // the full masks grabbed, lock variants included
    ShortcutHandler handler;
    bool held = false;                 // pressed and not yet released
};

// How often the keyboard is read while a shortcut's key is held.
constexpr guint kReleaseWatchMs = 20;


// The key that produces `keysym` in the server's current keyboard mapping,
// or 0 when none does; like XKeysymToKeycode, a key that produces it at a
// lower level wins. Asks the server rather than Xlib's copy of the mapping,
// which is stale right after the keyboard was remapped.
KeyCode keycode_of(Display* display, KeySym keysym) {
    if (keysym == NoSymbol) return 0;
    int min_keycode = 0;
    int max_keycode = 0;
    XDisplayKeycodes(display, &min_keycode, &max_keycode);
    int per_keycode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_keycode), max_keycode - min_keycode + 1,
                                      &per_keycode);
    if (!map) return 0;
    KeyCode found = 0;
    for (int column = 0; column < per_keycode && found == 0; ++column) {
        for (int keycode = min_keycode; keycode <= max_keycode; ++keycode) {
            if (map[(keycode - min_keycode) * per_keycode + column] == keysym) {
                found = static_cast<KeyCode>(keycode);
                break;
            }
        }
    }
    XFree(map);
    return found;
}

// The X modifier bit (Mod1..Mod5) that a key such as Num_Lock or Super_L is
// mapped to on this server, or 0 when it is mapped to none.
unsigned modifier_mask_of(Display* display, KeySym keysym) {
    const KeyCode keycode = keycode_of(display, keysym);
    if (keycode == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == keycode) {
                mask = 1u << modifier;
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

}  // namespace

struct GlobalShortcuts::Impl {
    GdkDisplay* display = nullptr;  // the default display, open for the life of the process
    Display* xdisplay = nullptr;
    GdkWindow* root = nullptr;      // owned by GDK
    Window xroot = 0;
    bool detectable_repeat = false;
    unsigned numlock_mask = 0;
    unsigned alt_mask = Mod1Mask;
    unsigned super_mask = Mod4Mask;
    std::vector<std::unique_ptr<Registration>> registrations;
    guint release_watch = 0;  // the timer reading the keyboard while a key is held, 0 when none runs

    ~Impl() {
        if (release_watch) g_source_remove(release_watch);
        for (auto& registration : registrations) ungrab(*registration);
        if (root) gdk_window_remove_filter(root, &Impl::filter, this);
        if (display) g_signal_handlers_disconnect_by_data(gdk_keymap_get_for_display(display), this);
    }

    void read_modifier_map() {
        numlock_mask = modifier_mask_of(xdisplay, XK_Num_Lock);
        if (unsigned mask = modifier_mask_of(xdisplay, XK_Alt_L)) alt_mask = mask;
        if (unsigned mask = modifier_mask_of(xdisplay, XK_Super_L)) super_mask = mask;
    }

    unsigned x_modifiers(unsigned flags) const {
        unsigned mask = 0;
        if (flags & kModControl) mask |= ControlMask;
        if (flags & kModShift) mask |= ShiftMask;
        if (flags & kModAlt) mask |= alt_mask;
        if (flags & kModSuper) mask |= super_mask;
        return mask;
    }

    // The accelerator's mask with each combination of NumLock and CapsLock,
    // so the shortcut works whatever their state.
    std::vector<unsigned> lock_variants(unsigned modifiers) const {
        std::vector<unsigned> masks;
        for (unsigned locks : {0u, numlock_mask, unsigned(LockMask), numlock_mask | LockMask}) {
            const unsigned mask = modifiers | locks;
            if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
        }
        return masks;
    }

    // Modifier bits of an event without the lock keys and pointer buttons.
    unsigned event_modifiers(unsigned state) const {
        constexpr unsigned kAll = ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask |
                                  Mod5Mask;
        return state & kAll & ~(numlock_mask | unsigned(LockMask));
    }

    // Sets the key and modifier mask of a registration from the current
    // keyboard mapping.
    void resolve_keys(Registration& registration) const {
        registration.keycode = keycode_of(xdisplay, XStringToKeysym(registration.accelerator.keysym.c_str()));
        registration.modifiers = x_modifiers(registration.accelerator.modifiers);
    }

    // Grabs every lock variant of a registration; the X error code of the
    // first refused grab, 0 when all were granted.
    int grab_all(Registration& registration) {
        for (unsigned mask : lock_variants(registration.modifiers)) {
            if (const int code = grab(registration.keycode, mask); code != 0) return code;
            registration.grabbed.push_back(mask);
        }
        return 0;
    }

    // After the keyboard was remapped the grabbed keys may produce other
    // symbols: grab again whatever keys now produce the shortcuts. The
    // notice also comes when nothing changed for us (the server switching
    // between its keyboards, fake input included); grabs that still fit are
    // left alone, so no key press is missed while they would be renewed. A
    // shortcut that no key produces, or whose keys another client took
    // meanwhile, stays registered and is grabbed again on a later change.
    void refresh_grabs() {
        read_modifier_map();
        for (auto& registration : registrations) {
            Registration resolved;
            resolved.accelerator = registration->accelerator;
            resolve_keys(resolved);
            const bool same_keys = resolved.keycode == registration->keycode &&
                                   resolved.modifiers == registration->modifiers &&
                                   lock_variants(resolved.modifiers) == registration->grabbed;
            if (same_keys) continue;
            ungrab(*registration);
            registration->held = false;
            registration->keycode = resolved.keycode;
            registration->modifiers = resolved.modifiers;
            if (registration->keycode != 0) grab_all(*registration);
        }
    }

    // Grabs one mask; the X error code, 0 on success. Without the error trap
    // a refused grab would end the process through GDK's error handler.
    int grab(KeyCode keycode, unsigned mask) {
        gdk_x11_display_error_trap_push(display);
        XGrabKey(xdisplay, keycode, mask, xroot, False, GrabModeAsync, GrabModeAsync);
        XSync(xdisplay, False);
        return gdk_x11_display_error_trap_pop(display);
    }

    void ungrab(Registration& registration) {
        gdk_x11_display_error_trap_push(display);
        for (unsigned mask : registration.grabbed) XUngrabKey(xdisplay, registration.keycode, mask, xroot);
        XSync(xdisplay, False);
        gdk_x11_display_error_trap_pop_ignored(display);
        registration.grabbed.clear();
    }

    Registration* find(const Accelerator& accelerator) {
        for (auto& registration : registrations) {
            if (registration->accelerator == accelerator) return registration.get();
        }
        return nullptr;
    }

    // Without detectable auto-repeat a held key sends release+press pairs
    // with one timestamp; such a release is not a real one.
    bool is_repeat_release(const XKeyEvent& release) const {
        if (detectable_repeat || XEventsQueued(xdisplay, QueuedAlready) == 0) return false;
        XEvent next;
        XPeekEvent(xdisplay, &next);
        return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
    }

    static void notify(const Registration& registration, ShortcutState state) {
        // Copies: the handler may unregister this very shortcut.
        const ShortcutHandler handler = registration.handler;
        const std::string text = registration.text;
        if (handler) call_guarded("the handler of the global shortcut " + text, handler, text, state);
    }

    // The grab's release does not always reach us: when the server ends the
    // grab early (a compositor moving the focus to or from one of our windows
    // does under XWayland), the release goes to the focused window instead.
    // A key still marked held would then turn the next real press into an
    // auto-repeat and swallow it. So while a key is held the keyboard itself
    // is read: a key no longer down was released, whoever got the event.
    // Auto-repeat keeps the key down, so its presses stay swallowed.
    void watch_release() {
        if (release_watch == 0) release_watch = g_timeout_add(kReleaseWatchMs, &Impl::read_keyboard, this);
    }

    static gboolean read_keyboard(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        char keys[32] = {};
        XQueryKeymap(self->xdisplay, keys);
        bool still_held = false;
        std::vector<Registration> released;  // copies: a handler may unregister its shortcut
        for (auto& registration : self->registrations) {
            if (!registration->held) continue;
            const KeyCode code = registration->keycode;
            if (keys[code / 8] & (1 << (code % 8))) {
                still_held = true;
                continue;
            }
            registration->held = false;
            released.push_back(*registration);
        }
        if (!still_held) self->release_watch = 0;
        for (const Registration& registration : released) notify(registration, ShortcutState::released);
        return still_held ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const XEvent* event = static_cast<const XEvent*>(native);
        if (event->type == KeyPress) {
            const unsigned modifiers = self->event_modifiers(event->xkey.state);
            for (auto& registration : self->registrations) {
                if (registration->keycode != event->xkey.keycode || registration->modifiers != modifiers) continue;
                if (registration->held) return GDK_FILTER_REMOVE;  // auto-repeat of a held key
                registration->held = true;
                self->watch_release();
                notify(*registration, ShortcutState::pressed);
                return GDK_FILTER_REMOVE;
            }
        } else if (event->type == KeyRelease) {
            // Matched on the key alone: the modifiers may already be up.
            for (auto& registration : self->registrations) {
                if (registration->keycode != event->xkey.keycode || !registration->held) continue;
                if (self->is_repeat_release(event->xkey)) return GDK_FILTER_REMOVE;
                registration->held = false;
                notify(*registration, ShortcutState::released);
                return GDK_FILTER_REMOVE;
            }
        }
        return GDK_FILTER_CONTINUE;
    }
};

GlobalShortcuts::GlobalShortcuts() : impl_(std::make_unique<Impl>()) {}

GlobalShortcuts::~GlobalShortcuts() = default;

Result<void> GlobalShortcuts::initialise() {
    if (impl_->root) return {};
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return fail("global shortcuts need an open display");
    if (!GDK_IS_X11_DISPLAY(display)) return fail("global shortcuts need an X11 display");

    impl_->display = display;
    impl_->xdisplay = GDK_DISPLAY_XDISPLAY(display);
    impl_->root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    impl_->xroot = GDK_WINDOW_XID(impl_->root);

    Bool supported = False;
    XkbSetDetectableAutoRepeat(impl_->xdisplay, True, &supported);
    impl_->detectable_repeat = supported == True;
    impl_->read_modifier_map();
    gdk_window_add_filter(impl_->root, &Impl::filter, impl_.get());
    g_signal_connect_swapped(gdk_keymap_get_for_display(display), "keys-changed",
                             G_CALLBACK(+[](Impl* self) { self->refresh_grabs(); }), impl_.get());
    return {};
}

Result<void> GlobalShortcuts::register_shortcut(std::string_view accelerator, ShortcutHandler handler) {
    auto parsed = parse_accelerator(accelerator);
    if (!parsed) return std::move(parsed).error();
    IXEL_TRY(initialise());

    auto registration = std::make_unique<Registration>();
    registration->accelerator = std::move(*parsed);
    registration->text = accelerator_text(registration->accelerator);
    registration->handler = std::move(handler);
    const std::string failed = "failed to register shortcut " + registration->text + ": ";

    if (impl_->find(registration->accelerator)) return fail(failed, "it is already registered");
    impl_->read_modifier_map();
    impl_->resolve_keys(*registration);
    if (registration->keycode == 0) {
        return fail(failed, "no key of the keyboard produces ", registration->accelerator.key_label);
    }
    for (const auto& other : impl_->registrations) {
        if (other->keycode == registration->keycode && other->modifiers == registration->modifiers) {
            return fail(failed, "the same keys are already registered as ", other->text);
        }
    }

    if (const int code = impl_->grab_all(*registration); code != 0) {
        impl_->ungrab(*registration);  // the variants grabbed so far
        if (code == BadAccess) return fail(failed, "the key combination is held by another application");
        return fail(failed, "the X server refused the key grab (error ", std::to_string(code), ")");
    }
    impl_->registrations.push_back(std::move(registration));
    return {};
}

Result<void> GlobalShortcuts::unregister_shortcut(std::string_view accelerator) {
    auto parsed = parse_accelerator(accelerator);
    if (!parsed) return std::move(parsed).error();
    auto& registrations = impl_->registrations;
    for (auto it = registrations.begin(); it != registrations.end(); ++it) {
        if ((*it)->accelerator != *parsed) continue;
        impl_->ungrab(**it);
        registrations.erase(it);
        return {};
    }
    return fail("shortcut ", accelerator_text(*parsed), " is not registered");
}

bool GlobalShortcuts::is_registered(std::string_view accelerator) const {
    auto parsed = parse_accelerator(accelerator);
    return parsed && impl_->find(*parsed) != nullptr;
}

}  // namespace ixel::gtk
