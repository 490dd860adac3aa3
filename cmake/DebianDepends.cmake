# Run by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): the
# Debian package's Depends, from dpkg-shlibdeps over the programs and
# libraries as built, and the packages of what they load at run time
# (TAMRIND_DEBIAN_DEPENDS in cmake/DebianPackage.cmake).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(_shlibdeps dpkg-shlibdeps)
if(NOT _shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to make the Debian package")
endif()
file(STRINGS "${CPACK_TAMRIND_ELF_FILES}" _files)
# dpkg-shlibdeps works in a source package's folder: an empty debian/control
# is all it reads of it.
set(_work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${_work}/debian")
file(TOUCH "${_work}/debian/control")
# The private libraries (libpm.so, libtamhook.so) are found in the build and
# belong to no package: they come with this one.
execute_process(COMMAND "${_shlibdeps}" --ignore-missing-info -O "-l${CPACK_TAMRIND_PRIVATE_DIR}" ${_files}
  WORKING_DIRECTORY "${_work}"
  OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR NOT _out MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${_rc}): ${_err}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_TAMRIND_DEPENDS}")
