# What `cmake --install` puts in place: the desktop program and the
# command-line exporter, the help page with its pictures, the desktop entry and
# the icon, in the folders the desktop looks in.
include(GNUInstallDirs)

if(WIN32)
  # On Windows everything goes into one folder, as a user unpacks it: the
  # programs with the DLLs and plugins they need beside them, the help page
  # (its pictures in docs/ next to it), the samples and the licence texts.
  set(CMAKE_INSTALL_BINDIR .)
  set(HW_HELP_INSTALL_DIR help)
  set(hw_docs_install_dir docs)
else()
  set(HW_HELP_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/hillwright/help")
  set(hw_docs_install_dir "${CMAKE_INSTALL_DATADIR}/hillwright/docs")
endif()

foreach(program hillwright hillwright-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

if(TARGET hillwright)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${HW_HELP_INSTALL_DIR})
  # The help page shows these from ../docs, in the source tree as installed.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/3d-view-colours.png
                ${PROJECT_SOURCE_DIR}/docs/3d-view-wireframe.png
                ${PROJECT_SOURCE_DIR}/docs/3d-view-ground.png
          DESTINATION ${hw_docs_install_dir})
  if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/hillwright.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icon.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
            RENAME hillwright.png)
  endif()
endif()

if(WIN32 AND TARGET hillwright)
  include(cmake/WindowsPackage.cmake)
endif()

# A program started from a launcher works in the user's home, where there is no
# help folder: it then opens the installed page. It looks beside its own
# installation first, so an installation moved elsewhere (or staged with
# DESTDIR) still finds its page, then where it was installed.
if(TARGET hw_ui)
  if(WIN32)
    set(help_from_bindir ${HW_HELP_INSTALL_DIR})
  else()
    file(RELATIVE_PATH help_from_bindir "${CMAKE_INSTALL_FULL_BINDIR}"
         "${CMAKE_INSTALL_PREFIX}/${HW_HELP_INSTALL_DIR}")
  endif()
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/ui/OpenHelp.cpp TARGET_DIRECTORY hw_ui APPEND
               PROPERTY COMPILE_DEFINITIONS HW_HELP_DIR_FROM_BINDIR="${help_from_bindir}")
  if(NOT WIN32)
    # Where it was installed; a Windows folder is wherever the user unpacked it.
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/ui/OpenHelp.cpp TARGET_DIRECTORY hw_ui APPEND
                 PROPERTY COMPILE_DEFINITIONS
                 HW_HELP_INSTALL_DIR="${CMAKE_INSTALL_PREFIX}/${HW_HELP_INSTALL_DIR}")
  endif()
endif()
