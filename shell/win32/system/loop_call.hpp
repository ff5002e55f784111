#pragma once
// A call made later from this thread's message loop, as an answer the
// caller must not hear within its own call.
#include <functional>

namespace ixel::win32 {

// Runs `call` once from this thread's message loop (a thread timer's
// dispatch), after the messages already waiting.
void call_from_loop(std::function<void()> call);

}  // namespace ixel::win32
