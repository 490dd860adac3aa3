# Program tests: the application linked in process, run on the headless
# display with a virtual clock in a temporary prefix.
if(TARGET tamrind_app)
  tamrind_test_dir(${CMAKE_CURRENT_SOURCE_DIR}/shell test_shell)
  if(TARGET test_shell)
    target_link_libraries(test_shell PRIVATE tamrind_app)
  endif()
  tamrind_test_dir(${CMAKE_CURRENT_SOURCE_DIR}/bitmaps test_bitmaps)
  if(TARGET test_bitmaps)
    target_link_libraries(test_bitmaps PRIVATE tamrind_app)
  endif()
  tamrind_test_dir(${CMAKE_CURRENT_SOURCE_DIR}/settings test_settings)
  if(TARGET test_settings)
    target_link_libraries(test_settings PRIVATE tamrind_app)
  endif()
  # Whole-program runs of the built executables.
  tamrind_test_dir(${CMAKE_CURRENT_SOURCE_DIR}/e2e test_e2e)
  if(TARGET test_e2e)
    add_dependencies(test_e2e tamrind)
    # The program's settings block, to store before a run.
    target_include_directories(test_e2e PRIVATE ${CMAKE_SOURCE_DIR}/shell)
  endif()
endif()

# The stand-alone build's program tests: the same harness, linked with the
# stand-alone library; its runs as processes need both executables.
if(TARGET tamrind_standalone_app)
  # The list and random-choice tests hold for both builds and run here too.
  tamrind_test_dir(${CMAKE_CURRENT_SOURCE_DIR}/standalone test_standalone
    ${CMAKE_CURRENT_SOURCE_DIR}/bitmaps/ListTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bitmaps/RandomTest.cpp)
  if(TARGET test_standalone)
    target_link_libraries(test_standalone PRIVATE tamrind_standalone_app ${CMAKE_DL_LIBS})
    add_dependencies(test_standalone tamrind-standalone)
    if(TARGET tamrind)
      add_dependencies(test_standalone tamrind)
    endif()
  endif()
  if(TARGET test_e2e)
    add_dependencies(test_e2e tamrind-standalone)
  endif()
endif()

# The prefix's programs: the command processor and PKUNZIP2, run as
# processes on ZIP archives the tests make with libarchive; and Tamrind
# unpacking through them.
pkg_check_modules(TEST_LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
foreach(t ${TAMRIND_PROGRAM_TESTS})
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE PkgConfig::TEST_LIBARCHIVE)
    add_dependencies(${t} pmcmd pkunzip2)
  endif()
endforeach()
if(TARGET tamrind_app)
  tamrind_test_dir(${CMAKE_CURRENT_SOURCE_DIR}/unzip test_unzip)
  if(TARGET test_unzip)
    target_link_libraries(test_unzip PRIVATE tamrind_app PkgConfig::TEST_LIBARCHIVE)
    add_dependencies(test_unzip pmcmd pkunzip2)
  endif()
endif()
# The installation test installs the whole build: everything it holds is built first.
if(TARGET test_e2e)
  add_dependencies(test_e2e pmcmd pkunzip2 tamrind_help)
  if(TARGET tamrind-standalone)
    add_dependencies(test_e2e tamrind-standalone)
  endif()
endif()
