/*
 * Registers system-wide keyboard shortcuts as key grabs on the X root window and reports their
 * presses and releases to handlers. Registration parses the accelerator, turns it into a keycode
 * and modifier mask, and grabs that pair once for each NumLock and CapsLock combination. A GDK
 * filter on the root window, installed by the first successful initialise(), then matches raw key
 * events against the shared registrations list. Each entry carries a held flag, so a key kept down
 * gives one press and one release.
 */
#include "global_shortcut.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "accelerator.hpp"

namespace ixel::gtk {
namespace {

struct Registration {
    Accelerator accelerator;
    std::string text;  // canonical accelerator text, handed to the handler
    KeyCode keycode = 0;
    unsigned modifiers = 0;            // X modifier mask of the accelerator
    // Holds just the masks whose grab succeeded, since ungrab() releases what is listed here.
    std::vector<unsigned> grabbed;     // the full masks grabbed, lock variants included
    ShortcutHandler handler;
    bool held = false;                 // pressed and not yet released
};

// The X modifier bit (Mod1..Mod5) that a key such as Num_Lock or Super_L is
// mapped to on this server, or 0 when it is mapped to none.
unsigned modifier_mask_of(Display* display, KeySym keysym) {
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    // Unused slots of the modifier map contain keycode 0, so a search for 0 would match an empty
    // slot.
    if (keycode == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            // The map is eight rows of max_keypermod keycodes. With 4 keys per row, a match at
            // index 17 lies in row 4, so the mask is 1 << 4 = 16, which is Mod2Mask.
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
    // Alt and Super start at their usual bits; read_modifier_map() replaces one only when it finds
    // a mapping.
    unsigned alt_mask = Mod1Mask;
    unsigned super_mask = Mod4Mask;
    std::vector<std::unique_ptr<Registration>> registrations;

    // The filter holds a raw pointer to this object, so it has to go with it. Without a successful
    // initialise() the list is empty and root is null, and neither step touches X.
    ~Impl() {
        for (auto& registration : registrations) ungrab(*registration);
        if (root) gdk_window_remove_filter(root, &Impl::filter, this);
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
        // With Control+Shift (mask 5) and NumLock on 16, the masks are 5, 21, 7 and 23. With no
        // NumLock bit the values repeat, and only 5 and 7 are kept.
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
        // For example, state 0x114 (Control, NumLock on Mod2, first pointer button) comes down to
        // 0x4, plain Control.
        return state & kAll & ~(numlock_mask | unsigned(LockMask));
    }

    // Grabs one mask; the X error code, 0 on success. Without the error trap
    // a refused grab would end the process through GDK's error handler.
    int grab(KeyCode keycode, unsigned mask) {
        gdk_x11_display_error_trap_push(display);
        XGrabKey(xdisplay, keycode, mask, xroot, False, GrabModeAsync, GrabModeAsync);
        // XGrabKey() only queues a request; the round trip makes the server answer while the trap
        // is still in place.
        XSync(xdisplay, False);
        return gdk_x11_display_error_trap_pop(display);
    }

    void ungrab(Registration& registration) {
        gdk_x11_display_error_trap_push(display);
        for (unsigned mask : registration.grabbed) XUngrabKey(xdisplay, registration.keycode, mask, xroot);
        XSync(xdisplay, False);
        gdk_x11_display_error_trap_pop_ignored(display);
        // With the list cleared, a second call for the same registration releases nothing.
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
        // XPeekEvent() blocks on an empty queue, so the queue length is checked first.
        if (detectable_repeat || XEventsQueued(xdisplay, QueuedAlready) == 0) return false;
        XEvent next;
        XPeekEvent(xdisplay, &next);
        return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
    }

    static void notify(const Registration& registration, ShortcutState state) {
        // Copies: the handler may unregister this very shortcut.
        const ShortcutHandler handler = registration.handler;
        const std::string text = registration.text;
        if (!handler) return;
        try {
            handler(text, state);
        } catch (...) {
            // A handler's failure must not unwind through the X event dispatch.
        }
    }

    static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const XEvent* event = static_cast<const XEvent*>(native);
        if (event->type == KeyPress) {
            const unsigned modifiers = self->event_modifiers(event->xkey.state);
            for (auto& registration : self->registrations) {
                // The modifiers must be equal, not merely included: Control+Shift+K does not
                // trigger a shortcut on Control+K.
                if (registration->keycode != event->xkey.keycode || registration->modifiers != modifiers) continue;
                if (registration->held) return GDK_FILTER_REMOVE;  // auto-repeat of a held key
                registration->held = true;
                // The handler may change the registrations list and so invalidate this loop; held
                // is set beforehand, and the filter returns without touching the list again.
                notify(*registration, ShortcutState::pressed);
                return GDK_FILTER_REMOVE;
            }
        } else if (event->type == KeyRelease) {
            // Matched on the key alone: the modifiers may already be up.
            for (auto& registration : self->registrations) {
                // The held flag also tells apart several shortcuts on one key, since only a
                // pressed one can be released.
                if (registration->keycode != event->xkey.keycode || !registration->held) continue;
                // held stays true here, so the press that follows is swallowed as a repeat too.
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

std::optional<std::string> GlobalShortcuts::initialise() {
    // root doubles as the mark of a finished setup. The failures below return before it is set, so
    // a later call can try again.
    if (impl_->root) return std::nullopt;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::string("global shortcuts need an open display");
    if (!GDK_IS_X11_DISPLAY(display)) return std::string("global shortcuts need an X11 display");

    impl_->display = display;
    impl_->xdisplay = GDK_DISPLAY_XDISPLAY(display);
    impl_->root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    impl_->xroot = GDK_WINDOW_XID(impl_->root);

    Bool supported = False;
    // In this mode a held key repeats as presses with no releases between them, and the held flag
    // absorbs those.
    XkbSetDetectableAutoRepeat(impl_->xdisplay, True, &supported);
    impl_->detectable_repeat = supported == True;
    impl_->read_modifier_map();
    gdk_window_add_filter(impl_->root, &Impl::filter, impl_.get());
    return std::nullopt;
}

// Returns an error text, or nullopt on success. The registration joins the list only after all its
// grabs have succeeded, so a failure leaves no entry behind.
std::optional<std::string> GlobalShortcuts::register_shortcut(std::string_view accelerator, ShortcutHandler handler) {
    auto parsed = parse_accelerator(accelerator);
    if (auto* error = std::get_if<std::string>(&parsed)) return *error;
    if (auto error = initialise()) return error;

    auto registration = std::make_unique<Registration>();
    registration->accelerator = std::move(std::get<Accelerator>(parsed));
    registration->text = accelerator_text(registration->accelerator);
    registration->handler = std::move(handler);
    const std::string failed = "failed to register shortcut " + registration->text + ": ";

    if (impl_->find(registration->accelerator)) return failed + "it is already registered";
    const KeySym keysym = XStringToKeysym(registration->accelerator.keysym.c_str());
    registration->keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(impl_->xdisplay, keysym);
    if (registration->keycode == 0) return failed + "no key of the keyboard produces " + registration->accelerator.key_label;

    // The keyboard mapping can change while the program runs, so the masks are read again before
    // each registration.
    impl_->read_modifier_map();
    registration->modifiers = impl_->x_modifiers(registration->accelerator.modifiers);
    // Two different accelerators can end on the same key and mask. X lets one client repeat its
    // own grab without an error, so the clash has to be found here.
    for (const auto& other : impl_->registrations) {
        if (other->keycode == registration->keycode && other->modifiers == registration->modifiers) {
            return failed + "the same keys are already registered as " + other->text;
        }
    }

    for (unsigned mask : impl_->lock_variants(registration->modifiers)) {
        const int code = impl_->grab(registration->keycode, mask);
        if (code != 0) {
            impl_->ungrab(*registration);  // the variants grabbed so far
            if (code == BadAccess) return failed + "the key combination is held by another application";
            return failed + "the X server refused the key grab (error " + std::to_string(code) + ")";
        }
        registration->grabbed.push_back(mask);
    }
    impl_->registrations.push_back(std::move(registration));
    return std::nullopt;
}

// Before any initialise() the list is empty, so the search fails without touching X.
std::optional<std::string> GlobalShortcuts::unregister_shortcut(std::string_view accelerator) {
    auto parsed = parse_accelerator(accelerator);
    if (auto* error = std::get_if<std::string>(&parsed)) return *error;
    auto& registrations = impl_->registrations;
    for (auto it = registrations.begin(); it != registrations.end(); ++it) {
        if ((*it)->accelerator != std::get<Accelerator>(parsed)) continue;
        // The ungrab comes first because erase() destroys the registration that holds the keycode
        // and masks.
        impl_->ungrab(**it);
        registrations.erase(it);
        return std::nullopt;
    }
    return "shortcut " + accelerator_text(std::get<Accelerator>(parsed)) + " is not registered";
}

// Text that does not parse counts as not registered, with no error reported.
bool GlobalShortcuts::is_registered(std::string_view accelerator) const {
    auto parsed = parse_accelerator(accelerator);
    auto* parsed_accelerator = std::get_if<Accelerator>(&parsed);
    return parsed_accelerator && impl_->find(*parsed_accelerator) != nullptr;
}

}  // namespace ixel::gtk
