# SPDX-License-Identifier: MIT
#
# What is installed beside the programs, and the Debian packages.
#
# Each Debian package is one install component. The component `tervix` is
# the package tervix: bin/tervix and bin/tervix-check (installed by the
# top-level CMakeLists.txt with COMPONENT tervix), their manual pages, their
# bash completions, and share/doc/tervix with the README, the example
# collection, the copyright file and the Debian changelog.
#
#   cmake --install BUILD --prefix PREFIX --strip   every component
#   cd BUILD && cpack -G DEB                        one .deb per component
#
# A directory that adds a program in a package of its own calls
#
#   tervix_add_package(COMPONENT name PACKAGE package-name
#                      SUMMARY "one line" DESCRIPTION "paragraphs"
#                      [DEPENDS "..."] [SUGGESTS "..."])
#   tervix_install_manual_page(page.1 COMPONENT name)
#
# and installs its files with COMPONENT name; the top-level CMakeLists.txt
# ends with tervix_write_package_config(), after the last such directory.
include(GNUInstallDirs)

set(TERVIX_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(TERVIX_COMPLETION_DIR
    ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)

# Compresses `source` into `compressed` as Debian wants it (gzip -9, no name
# or time stamp inside, so that two builds give the same bytes).
function(tervix_gzip source compressed)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${source} ${compressed}
    DEPENDS ${source}
    VERBATIM)
endfunction()

# A manual page, installed compressed into the section its name ends with.
function(tervix_install_manual_page page)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${name}.gz)
  tervix_gzip(${page} ${compressed})
  add_custom_target(manual_page_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${arg_COMPONENT})
endfunction()

# The Debian changelog is the same for every package of the project.
set(TERVIX_DEBIAN_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
tervix_gzip(${TERVIX_DEBIAN_DIR}/changelog ${TERVIX_DEBIAN_CHANGELOG})
add_custom_target(debian_changelog ALL DEPENDS ${TERVIX_DEBIAN_CHANGELOG})

# A Debian package made of one install component; see the head of the file.
# Each package gets share/doc/PACKAGE/copyright; the Debian changelog and the
# lintian overrides go into the Debian package only (EXCLUDE_FROM_ALL keeps
# them out of cmake --install).
function(tervix_add_package)
  cmake_parse_arguments(PARSE_ARGV 0 arg ""
                        "COMPONENT;PACKAGE;SUMMARY;DESCRIPTION;DEPENDS;SUGGESTS"
                        "")
  set_property(GLOBAL APPEND PROPERTY TERVIX_PACKAGE_COMPONENTS
               ${arg_COMPONENT})
  foreach(field PACKAGE SUMMARY DESCRIPTION DEPENDS SUGGESTS)
    set_property(GLOBAL PROPERTY TERVIX_PACKAGE_${arg_COMPONENT}_${field}
                 "${arg_${field}}")
  endforeach()
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${arg_PACKAGE})
  install(FILES ${TERVIX_DEBIAN_DIR}/copyright DESTINATION ${doc}
          COMPONENT ${arg_COMPONENT})
  install(FILES ${TERVIX_DEBIAN_CHANGELOG} DESTINATION ${doc}
          COMPONENT ${arg_COMPONENT} EXCLUDE_FROM_ALL)
  # The tags lintian is told to pass over, each with its reason.
  set(TERVIX_PACKAGE ${arg_PACKAGE})
  set(overrides ${PROJECT_BINARY_DIR}/debian/${arg_PACKAGE}.lintian-overrides)
  configure_file(${TERVIX_DEBIAN_DIR}/lintian-overrides.in ${overrides} @ONLY)
  install(FILES ${overrides}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME ${arg_PACKAGE} COMPONENT ${arg_COMPONENT} EXCLUDE_FROM_ALL)
endfunction()

tervix_add_package(
  COMPONENT tervix
  PACKAGE tervix
  SUMMARY "list the data file of a palaeomagnetic collection"
  DESCRIPTION
    "tervix reads a data file of tagged text records describing a collection\n\
of rock samples (sites, block and cylinder orientations, samples,\n\
measurements, directions and site mean directions) and writes a listing of\n\
the record kinds named on the command line to a file or to the printer,\n\
with site coordinates, dipole inclinations, reconciled orientation\n\
azimuths and virtual geomagnetic poles worked out on the way.\n\
tervix-check reads a data file the same way and reports, line and column,\n\
where the listing would not show what was meant."
  # Printing on PRN goes through lp.
  SUGGESTS "cups-client")

tervix_install_manual_page(${PROJECT_SOURCE_DIR}/doc/tervix.1 COMPONENT tervix)
tervix_install_manual_page(${PROJECT_SOURCE_DIR}/doc/tervix-check.1
                           COMPONENT tervix)
# bash-completion loads a command's completion from a file of its name.
install(FILES ${PROJECT_SOURCE_DIR}/completions/tervix
              ${PROJECT_SOURCE_DIR}/completions/tervix-check
        DESTINATION ${TERVIX_COMPLETION_DIR} COMPONENT tervix)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tervix COMPONENT tervix)
install(FILES ${PROJECT_SOURCE_DIR}/examples/README.md
              ${PROJECT_SOURCE_DIR}/examples/colecao.dat
              ${PROJECT_SOURCE_DIR}/examples/colecao.lst
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tervix/examples
        COMPONENT tervix)

# Writes the CPack configuration from every package added so far: called
# once, at the end of the top-level CMakeLists.txt. A macro, because CPack
# reads the variables of the top-level scope.
macro(tervix_write_package_config)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME tervix)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  # The first packaging of this upstream version: Version 1.0.0-1, whose
  # entry heads debian/changelog.
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_PACKAGE_VENDOR "Palaeomagnetism laboratory")
  # The licence of every package, as its copyright file states it.
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  # The laboratory sets its own contact:
  # -DTERVIX_PACKAGE_MAINTAINER="Name <mail>".
  set(TERVIX_PACKAGE_MAINTAINER
      "TERVIX maintainers <maintainers@tervix.invalid>"
      CACHE STRING "Maintainer field of the Debian packages")
  set(CPACK_PACKAGE_CONTACT "${TERVIX_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  # The packages hold stripped programs; the build directory keeps those
  # with their debugging information.
  set(CPACK_STRIP_FILES TRUE)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends is what dpkg-shlibdeps (package dpkg-dev) finds the programs
  # linked with, with the versions their symbols need.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  get_property(CPACK_COMPONENTS_ALL GLOBAL PROPERTY TERVIX_PACKAGE_COMPONENTS)
  foreach(_tervix_component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${_tervix_component} _tervix_upper)
    foreach(_tervix_field PACKAGE SUMMARY DESCRIPTION DEPENDS SUGGESTS)
      get_property(_tervix_${_tervix_field} GLOBAL PROPERTY
                   TERVIX_PACKAGE_${_tervix_component}_${_tervix_field})
    endforeach()
    set(CPACK_DEBIAN_${_tervix_upper}_PACKAGE_NAME ${_tervix_PACKAGE})
    set(CPACK_DEBIAN_${_tervix_upper}_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_${_tervix_upper}_DESCRIPTION
        "${_tervix_SUMMARY}\n${_tervix_DESCRIPTION}")
    set(CPACK_DEBIAN_${_tervix_upper}_PACKAGE_DEPENDS "${_tervix_DEPENDS}")
    set(CPACK_DEBIAN_${_tervix_upper}_PACKAGE_SUGGESTS "${_tervix_SUGGESTS}")
  endforeach()
  include(CPack)
endmacro()
