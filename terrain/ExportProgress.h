#pragma once
// How a long step of an export tells how far it is, and how it is stopped:
// every stage that takes a while (the simplifier, the map text, the run)
// reports through the same callback and stops with the same exception.

#include <cstdint>
#include <functional>

namespace hw {

// Called now and then with the units done and the units in all; answering
// false cancels the step, which then throws ExportCancelled.
using ExportProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct ExportCancelled {};

} // namespace hw
