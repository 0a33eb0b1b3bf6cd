# What a cross build needs from the build machine, taken so that none of the
# build machine's own headers or libraries reach the target's compiler.

# CLI11 is header-only, but its CMake package puts /usr/include on the include
# path, and with it glibc's headers. A copy of its CLI/ folder, alone in a
# folder of its own, is all the compiler sees.
set(HW_CLI11_INCLUDE_DIR /usr/include CACHE PATH "Folder that holds CLI/CLI.hpp")
if(NOT EXISTS ${HW_CLI11_INCLUDE_DIR}/CLI/CLI.hpp)
  message(FATAL_ERROR "CLI11 not found: no CLI/CLI.hpp in ${HW_CLI11_INCLUDE_DIR} (HW_CLI11_INCLUDE_DIR)")
endif()
set(hw_cli11_copy ${CMAKE_BINARY_DIR}/cli11-include)
file(COPY ${HW_CLI11_INCLUDE_DIR}/CLI DESTINATION ${hw_cli11_copy})
add_library(hw_cli11 INTERFACE)
target_include_directories(hw_cli11 SYSTEM INTERFACE ${hw_cli11_copy})
add_library(CLI11::CLI11 ALIAS hw_cli11)

# GoogleTest is built from its sources for the target.
if(HW_BUILD_TESTS)
  set(HW_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source folder")
  if(NOT EXISTS ${HW_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${HW_GTEST_SOURCE_DIR} (HW_GTEST_SOURCE_DIR)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${HW_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  # The test programs are listed when the tests run, not when they are built,
  # so a build without the target's runner still succeeds.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# The programs that link Qt need its DLLs and the compiler's runtime DLLs that
# those link (the programs have the runtime linked in): the zip ships them
# (cmake/WindowsPackage.cmake), the tests find them on Wine's path.
if(WIN32 AND HW_BUILD_UI)
  set(HW_WINDOWS_RUNTIME_DLLS "" CACHE STRING "The mingw runtime DLLs that Qt's DLLs link")
  if(NOT HW_WINDOWS_RUNTIME_DLLS)
    set(runtime_dlls "")
    foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${dll} not found by ${CMAKE_CXX_COMPILER} (HW_WINDOWS_RUNTIME_DLLS)")
      endif()
      list(APPEND runtime_dlls ${path})
    endforeach()
    set(HW_WINDOWS_RUNTIME_DLLS ${runtime_dlls} CACHE STRING
        "The mingw runtime DLLs that Qt's DLLs link" FORCE)
  endif()
  get_target_property(hw_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
  if(NOT hw_qt_core_dll)
    get_target_property(hw_qt_core_dll Qt6::Core IMPORTED_LOCATION)
  endif()
  get_filename_component(hw_qt_bin_dir "${hw_qt_core_dll}" DIRECTORY)
  set(hw_dll_dirs ${hw_qt_bin_dir})
  foreach(dll ${HW_WINDOWS_RUNTIME_DLLS})
    get_filename_component(dir "${dll}" DIRECTORY)
    list(APPEND hw_dll_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES hw_dll_dirs)
  set(HW_WINEPATH "")
  foreach(dir ${hw_dll_dirs})
    string(REPLACE "/" "\\" dir "Z:${dir}")
    string(APPEND HW_WINEPATH "${dir};")
  endforeach()
endif()

# Windows programs run under Wine, in a prefix of the build folder's own (the
# first start there sets it up, which takes some 15 seconds).
if(WIN32 AND HW_BUILD_TESTS)
  find_program(HW_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(HW_WINE NAMES wine64 wine)
  if(HW_WINE)
    set(HW_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE @ONLY)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
    if(HW_BUILD_UI)
      find_program(HW_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine)
      configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-display-run.sh.in
                     ${CMAKE_BINARY_DIR}/wine-display-run.sh
                     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE @ONLY)
      # What runs the tests that need a real window: a display, then Wine.
      set(HW_WINDOWS_PLATFORM_RUNNER ${PROJECT_SOURCE_DIR}/tools/xvfb-test.sh
                                     ${CMAKE_BINARY_DIR}/wine-display-run.sh)
    endif()
  else()
    message(STATUS "Wine not found: the Windows tests are built but cannot run here")
  endif()
endif()
