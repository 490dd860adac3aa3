# The program's resources: pmrc compiles each resource script into a C++
# source that registers its blobs from a static initialiser.
#
# tamrind_resources (full build) and tamrind_standalone_resources are
# INTERFACE libraries that put the compiled object file itself on the link
# line of every program that links them, even through a static library, so
# the linker never drops the registration for want of a reference.

file(GLOB TAMRIND_RESOURCE_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*.rc
  ${CMAKE_CURRENT_SOURCE_DIR}/*.xpm)
list(APPEND TAMRIND_RESOURCE_INPUTS ${CMAKE_SOURCE_DIR}/shell/tamrind.h)

# tamrind_compile_resources(TARGET SCRIPT MODULE): TARGET carries the
# resources of SCRIPT registered for module handle MODULE.
function(tamrind_compile_resources target script module)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND pmrc ${script} -o ${out} -I ${CMAKE_SOURCE_DIR}/shell --module ${module}
    DEPENDS pmrc ${script} ${TAMRIND_RESOURCE_INPUTS}
    COMMENT "Compiling resources ${target} from ${script}"
    VERBATIM)
  add_library(${target}_objects OBJECT ${out})
  # Only the headers: compiling the blobs never waits for the platform library.
  target_link_libraries(${target}_objects PRIVATE pm_res_headers)
  # Naming the script makes the target buildable by name (it builds the objects).
  add_library(${target} INTERFACE ${script})
  target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${target}_objects> pm)
  add_dependencies(${target} ${target}_objects)
endfunction()

tamrind_compile_resources(tamrind_resources ${CMAKE_CURRENT_SOURCE_DIR}/tamrind.rc 0)
tamrind_compile_resources(tamrind_standalone_resources ${CMAKE_CURRENT_SOURCE_DIR}/tamrind_standalone.rc 0)

# The platform tests check the compiled scripts of both builds in one
# process, so there each build's resources register under a module of
# their own (TAMRIND_TEST_HMOD_FULL / _STANDALONE).
if(TAMRIND_TESTS)
  # Cached: the deferred call below runs in the top folder's scope.
  set(TAMRIND_TEST_HMOD_FULL 0x7A01 CACHE INTERNAL "")
  set(TAMRIND_TEST_HMOD_STANDALONE 0x7A02 CACHE INTERNAL "")
  tamrind_compile_resources(tamrind_test_resources_full ${CMAKE_CURRENT_SOURCE_DIR}/tamrind.rc ${TAMRIND_TEST_HMOD_FULL})
  tamrind_compile_resources(tamrind_test_resources_standalone
    ${CMAKE_CURRENT_SOURCE_DIR}/tamrind_standalone.rc ${TAMRIND_TEST_HMOD_STANDALONE})

  # The test programs are made after this folder; attach the resources (and
  # the compiler, for its own tests) once the whole tree is read.
  function(tamrind_attach_resource_tests)
    foreach(t test_res test_win_accel test_win_dialog test_gpi_pictures)
      if(TARGET ${t})
        target_link_libraries(${t} PRIVATE tamrind_test_resources_full tamrind_test_resources_standalone)
        target_compile_definitions(${t} PRIVATE
          TAMRIND_TEST_HMOD_FULL=${TAMRIND_TEST_HMOD_FULL}
          TAMRIND_TEST_HMOD_STANDALONE=${TAMRIND_TEST_HMOD_STANDALONE}
          TAMRIND_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources"
          TAMRIND_SHELL_DIR="${CMAKE_SOURCE_DIR}/shell")
      endif()
    endforeach()
    if(TARGET test_res)
      target_link_libraries(test_res PRIVATE pmrc_lib)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tamrind_attach_resource_tests)
endif()
