#pragma once
// <windows.h> defines as macros names that this program uses for its own
// things: the platform layer's Win32-like constants and functions (IDOK,
// DS_CENTER, GetDlgItemText...), and plain words (near, far, interface). Include
// this right after whatever brings <windows.h> in (Qt's OpenGL headers do, on
// Windows), so that from there on the names are this program's again.

#ifdef _WIN32
#undef IDOK
#undef IDCANCEL
#undef DS_CENTER
#undef DS_MODALFRAME
#undef GetDlgItemText
#undef SetDlgItemText
#undef LoadString
#undef RGB
#undef near
#undef far
#undef interface
#endif
