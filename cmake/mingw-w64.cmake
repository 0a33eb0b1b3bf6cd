# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# flavour, which has std::thread). Used as
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# and, to build the dialog as well, with Qt for Windows (tools/windows-qt.sh
# builds it and libspng into a cache of its own):
#   -DCMAKE_PREFIX_PATH="$(tools/windows-qt.sh)"
# The runtime is linked statically, so the .exe runs without the compiler's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HW_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${HW_MINGW_TRIPLE}-gcc-posix ${HW_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${HW_MINGW_TRIPLE}-g++-posix ${HW_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${HW_MINGW_TRIPLE}-windres)
find_program(CMAKE_STRIP NAMES ${HW_MINGW_TRIPLE}-strip)

# Look for libraries and headers only in the Windows sysroot, never in the
# build machine's /usr/include, whose glibc headers would break the build.
set(CMAKE_FIND_ROOT_PATH /usr/${HW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The folders given in CMAKE_PREFIX_PATH hold Windows libraries too.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
# pkg-config sees the target's .pc files only (FindPkgConfig adds those below
# CMAKE_PREFIX_PATH), never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${HW_MINGW_TRIPLE}/lib/pkgconfig)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
