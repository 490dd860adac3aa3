# Installation like any Linux desktop program, and the Debian package.
#
#   <prefix>/lib/tamrind/     the programs, the platform library, TAMHOOK,
#                             the help library and the prefix's own programs
#                             (pmcmd, pkunzip2): kept together, because the
#                             platform finds modules, help and programs
#                             beside the running program and beside itself
#                             and the tools prfutil and pmpasswd
#   <prefix>/bin/             tamrind, tamrind-standalone, tamrind-prfutil,
#                             tamrind-passwd: links into lib/tamrind
#   <prefix>/lib/systemd/user/tamrind.service
#   <prefix>/share/applications/tamrind.desktop
#   <prefix>/share/icons/hicolor/{32x32,64x64}/apps/tamrind.png
#   <prefix>/share/man/man1/tamrind.1
#   <prefix>/share/doc/tamrind/
include(GNUInstallDirs)

# Installing and packaging take what the build made (build first): they do
# not build every target of the tree, tests included, again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(TAMRIND_PRIVATE_DIR ${CMAKE_INSTALL_LIBDIR}/tamrind)

# The installed files find each other through $ORIGIN: all of them live in
# one folder.
set(_tamrind_installed)
foreach(t tamrind tamrind-standalone pm tamhook pmcmd pkunzip2 prfutil pmpasswd)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES INSTALL_RPATH "$ORIGIN")
    list(APPEND _tamrind_installed ${t})
  endif()
endforeach()
install(TARGETS ${_tamrind_installed}
  RUNTIME DESTINATION ${TAMRIND_PRIVATE_DIR} COMPONENT tamrind
  LIBRARY DESTINATION ${TAMRIND_PRIVATE_DIR} COMPONENT tamrind)
if(TARGET tamrind_help)
  install(FILES ${CMAKE_BINARY_DIR}/TAMRIND.HLP DESTINATION ${TAMRIND_PRIVATE_DIR} COMPONENT tamrind)
endif()

# bin/ holds relative links, so that the installed tree can move as a whole.
file(RELATIVE_PATH _tamrind_bin_to_private /${CMAKE_INSTALL_BINDIR} /${TAMRIND_PRIVATE_DIR})
set(_tamrind_links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${_tamrind_links})
# The tools get names of their own in bin/, so that they clash with no other
# package's: TARGET=LINK.
foreach(pair tamrind=tamrind tamrind-standalone=tamrind-standalone prfutil=tamrind-prfutil pmpasswd=tamrind-passwd)
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 t)
  list(GET pair 1 link)
  if(TARGET ${t})
    file(CREATE_LINK ${_tamrind_bin_to_private}/${t} ${_tamrind_links}/${link} SYMBOLIC)
    install(FILES ${_tamrind_links}/${link} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tamrind)
  endif()
endforeach()

# The background mode as a systemd user service. ExecStart must be an
# absolute path, and the prefix is known only when installing (cpack installs
# under /usr whatever the build was configured with), so the unit is written
# then.
install(CODE "
  set(_unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/tamrind.service\")
  file(READ \"${CMAKE_SOURCE_DIR}/resources/desktop/tamrind.service.in\" _text)
  string(REPLACE \"@TAMRIND_PROGRAM@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tamrind\" _text \"\${_text}\")
  message(STATUS \"Installing: \${_unit}\")
  file(WRITE \"\${_unit}\" \"\${_text}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_unit}\")
" COMPONENT tamrind)

set(_tamrind_desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${_tamrind_desktop}/tamrind.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT tamrind)
foreach(size 32 64)
  install(FILES ${_tamrind_desktop}/tamrind-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME tamrind.png COMPONENT tamrind)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/tamrind.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tamrind)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/install.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tamrind COMPONENT tamrind)

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME tamrind)
set(CPACK_PACKAGE_VENDOR "The Tamrind project")
set(CPACK_PACKAGE_CONTACT "Tamrind developers <tamrind@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop background bitmap changer on its own small window system")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY tamrind)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tamrind chooses, installs and rotates the desktop background bitmap.\n It runs on a small window system of its own that comes with the package,\n together with the help library, a command processor and a ZIP unpacker.")
# Dependencies from the shared libraries the programs use; the private ones
# come with the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
# The libraries the platform loads with dlopen are not seen by
# dpkg-shlibdeps; docs/install.md says why each is a Depends or a Recommends.
#   libSDL2-2.0.so.0   libsdl2-2.0-0   Depends: the program's window
#   fontconfig's font  fonts-dejavu-extra Depends: every text is drawn with it
#                      fonts-dejavu-core  Depends: its stand-in when it is missing
#   libX11.so.6        libx11-6        Recommends: host_desktop = x11 only
#   libXrandr.so.2     libxrandr2      Recommends: x11, the picture on each monitor
#   libXext.so.6       libxext6        Recommends: x11, the picture through shared memory
#   libsystemd.so.0    libsystemd0     Recommends: host_lock = on only
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, fonts-dejavu-extra, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libx11-6, libxrandr2, libxext6, libsystemd0")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
