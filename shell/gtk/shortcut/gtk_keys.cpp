#include "shortcut/gtk_keys.hpp"

#include <string>
#include <utility>

#include "ixel/accelerator.hpp"

namespace ixel::gtk {

Result<GtkKeys> gtk_keys(std::string_view text) {
    auto parsed = parse_accelerator(text);
    if (!parsed) return std::move(parsed).error();
    GtkKeys keys;
    gtk_accelerator_parse(gtk_accelerator_text(*parsed).c_str(), &keys.key, &keys.modifiers);
    if (keys.key == 0) return fail("unknown key in ", std::string(text));
    return keys;
}

}  // namespace ixel::gtk
