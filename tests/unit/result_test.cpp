/*
 * Runs a small chain of fallible functions, from one digit to a whole text, to show how a Result
 * carries either a value or an error message up to the outermost caller.
 */
#include "ixel/result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ixel {
namespace {

Result<int> parse_digit(char c) {
    if (c < '0' || c > '9') return fail("not a digit: ", std::string(1, c));
    return c - '0';
}

// On failure sum keeps the digits added before the bad one: "1x2y" leaves it at 1, and "2" is
// never read.
Result<void> check_digits(std::string_view text, int& sum) {
    for (char c : text) {
        auto digit = parse_digit(c);
        if (!digit) return digit.error();
        sum += *digit;
    }
    return {};
}

Result<std::string> sum_text(std::string_view text) {
    int sum = 0;
    // On failure this returns from sum_text with the same error, so to_string never sees a partial
    // sum.
    IXEL_TRY(check_digits(text, sum));
    return std::to_string(sum);
}

TEST(Result, ValuesPassAndTheFirstFailureEndsTheCallerWithItsMessage) {
    EXPECT_EQ(sum_text("123").value(), "6");
    EXPECT_EQ(sum_text("").value(), "0");
    const Result<std::string> failed = sum_text("1x2y");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "not a digit: x");
    EXPECT_EQ(failed.value_or("none"), "none");
}

}  // namespace
}  // namespace ixel
