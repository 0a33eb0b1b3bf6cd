# What `cmake --install` puts in place: the desktop program and the
# command-line exporter, the help page with its pictures, the samples, the
# desktop entry and the icon, in the folders the desktop looks in.
include(GNUInstallDirs)

# HW_DATA_INSTALL_DIR holds what the programs find at run time: the help page
# (help/, its pictures in docs/ beside it, as in the source tree) and the
# samples (samples/).
if(WIN32)
  # On Windows everything goes into one folder, as a user unpacks it: the
  # programs with the DLLs and plugins they need beside them, the help page,
  # the samples and the licence texts.
  set(CMAKE_INSTALL_BINDIR .)
  set(HW_DATA_INSTALL_DIR .)
else()
  set(HW_DATA_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/hillwright")
endif()
set(HW_HELP_INSTALL_DIR "${HW_DATA_INSTALL_DIR}/help")
set(hw_docs_install_dir "${HW_DATA_INSTALL_DIR}/docs")

foreach(program hillwright hillwright-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${HW_DATA_INSTALL_DIR}/samples)

if(TARGET hillwright)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${HW_HELP_INSTALL_DIR})
  # The pictures the help page shows from ../docs, in the source tree as
  # installed: the ones it names.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/help/main.html)
  file(READ ${PROJECT_SOURCE_DIR}/help/main.html hw_help_page)
  string(REGEX MATCHALL "\"\\.\\./docs/[A-Za-z0-9_.-]+\"" hw_help_pictures "${hw_help_page}")
  list(TRANSFORM hw_help_pictures REPLACE "^\"\\.\\./(.*)\"$" "${PROJECT_SOURCE_DIR}/\\1")
  list(REMOVE_DUPLICATES hw_help_pictures)
  install(FILES ${hw_help_pictures} DESTINATION ${hw_docs_install_dir})
  if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/hillwright.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icon.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
            RENAME hillwright.png)
  endif()
endif()

# A program started from a launcher works in the user's home, where there is no
# help or samples folder: it then uses the installed ones. It looks beside its
# own installation first, so an installation moved elsewhere (or staged with
# DESTDIR) still finds them, then where it was installed.
if(TARGET hw_ui)
  if(WIN32)
    set(data_from_bindir ${HW_DATA_INSTALL_DIR})
  else()
    file(RELATIVE_PATH data_from_bindir "${CMAKE_INSTALL_FULL_BINDIR}"
         "${CMAKE_INSTALL_PREFIX}/${HW_DATA_INSTALL_DIR}")
  endif()
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/ui/DataFolders.cpp TARGET_DIRECTORY hw_ui APPEND
               PROPERTY COMPILE_DEFINITIONS HW_DATA_DIR_FROM_BINDIR="${data_from_bindir}")
  if(NOT WIN32)
    # Where it was installed; a Windows folder is wherever the user unpacked it.
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/ui/DataFolders.cpp TARGET_DIRECTORY hw_ui APPEND
                 PROPERTY COMPILE_DEFINITIONS
                 HW_DATA_INSTALL_DIR="${CMAKE_INSTALL_PREFIX}/${HW_DATA_INSTALL_DIR}")
    # The build folder's programs (ui/, cli/) find the same layout beside
    # them, made of links to the source tree, and so the help page and the
    # samples from any working folder, as installed ones do.
    get_filename_component(hw_build_data_dir "${CMAKE_BINARY_DIR}/ui/${data_from_bindir}" ABSOLUTE)
    file(MAKE_DIRECTORY ${hw_build_data_dir})
    foreach(folder help docs samples)
      if(NOT EXISTS ${hw_build_data_dir}/${folder})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${hw_build_data_dir}/${folder} SYMBOLIC)
      endif()
    endforeach()
  endif()
endif()

if(WIN32 AND TARGET hillwright)
  include(cmake/WindowsPackage.cmake)
elseif(UNIX AND NOT APPLE AND TARGET hillwright)
  include(cmake/DebianPackage.cmake)
endif()
