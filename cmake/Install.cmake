# Installation like any Linux desktop program, and the Debian package.
#
#   <prefix>/lib/tamrind/     the programs, the platform library, TAMHOOK,
#                             the help library and the prefix's own programs
#                             (pmcmd, pkunzip2): kept together, because the
#                             platform finds modules, help and programs
#                             beside the running program and beside itself;
#                             the tools prfutil and pmpasswd, and
#                             tamrind-launch, the desktop entry's command
#   <prefix>/bin/             tamrind, tamrind-standalone, tamrind-prfutil,
#                             tamrind-passwd: links into lib/tamrind
#   <prefix>/lib/systemd/user/tamrind.service
#   <prefix>/share/applications/tamrind.desktop
#   <prefix>/share/icons/hicolor/{32x32,64x64}/apps/tamrind.png
#   <prefix>/share/man/man1/        a compressed page for each command in bin/
#   <prefix>/share/doc/tamrind/     README, install.md, copyright, changelog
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
# A stripped install (install/strip, the Debian package) also drops the
# compilers' notes of their versions, as Debian's own packages do.
set(_tamrind_installed_files)
foreach(t ${_tamrind_installed})
  string(APPEND _tamrind_installed_files " \"$<TARGET_FILE_NAME:${t}>\"")
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(_file ${_tamrind_installed_files})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAMRIND_PRIVATE_DIR}/\${_file}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
" COMPONENT tamrind)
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

# The desktop entry's command, beside the program it starts (in the build as
# installed, so the build's entry can be tried as it is).
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/tamrind-launch ${CMAKE_BINARY_DIR}/tamrind-launch COPYONLY)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/resources/desktop/tamrind-launch
  DESTINATION ${TAMRIND_PRIVATE_DIR} COMPONENT tamrind)

# Files that name an installed command by its absolute path (ExecStart of a
# unit, Exec of a desktop entry): the prefix is known only when installing
# (cpack installs under /usr whatever the build was configured with), so
# they are written then. @KEY@ in the template becomes <prefix>/PATH.
function(tamrind_install_naming_prefix template destination key path)
  get_filename_component(_name ${template} NAME_WLE)
  install(CODE "
    set(_file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${_name}\")
    file(READ \"${template}\" _text)
    string(REPLACE \"@${key}@\" \"\${CMAKE_INSTALL_PREFIX}/${path}\" _text \"\${_text}\")
    message(STATUS \"Installing: \${_file}\")
    file(WRITE \"\${_file}\" \"\${_text}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_file}\")
  " COMPONENT tamrind)
endfunction()

set(_tamrind_desktop ${CMAKE_SOURCE_DIR}/resources/desktop)
# The background mode as a systemd user service.
tamrind_install_naming_prefix(${_tamrind_desktop}/tamrind.service.in lib/systemd/user
  TAMRIND_PROGRAM ${CMAKE_INSTALL_BINDIR}/tamrind)
tamrind_install_naming_prefix(${_tamrind_desktop}/tamrind.desktop.in ${CMAKE_INSTALL_DATADIR}/applications
  TAMRIND_LAUNCHER ${TAMRIND_PRIVATE_DIR}/tamrind-launch)
foreach(size 32 64)
  install(FILES ${_tamrind_desktop}/tamrind-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME tamrind.png COMPONENT tamrind)
endforeach()

# The manual pages and the changelog compressed as Debian wants them:
# gzip -9 without a name or a time in the header, so that every build gives
# the same bytes.
find_program(TAMRIND_GZIP gzip REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package-files)
set(_tamrind_compressed)
function(tamrind_compressed source output)
  get_filename_component(_plain ${output} NAME_WLE)
  set(_plain ${CMAKE_BINARY_DIR}/package-files/${_plain})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${_plain}
    COMMAND ${TAMRIND_GZIP} -9nf ${_plain}
    DEPENDS ${source} VERBATIM)
  set(_tamrind_compressed ${_tamrind_compressed} ${output} PARENT_SCOPE)
endfunction()

# One page for each command in bin/; tamrind-standalone is told on
# tamrind's page.
set(_tamrind_man ${CMAKE_BINARY_DIR}/package-files)
foreach(page tamrind.1 tamrind-prfutil.1 tamrind-passwd.1)
  tamrind_compressed(${CMAKE_SOURCE_DIR}/docs/${page} ${_tamrind_man}/${page}.gz)
  install(FILES ${_tamrind_man}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tamrind)
endforeach()
file(CREATE_LINK tamrind.1.gz ${_tamrind_links}/tamrind-standalone.1.gz SYMBOLIC)
install(FILES ${_tamrind_links}/tamrind-standalone.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tamrind)

set(_tamrind_doc ${CMAKE_INSTALL_DATADIR}/doc/tamrind)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/install.md
  DESTINATION ${_tamrind_doc} COMPONENT tamrind)

include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)
