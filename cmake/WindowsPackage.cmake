# hillwright-windows-x64.zip (`cmake --build build-win --target package`): the
# Windows programs with everything they need to run on a Windows that has
# nothing else installed, and the licence texts of what they ship.

# Qt's DLLs and the plugins the dialog loads: the Windows platform and the
# Windows style.
set(hw_qt_modules Core Gui Widgets OpenGL OpenGLWidgets)
foreach(module ${hw_qt_modules})
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

# The compiler's runtime, which Qt's DLLs link (cmake/CrossBuild.cmake finds it).
install(FILES ${HW_WINDOWS_RUNTIME_DLLS} DESTINATION .)
# Debian ships them with their debugging symbols, most of their size.
foreach(dll ${HW_WINDOWS_RUNTIME_DLLS})
  get_filename_component(name ${dll} NAME)
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${name}\")")
endforeach()

# The licences: Qt's (LGPL-3 and those of its own third-party code) and
# libspng's, kept with them by tools/windows-qt.sh; the runtime's (GPL-3 with
# the GCC Runtime Library Exception; winpthreads' MIT licence) and zlib's, as
# Debian ships them.
get_filename_component(hw_qt_prefix "${hw_qt_bin_dir}" DIRECTORY)
if(EXISTS ${hw_qt_prefix}/licenses)
  install(DIRECTORY ${hw_qt_prefix}/licenses/ DESTINATION licenses)
else()
  message(WARNING "No licence texts in ${hw_qt_prefix}/licenses: the zip goes without Qt's")
endif()
foreach(text
    "gcc-mingw-w64-base/copyright;mingw-runtime/gcc-runtime-copyright"
    "mingw-w64-common/copyright;mingw-runtime/mingw-w64-copyright"
    "libz-mingw-w64/copyright;zlib/copyright")
  list(GET text 0 from)
  list(GET text 1 to)
  if(EXISTS /usr/share/doc/${from})
    get_filename_component(to_dir ${to} DIRECTORY)
    get_filename_component(to_name ${to} NAME)
    install(FILES /usr/share/doc/${from} DESTINATION licenses/${to_dir} RENAME ${to_name})
  endif()
endforeach()
if(EXISTS /usr/share/common-licenses/GPL-3)
  install(FILES /usr/share/common-licenses/GPL-3 DESTINATION licenses/mingw-runtime
          RENAME GPL-3.txt)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Hillwright)
set(CPACK_PACKAGE_FILE_NAME hillwright-windows-x64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
