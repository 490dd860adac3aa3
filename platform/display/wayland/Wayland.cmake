# The Wayland window (display/wayland/): its libraries are loaded when that
# display opens (libwayland-client, libxkbcommon), so the build needs only
# their headers. The protocols beyond the core one are generated here from
# the XML files of wayland-protocols, by wayland-scanner.
pkg_check_modules(WAYLAND_CLIENT REQUIRED wayland-client)
pkg_check_modules(XKBCOMMON REQUIRED xkbcommon)
pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_check_modules(WAYLAND_SCANNER REQUIRED wayland-scanner)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)

set(_wl_out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${_wl_out})
set(_wl_sources)
foreach(xml stable/xdg-shell/xdg-shell.xml unstable/xdg-decoration/xdg-decoration-unstable-v1.xml
            unstable/xdg-output/xdg-output-unstable-v1.xml stable/viewporter/viewporter.xml)
  get_filename_component(name ${xml} NAME_WE)
  set(in ${WAYLAND_PROTOCOLS_DIR}/${xml})
  add_custom_command(OUTPUT ${_wl_out}/${name}-client-protocol.h ${_wl_out}/${name}-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${in} ${_wl_out}/${name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${in} ${_wl_out}/${name}-protocol.c
    DEPENDS ${in} VERBATIM)
  list(APPEND _wl_sources ${_wl_out}/${name}-protocol.c ${_wl_out}/${name}-client-protocol.h)
endforeach()

# The generated tables name the core interfaces they refer to; the library is
# not linked, so they refer to this display's copies of them
# (WaylandInterfaces.c). Nothing of them is exported from libpm.so, so that a
# library loaded later with tables of its own is not bound to these.
set_source_files_properties(${_wl_sources} PROPERTIES
  COMPILE_DEFINITIONS "wl_surface_interface=pm_wl_surface_interface;wl_seat_interface=pm_wl_seat_interface;wl_output_interface=pm_wl_output_interface"
  COMPILE_OPTIONS "-fvisibility=hidden")
target_sources(pm_display PRIVATE ${_wl_sources} ${CMAKE_CURRENT_SOURCE_DIR}/display/wayland/WaylandInterfaces.c)
target_include_directories(pm_display PRIVATE ${_wl_out} ${WAYLAND_CLIENT_INCLUDE_DIRS} ${XKBCOMMON_INCLUDE_DIRS})
