// The built-ins answer exactly the built-in operations that the access table
// grants: a granted identifier without a handler, or a handler for an
// identifier that is not granted, fails here rather than when a page calls it.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "ixel/bridge_router.hpp"
#include "ixel/builtin_operations.hpp"
#include "ixel/builtins/builtins.hpp"

namespace ixel {
namespace {

TEST(BuiltinRegistry, HandlesExactlyTheGrantedOperations) {
    std::set<std::string_view> handled;
    for (std::string_view id : builtin_operation_ids()) {
        EXPECT_TRUE(handled.insert(id).second) << "two handlers for " << id;
    }
    for (std::string_view id : kEventOperations) {
        EXPECT_TRUE(handled.insert(id).second) << "the bridge answers " << id << " itself";
    }

    std::set<std::string_view> granted;
    for (const BuiltinOperation& operation : builtin_operations()) {
        if (operation.granted) granted.insert(operation.id);
    }

    for (std::string_view id : granted) EXPECT_TRUE(handled.contains(id)) << "granted but not handled: " << id;
    for (std::string_view id : handled) EXPECT_TRUE(granted.contains(id)) << "handled but not granted: " << id;
}

}  // namespace
}  // namespace ixel
