// The argument readers of the shell's built-in operations: what they accept,
// and that everything else is refused with the argument's name.
#include "ixel/builtin_args.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ixel::args {
namespace {

// The operation the failure texts name.
constexpr std::string_view kOperation = "test.read";

// The arguments `values` as one call gives them.
Arguments of(const json& values) { return Arguments{values, kOperation}; }

// The key of the argument a reader refused, read back from its failure
// text ("" when it accepted).
template <typename T>
std::string refused_key(const Result<T>& read) {
    // An empty string stands for "accepted", so a test that expects a key also fails when the
    // reader took the value.
    if (read) return "";
    const std::string& message = read.error().message;
    const std::string_view opening = "invalid argument '";
    const std::string closing = "' for " + std::string(kOperation) + ": ";
    // The closing text holds the operation as well as the quote, so a message that names another
    // operation gives "?" and matches no expected key.
    const auto end = message.find(closing);
    if (!message.starts_with(opening) || end == std::string::npos) return "?";
    return message.substr(opening.size(), end - opening.size());
}

// The value a reader accepted; a test failure when it refused.
template <typename T>
T accepted(Result<T> read) {
    if (!read) {
        // ADD_FAILURE records the failure without leaving the function, which ASSERT macros cannot
        // do in a function that returns a value. The test goes on with an empty T, so T must be
        // default constructible.
        ADD_FAILURE() << read.error().message;
        return T{};
    }
    return std::move(read).value();
}

TEST(BuiltinArgs, LabelDefaultsToTheCallerAndRefusesNonStrings) {
    // A missing label and an explicit null both fall back to the caller's own label; a value of
    // the wrong type is refused instead of falling back.
    EXPECT_EQ(accepted(label(of(json::object()), "bubble")), "bubble");
    EXPECT_EQ(accepted(label(of({{"label", nullptr}}), "bubble")), "bubble");
    EXPECT_EQ(accepted(label(of({{"label", "panel"}}), "bubble")), "panel");
    EXPECT_EQ(refused_key(label(of({{"label", 3}}), "bubble")), "label");
}

struct IntegerCase {
    json value;
    bool accepted;
    // Read only when `accepted` is true, so the refused cases leave it out.
    std::int64_t expected = 0;
};

TEST(BuiltinArgs, IntegerAcceptsIntegralNumbersInRangeOnly) {
    // The cases run against the range -5 to 100: both ends are accepted, and -6 and 101 fall just
    // outside. A float passes when it has no fraction, so 100.0 gives 100 and 100.5 is refused.
    // The last entries are numbers that no std::int64_t can hold.
    const std::vector<IntegerCase> cases{
        {0, true, 0},
        {-5, true, -5},
        {100, true, 100},
        {100.0, true, 100},
        {std::uint64_t{100}, true, 100},
        {100.5, false},
        {101, false},
        {-6, false},
        {"10", false},
        {true, false},
        {json::array({1}), false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {1e300, false},
        {std::numeric_limits<std::uint64_t>::max(), false},
    };
    for (const auto& c : cases) {
        const json arguments{{"x", c.value}};
        if (c.accepted) {
            EXPECT_EQ(accepted(integer(of(arguments), "x", -5, 100)), c.expected) << c.value;
        } else {
            EXPECT_EQ(refused_key(integer(of(arguments), "x", -5, 100)), "x") << c.value;
        }
    }
    // The required reader refuses a missing argument, while the optional one gives nullopt for a
    // missing argument and for null alike.
    EXPECT_EQ(refused_key(integer(of(json::object()), "x", 0, 1)), "x");
    EXPECT_EQ(accepted(optional_integer(of(json::object()), "x", 0, 1)), std::nullopt);
    EXPECT_EQ(accepted(optional_integer(of({{"x", nullptr}}), "x", 0, 1)), std::nullopt);
}

TEST(BuiltinArgs, RoundedRoundsFiniteNumbersAndChecksTheRange) {
    EXPECT_EQ(accepted(rounded(of({{"w", 71.6}}), "w", 1, 16384)), 72);
    EXPECT_EQ(accepted(rounded(of({{"w", 1}}), "w", 1, 16384)), 1);
    // 0.4 would round to 0 and 16384.6 to 16385, so both miss the range 1 to 16384. Text is not
    // converted, even when it spells a number.
    for (const json& bad : {json(0.4), json(-3), json(16384.6), json("72"), json(nullptr),
                            json(std::numeric_limits<double>::infinity())}) {
        EXPECT_EQ(refused_key(rounded(of({{"w", bad}}), "w", 1, 16384)), "w") << bad;
    }
}

TEST(BuiltinArgs, IdsAreIntegersFromOneToTwoToThe53) {
    EXPECT_EQ(accepted(id(of({{"h", 1}}), "h")), 1u);
    EXPECT_EQ(accepted(id(of({{"h", 7.0}}), "h")), 7u);
    // kMaxId is itself still an id; the next integer up is refused below.
    EXPECT_EQ(accepted(id(of({{"h", kMaxId}}), "h")), kMaxId);
    for (const json& bad : {json(0), json(-1), json(1.5), json(kMaxId + 1), json("1"), json(nullptr)}) {
        EXPECT_EQ(refused_key(id(of({{"h", bad}}), "h")), "h") << bad;
    }
    // Null is a value only for this reader; `id` refuses it in the loop above.
    EXPECT_EQ(accepted(id_or_null(of({{"h", nullptr}}), "h")), std::nullopt);
    // A single id reads as a list of one. The limit of 3 is inclusive, and one bad element refuses
    // the whole list under the argument's key, not under an index.
    EXPECT_EQ(accepted(one_or_more_ids(of({{"items", 4}}), "items", 3)), (std::vector<std::uint64_t>{4}));
    EXPECT_EQ(accepted(one_or_more_ids(of({{"items", {1, 2, 3}}}), "items", 3)), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(refused_key(one_or_more_ids(of({{"items", {1, 2, 3, 4}}}), "items", 3)), "items");
    EXPECT_EQ(refused_key(one_or_more_ids(of({{"items", {1, "2"}}}), "items", 3)), "items");
}

TEST(BuiltinArgs, TextChecksTypeLengthAndNulBytes) {
    using namespace std::string_literals;
    EXPECT_EQ(accepted(text(of({{"t", "abc"}}), "t")), "abc");
    // The s suffix keeps the length, so the NUL and the "b" after it survive; a plain literal
    // would end at the NUL. NUL bytes are accepted by default and refused when the third argument
    // is false.
    EXPECT_EQ(accepted(text(of({{"t", "a\0b"s}}), "t")), "a\0b"s);
    EXPECT_EQ(refused_key(text(of({{"t", "a\0b"s}}), "t", false)), "t");
    EXPECT_EQ(refused_key(text(of({{"t", std::string(kMaxTextBytes + 1, 'x')}}), "t")), "t");
    EXPECT_EQ(refused_key(text(of({{"t", 1}}), "t")), "t");
    EXPECT_EQ(refused_key(text(of(json::object()), "t")), "t");
    EXPECT_EQ(accepted(optional_text(of(json::object()), "t")), std::nullopt);
    EXPECT_EQ(accepted(text_or_null(of({{"t", nullptr}}), "t")), std::nullopt);
    // Unlike optional_integer, optional_text forgives only a missing argument: an explicit null is
    // refused. A caller that wants null to be accepted needs text_or_null.
    EXPECT_EQ(refused_key(optional_text(of({{"t", nullptr}}), "t")), "t");
    EXPECT_EQ(accepted(one_or_more_texts(of({{"s", "a"}}), "s", 2)), (std::vector<std::string>{"a"}));
    EXPECT_EQ(refused_key(texts(of({{"s", {"a", 1}}}), "s", 2)), "s");
    EXPECT_EQ(refused_key(texts(of({{"s", {"a", "b", "c"}}}), "s", 2)), "s");
}

TEST(BuiltinArgs, BytesComeAsByteArraysOrBase64WithinTheLimit) {
    EXPECT_EQ(accepted(bytes(of({{"b", {0, 127, 255}}}), "b", 3)), (std::vector<std::uint8_t>{0, 127, 255}));
    // "AH//" carries the sextets 0, 7, 63 and 63, which regroup into the bytes 0, 127 and 255, the
    // same data as the array above.
    EXPECT_EQ(accepted(bytes(of({{"b", "AH//"}}), "b", 3)), (std::vector<std::uint8_t>{0, 127, 255}));
    EXPECT_EQ(accepted(bytes(of({{"b", ""}}), "b", 3)), std::vector<std::uint8_t>{});
    // 256 and -1 do not fit a byte. The limit of 3 counts decoded bytes, so "AH//AA==", which
    // decodes to 4, is refused just as the array of four is.
    for (const json& bad : {json({0, 256}), json({-1}), json({1.5}), json({"1"}), json({1, 2, 3, 4}), json("AH//AA=="),
                            json("AH/"), json("A!//"), json(5)}) {
        EXPECT_EQ(refused_key(bytes(of({{"b", bad}}), "b", 3)), "b") << bad;
    }
}

TEST(BuiltinArgs, Base64RoundTripsAndRefusesMalformedText) {
    const std::vector<std::uint8_t> data{'h', 'e', 'l', 'l', 'o', 0, 255};
    // Lengths 0 to 7 cover each remainder of a division by 3, so outputs with no, one and two
    // padding characters are all tried.
    for (std::size_t n = 0; n <= data.size(); ++n) {
        const std::string encoded = base64_encode(data.data(), n);
        EXPECT_EQ(encoded.size() % 4, 0u);
        EXPECT_EQ(base64_decode(encoded), std::vector<std::uint8_t>(data.begin(), data.begin() + n)) << encoded;
    }
    EXPECT_EQ(base64_encode(reinterpret_cast<const std::uint8_t*>("Man"), 3), "TWFu");
    // These break the form in turn: a length that is no multiple of 4, data after padding, too
    // much padding, a line break, a character of the URL-safe alphabet, and padding at the front.
    for (std::string_view bad : {"TWF", "TW=u", "T===", "TWFu=", "TWF\n", "TW-u", "=TWF"}) {
        EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
    }
}

TEST(BuiltinArgs, ThemeDarkWhenPreferredOrNamedDark) {
    struct Case {
        bool prefer_dark;
        const char* name;
        const char* expected;
    };
    // "dark" counts in either case as the last part of the name, after "-", ":" or "_". "Darkness"
    // only begins with it and stays light.
    for (const Case& c :
         {Case{false, "Adwaita", "light"}, Case{true, "Adwaita", "dark"}, Case{false, "Adwaita-dark", "dark"},
          Case{false, "Yaru:dark", "dark"}, Case{false, "Arc_Dark", "dark"}, Case{false, "Darkness", "light"},
          Case{false, "", "light"}}) {
        EXPECT_EQ(theme_of(c.prefer_dark, c.name), c.expected) << c.name;
    }
}

TEST(BuiltinArgs, BundleTypeFromThePackagesMarker) {
    EXPECT_EQ(bundle_marker_path("/usr/bin/ixel-desktop", "ixel-desktop"),
              "/usr/bin/../share/ixel-desktop/bundle-type");
    // A program path without a folder gives no marker path at all, rather than one relative to the
    // working folder.
    EXPECT_EQ(bundle_marker_path("ixel-desktop", "ixel-desktop"), "");
    struct Case {
        std::optional<std::string_view> marker;
        std::string_view type;
    };
    // One line break at the end is allowed, two are not. The marker must match as a whole, so
    // "debian" does not pass for "deb".
    for (const Case& c : {Case{"deb\n", "deb"}, Case{"deb", "deb"}, Case{std::nullopt, "plain build"},
                          Case{"", "plain build"}, Case{"debian\n", "plain build"}, Case{"deb\n\n", "plain build"},
                          Case{"rpm\n", "plain build"}}) {
        EXPECT_EQ(bundle_type_of(c.marker), c.type) << c.marker.value_or("(none)");
    }
}

}  // namespace
}  // namespace ixel::args
