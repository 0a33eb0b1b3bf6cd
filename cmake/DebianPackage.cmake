# hillwright_1.0-1_amd64.deb (`cmake --build build --target package`): what
# cmake/Install.cmake installs, under /usr, with a manual page for each
# program, the copyright file and the Debian changelog. Its dependencies are
# the packages of the libraries the programs link (dpkg-shlibdeps), and the
# Qt plugins the dialog needs to open a window. docs/package.md tells how to
# build, check and install it.

find_program(HW_GZIP gzip)
if(NOT HW_GZIP)
  message(STATUS "No gzip: no Debian package (its manual pages and changelog are compressed)")
  return()
endif()

set(hw_deb_prefix /usr)
set(hw_deb_docdir ${CMAKE_INSTALL_DATADIR}/doc/hillwright)
set(hw_man_dir ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${hw_man_dir})

# The manual pages: hillwright-cli's from its own --help, so the two cannot
# differ; the dialog's, which takes no options, from its source with the
# folders filled in. Debian wants them compressed, without a time stamp.
set(HW_MAN_DATA_DIR ${hw_deb_prefix}/${HW_DATA_INSTALL_DIR})
configure_file(${PROJECT_SOURCE_DIR}/resources/hillwright.1.in ${hw_man_dir}/hillwright.1 @ONLY)
add_custom_command(
  OUTPUT ${hw_man_dir}/hillwright-cli.1
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:hillwright-cli>
          -DOUTPUT=${hw_man_dir}/hillwright-cli.1 -DDATA_DIR=${HW_MAN_DATA_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/CliManPage.cmake
  DEPENDS hillwright-cli ${PROJECT_SOURCE_DIR}/cmake/CliManPage.cmake
  COMMENT "Writing the manual page of hillwright-cli from its --help"
  VERBATIM)
set(hw_gzipped)
foreach(pair "hillwright.1;${hw_man_dir}/hillwright.1"
             "hillwright-cli.1;${hw_man_dir}/hillwright-cli.1"
             "changelog.Debian;${PROJECT_SOURCE_DIR}/resources/deb/changelog")
  list(GET pair 0 name)
  list(GET pair 1 from)
  set(to ${hw_man_dir}/gz/${name})
  add_custom_command(
    OUTPUT ${to}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${hw_man_dir}/gz
    COMMAND ${CMAKE_COMMAND} -E copy ${from} ${to}
    COMMAND ${HW_GZIP} -9 -n -f ${to}
    DEPENDS ${from}
    VERBATIM)
  list(APPEND hw_gzipped ${to}.gz)
endforeach()
add_custom_target(hw_deb_files ALL DEPENDS ${hw_gzipped})

install(FILES ${hw_man_dir}/gz/hillwright.1.gz ${hw_man_dir}/gz/hillwright-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/deb/copyright ${hw_man_dir}/gz/changelog.Debian.gz
        DESTINATION ${hw_deb_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hillwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX ${hw_deb_prefix})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Hillwright developers <author@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "height maps to Quake 2 terrain brushes")
# Lines of at most 80 characters, as the control file wants them; an empty
# line between paragraphs.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Hillwright turns a height map, a picture whose colours or grey levels stand"
  "for heights (an 8-bit palettized BMP, a PNG or a binary PGM), into a Quake 2"
  "map source file whose terrain is built of triangular-prism brushes, ready for"
  "a level editor and the map compilers."
  ""
  "The desktop program, hillwright, shows the height map with its grid, the"
  "map's figures against the game's limits and a 3D view of the terrain. The"
  "command-line exporter, hillwright-cli, writes the same maps from a script."
  "Sample height maps and the manual come with them.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialog's window needs Qt's platform plugins (xcb, wayland), which the
# programs do not link and so dpkg-shlibdeps cannot find.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
