#pragma once
// How long a test waits for something to happen: a minute, so that only a
// program that never gets there runs out of it, however busy the machine. A
// test waits for the thing itself, never for a fixed time.

#include <chrono>
#include <thread>

namespace hw::test {

inline constexpr int kWaitMs = 60000;

// Asks condition every millisecond until it holds or kWaitMs have passed; its
// last answer.
template <class Condition> bool WaitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace hw::test
