#include "system/loop_call.hpp"

#include <windows.h>

#include <map>
#include <utility>

namespace ixel::win32 {
namespace {

// The calls waiting, by their thread timer.
thread_local std::map<UINT_PTR, std::function<void()>> waiting;

void CALLBACK on_timer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const auto found = waiting.find(timer);
    if (found == waiting.end()) return;
    auto call = std::move(found->second);
    waiting.erase(found);
    call();
}

}  // namespace

void call_from_loop(std::function<void()> call) {
    const UINT_PTR timer = SetTimer(nullptr, 0, 0, on_timer);
    if (timer == 0) {
        call();  // no timer to be had: late is better than never
        return;
    }
    waiting.emplace(timer, std::move(call));
}

}  // namespace ixel::win32
