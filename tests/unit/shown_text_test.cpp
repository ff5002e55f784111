// Page-supplied text made plain before the desktop shows it.
#include <gtest/gtest.h>

#include <string>

#include "ixel/shown_text.hpp"

namespace ixel {
namespace {

TEST(WithoutControls, DropsControlAndDirectionCharactersAndKeepsTheRest) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Sign in", "Sign in"},
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},                  // right-to-left override
        {"\u2067accounts.example\u2069 \u200Ftitle\u200E", "accounts.example title"},  // isolates, marks
        {"a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2068g\u061Ch", "abcdefgh"},
        {"line\nbreak\ttab\r\x1b[31m\x7f", "linebreaktab[31m"},
        {"c1\u0085\u009Fend", "c1end"},
        // Text of every script stays, characters next to the dropped ones too.
        {"Anmeldung \u2014 \u0627\u0644\u062F\u062E\u0648\u0644 \u65E5\u672C \U0001F600",
         "Anmeldung \u2014 \u0627\u0644\u062F\u062E\u0648\u0644 \u65E5\u672C \U0001F600"},
        {"\u2010\u2011\u2030\u2069\u206A", "\u2010\u2011\u2030\u206A"},  // neighbours of the direction characters
        {"", ""},
    };
    for (const auto& [text, plain] : cases) EXPECT_EQ(without_controls(text), plain) << text;
}

TEST(MarkupEscaped, NoTagOrEntityOfThePageSurvives) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Tea is ready", "Tea is ready"},
        {"<b>bold</b> & <a href=\"https://evil.example\">link</a>",
         "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=\"https://evil.example\"&gt;link&lt;/a&gt;"},
        {"&lt;already&gt;", "&amp;lt;already&amp;gt;"},
        {"<img src=\"file:///etc/passwd\"/>", "&lt;img src=\"file:///etc/passwd\"/&gt;"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(markup_escaped(text), escaped) << text;
}

}  // namespace
}  // namespace ixel
