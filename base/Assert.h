#pragma once
// The core's checked preconditions. HW_ASSERT(condition) stops the program
// with the file, the line and the condition when a caller breaks a
// precondition its function states. It checks in builds without NDEBUG (the
// Debug and sanitizer builds the tests also run in) and costs nothing in
// release builds, where the export's inner loops stay as they are; the
// condition is then not evaluated.

#include <cstdio>
#include <cstdlib>

namespace hw::detail {

[[noreturn]] inline void AssertFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: precondition failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace hw::detail

#ifdef NDEBUG
#define HW_ASSERT(condition) static_cast<void>(sizeof(condition))
#else
#define HW_ASSERT(condition)                                                                       \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::hw::detail::AssertFailed(#condition, __FILE__, __LINE__))
#endif
