// The WebView2 declarations (shell/win32/webview2/com_interfaces.hpp) against
// their table (interface_table.hpp): each vtable holds the number of methods
// the published definitions give, measured at the interface's last method,
// and each IID is the table's, in the byte order Windows reads.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "webview2/com_interfaces.hpp"

namespace ixel::webview2 {
namespace {

// The vtable slot of a virtual method. In GCC's C++ ABI a pointer to a
// virtual member function holds 1 + the byte offset of its vtable entry.
template <class Interface, class Method>
std::size_t vtable_slot(Method Interface::*method) {
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(method) == sizeof(Representation));
    Representation representation;
    std::memcpy(&representation, &method, sizeof representation);
    EXPECT_EQ(representation.pointer % sizeof(void*), 1u) << "not a virtual method";
    return (representation.pointer - 1) / sizeof(void*);
}

struct Row {
    std::string_view name;
    GUID declared_iid;
    std::string_view table_iid;
    std::size_t table_methods;
    std::size_t declared_methods;
    std::size_t object_size;
};

std::vector<Row> rows() {
    return {
#define IXEL_ROW(interface, iid, methods, last) \
    Row{#interface, iid_of<interface>(), iid, methods, vtable_slot(&interface::last) + 1, sizeof(interface)},
        IXEL_WEBVIEW2_INTERFACES(IXEL_ROW)
#undef IXEL_ROW
    };
}

TEST(WebView2Interfaces, EachVtableHoldsTheTablesMethodCount) {
    for (const Row& row : rows()) {
        EXPECT_EQ(row.declared_methods, row.table_methods) << row.name;
        EXPECT_EQ(row.object_size, sizeof(void*)) << row.name << " holds more than its vtable pointer";
    }
}

TEST(WebView2Interfaces, EachIidIsTheTablesAndNoTwoAreAlike) {
    const std::vector<Row> all = rows();
    for (const Row& row : all) {
        char text[37];
        std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", row.declared_iid.Data1,
                      row.declared_iid.Data2, row.declared_iid.Data3, row.declared_iid.Data4[0], row.declared_iid.Data4[1],
                      row.declared_iid.Data4[2], row.declared_iid.Data4[3], row.declared_iid.Data4[4],
                      row.declared_iid.Data4[5], row.declared_iid.Data4[6], row.declared_iid.Data4[7]);
        EXPECT_EQ(std::string_view(text), row.table_iid) << row.name;
        for (const Row& other : all) {
            if (&other == &row) continue;
            EXPECT_FALSE(IsEqualGUID(other.declared_iid, row.declared_iid)) << row.name << " and " << other.name;
        }
    }
}

TEST(WebView2Interfaces, TextGuidsHaveWindowsByteOrder) {
    // The system's own IID of IUnknown, from its import library.
    EXPECT_TRUE(IsEqualGUID(win32::guid_from_text("00000000-0000-0000-C000-000000000046"), IID_IUnknown));
    EXPECT_TRUE(IsEqualGUID(win32::guid_from_text("0000010c-0000-0000-c000-000000000046"), IID_IPersist));
}

// An object answering QueryInterface for one declared interface only.
struct Deferral final : ICoreWebView2Deferral {
    ULONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualGUID(iid, iid_of<ICoreWebView2Deferral>()) || IsEqualGUID(iid, IID_IUnknown)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE Complete() override { return S_OK; }
};

TEST(WebView2Interfaces, QueryAsksByTheDeclaredIid) {
    Deferral deferral;
    ICoreWebView2Deferral* found = query<ICoreWebView2Deferral>(&deferral);
    ASSERT_EQ(found, &deferral);
    EXPECT_EQ(deferral.references, 2u);
    found->Release();
    EXPECT_EQ(query<ICoreWebView2Settings>(&deferral), nullptr);
    EXPECT_EQ(query<ICoreWebView2Deferral>(nullptr), nullptr);
    EXPECT_EQ(deferral.references, 1u);
}

}  // namespace
}  // namespace ixel::webview2
