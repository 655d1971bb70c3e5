# Installation of the manual pages and the Debian package of tervix. The
# programs themselves are installed by the top-level CMakeLists.txt
# (bin/tervix, bin/tervix-check).
#
#   cmake --install BUILD --prefix PREFIX   bin/tervix, bin/tervix-check,
#                                           share/man/man1/tervix.1,
#                                           share/man/man1/tervix-check.1
#   cd BUILD && cpack -G DEB                tervix_VERSION_ARCH.deb
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/doc/tervix.1
              ${PROJECT_SOURCE_DIR}/doc/tervix-check.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tervix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Palaeomagnetism laboratory")
# The laboratory sets its own contact: -DTERVIX_PACKAGE_MAINTAINER="Name <mail>".
set(TERVIX_PACKAGE_MAINTAINER "TERVIX maintainers <maintainers@tervix.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${TERVIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "list the data file of a palaeomagnetic collection")
set(CPACK_PACKAGE_DESCRIPTION
    "TERVIX reads a data file of tagged text records describing a collection\n\
of rock samples (sites, block and cylinder orientations, samples,\n\
measurements, directions and site mean directions) and writes a listing of\n\
the record kinds named on the command line to a file or to the printer,\n\
with site coordinates, dipole inclinations, reconciled orientation\n\
azimuths and virtual geomagnetic poles worked out on the way.\n\
tervix-check reads a data file the same way and reports, line and column,\n\
where the listing would not show what was meant.")
# The package holds a stripped program; the build directory keeps the one
# with its debugging information.
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Printing on PRN goes through lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
# The program needs the C and C++ runtime libraries only; dpkg-shlibdeps
# gives their versions from the built program when it is there.
find_program(TERVIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TERVIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 11)")
endif()

include(CPack)
