# The Debian package: cpack -G DEB in the build folder (docs/install.md).

# Who answers for the package: the Maintainer field, the copyright file's
# contact and the changelog's signature.
set(TAMRIND_PACKAGE_MAINTAINER "Tamrind developers <maintainers@tamrind.example>"
  CACHE STRING "The Debian package's maintainer, NAME <ADDRESS>")

# What the programs load at run time without linking to it, which
# dpkg-shlibdeps cannot see in their ELF files: one package a line, with
# what needs it (docs/install.md says why each is in its field). Everything
# the programs link to is found by dpkg-shlibdeps when the package is made
# (cmake/DebianDepends.cmake).
set(TAMRIND_DEBIAN_DEPENDS
  libx11-6              # libX11.so.6: the program's window on X11 (and host_desktop = x11)
  libxext6              # libXext.so.6: that window's pixels through shared memory (and x11's picture)
  libxkbcommon0         # libxkbcommon.so.0: typed text in both windows (the compose table); the Wayland keymap
  fonts-dejavu-extra    # the system font's cell, and the glyphs the bold face lacks
  fonts-dejavu-core     # its stand-in
)
set(TAMRIND_DEBIAN_RECOMMENDS
  xfonts-75dpi          # the bold face every text is drawn with (an X font package is never a Depends)
  libxrandr2            # libXrandr.so.2: the X11 window's monitor; host_desktop = x11, the picture on each
  libsystemd0           # libsystemd.so.0: host_lock = on only
  libwayland-client0    # libwayland-client.so.0: the window on Wayland only
  libwayland-cursor0    # libwayland-cursor.so.0: that window's pointer shapes
  libdecor-0-0          # libdecor-0.so.0: its frame where the compositor draws none
  libdecor-0-plugin-1-cairo # the frame's drawing
)

# The changelog's newest entry gives the package's version: the project's
# version and the package's revision.
set(_debian ${CMAKE_SOURCE_DIR}/resources/debian)
file(STRINGS ${_debian}/changelog.in _top LIMIT_COUNT 1)
if(NOT _top MATCHES "^tamrind \\(([^ )]+)-([^ )-]+)\\) ")
  message(FATAL_ERROR "resources/debian/changelog.in: the first line is not \"tamrind (VERSION-REVISION) ...\": ${_top}")
endif()
set(_upstream ${CMAKE_MATCH_1})
set(TAMRIND_DEBIAN_REVISION ${CMAKE_MATCH_2})
if(NOT _upstream STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "resources/debian/changelog.in: the newest entry is for ${_upstream}, the project is "
    "${PROJECT_VERSION}: give the new version an entry")
endif()
configure_file(${_debian}/changelog.in ${CMAKE_BINARY_DIR}/package-files/configured/changelog.Debian @ONLY)
tamrind_compressed(${CMAKE_BINARY_DIR}/package-files/configured/changelog.Debian
  ${CMAKE_BINARY_DIR}/package-files/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/package-files/changelog.Debian.gz DESTINATION ${_tamrind_doc} COMPONENT tamrind)

# The machine-readable copyright file, from LICENSE: its first line is the
# copyright notice, the rest the licence's text.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE _license)
list(POP_FRONT _license _notice)
string(REGEX REPLACE "^Copyright \\(c\\) " "" TAMRIND_COPYRIGHT "${_notice}")
list(POP_FRONT _license _blank)
set(TAMRIND_LICENSE_TEXT)
foreach(_line IN LISTS _license)
  if(_line STREQUAL "")
    set(_line ".")
  endif()
  string(APPEND TAMRIND_LICENSE_TEXT " ${_line}\n")
endforeach()
string(STRIP "${TAMRIND_LICENSE_TEXT}" _stripped)
set(TAMRIND_LICENSE_TEXT " ${_stripped}")
configure_file(${_debian}/copyright.in ${CMAKE_BINARY_DIR}/package-files/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package-files/copyright DESTINATION ${_tamrind_doc} COMPONENT tamrind)

add_custom_target(tamrind_package_files ALL DEPENDS ${_tamrind_compressed})

# The programs and libraries dpkg-shlibdeps looks into, as built.
set(_elf)
foreach(t ${_tamrind_installed})
  list(APPEND _elf "$<TARGET_FILE:${t}>")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package-files/elf-files.txt CONTENT "$<JOIN:${_elf},\n>\n")

set(CPACK_PACKAGE_NAME tamrind)
set(CPACK_PACKAGE_VENDOR "The Tamrind project")
set(CPACK_PACKAGE_CONTACT "${TAMRIND_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop background bitmap changer on its own small window system")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY tamrind)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAMRIND_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tamrind chooses, installs and rotates the desktop background bitmap.\nIt runs on a small window system of its own that comes with the package,\ntogether with the help library, a command processor and a ZIP unpacker.")
# Depends is made when the package is made (cmake/DebianDepends.cmake), not
# by CPack's own dpkg-shlibdeps pass: that one also writes maintainer
# scripts that run ldconfig for the private libraries in lib/tamrind, which
# ldconfig never looks at.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_TAMRIND_ELF_FILES ${CMAKE_BINARY_DIR}/package-files/elf-files.txt)
set(CPACK_TAMRIND_PRIVATE_DIR ${CMAKE_BINARY_DIR})
list(JOIN TAMRIND_DEBIAN_DEPENDS ", " CPACK_TAMRIND_DEPENDS)
list(JOIN TAMRIND_DEBIAN_RECOMMENDS ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/DebianDepends.cmake)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
