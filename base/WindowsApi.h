#pragma once
// The Windows API as the system modules (the *Win32.cpp files) use it:
// windows.h without its min and max macros, which would break std::min and
// std::max, and without the parts of it nothing here needs.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
