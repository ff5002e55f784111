#pragma once
// Readable names for the cases of parameterised tests: the case's index, then
// the letters and digits of a text that identifies it, so that gtest and ctest
// name a failing case in words ("3_https_ixel_velmor_com_8443") instead of by
// its number alone. The index keeps the names unique.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace ixel {

inline std::string case_name(std::size_t index, std::string_view text) {
    constexpr std::size_t kMaxLength = 60;
    std::string name = std::to_string(index);
    bool gap = true;
    for (const char c : text) {
        if (name.size() >= kMaxLength) break;
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            gap = true;
            continue;
        }
        if (gap) name += '_';
        name += c;
        gap = false;
    }
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P over cases of type Case,
// named by the text that `text_of` picks from a case.
template <typename Case, typename TextOf>
auto case_names(TextOf text_of) {
    return [text_of](const testing::TestParamInfo<Case>& info) { return case_name(info.index, text_of(info.param)); };
}

}  // namespace ixel
