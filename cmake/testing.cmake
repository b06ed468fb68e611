# How the test executables are built and registered with CTest.
#
# Build time: test code is compiled with less optimisation than the product
# code it tests (the product libraries keep the build type's flags), and the
# test files of one folder are compiled together (a unity build: the headers
# are parsed and GoogleTest's templates instantiated once per folder rather
# than once per file). A test file's helpers, even in an anonymous
# namespace, therefore need names that the other test files of its folder do
# not use. Precompiled headers were measured as well and gained nothing on
# top of this.
#
# Run time: one CTest test per GoogleTest suite rather than per test. Each
# test process pays the program's start-up (under the sanitizers, a fifth of
# a second; for the GUI tests, Tk's fonts), which used to cost more than the
# tests themselves. The suites are listed from the built executable after
# each link, as gtest_discover_tests does for single tests.

# `vt_test_executable(NAME LABEL [X11] SOURCES ...)`: a test executable whose
# suites run as CTest tests labelled LABEL. With X11, each suite runs under an
# X server of its own (tests/with_xvfb.sh), so that GUI suites can run side by
# side without taking each other's keyboard focus.
function(vt_test_executable name label)
  cmake_parse_arguments(PARSE_ARGV 2 arg "X11" "" "SOURCES")
  add_executable(${name} ${arg_SOURCES})
  # One unity file per folder: a test file shares its translation unit only
  # with the tests beside it, whatever files are added elsewhere. (Smaller
  # batches, five files at most, measured slower: more files parse the
  # headers again.)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(folder "${source}" DIRECTORY)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${folder}")
    string(REPLACE "/" "_" group "${folder}")
    set_source_files_properties("${source}" TARGET_DIRECTORY ${name}
                                PROPERTIES UNITY_GROUP "${group}")
  endforeach()
  # Debug builds are unoptimised already; elsewhere the test code is not
  # what is measured, and -O0 compiles it in half the time (the checked
  # buffer functions need optimisation, so they go too).
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0 -U_FORTIFY_SOURCE>)

  set(launcher "")
  set(environment "")
  if(arg_X11)
    set(launcher "${CMAKE_SOURCE_DIR}/tests/with_xvfb.sh")
    # Tcl/Tk keeps its allocations until the process ends: leak reports there are noise.
    set(environment "ASAN_OPTIONS=detect_leaks=0")
  endif()
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "EXECUTABLE=$<TARGET_FILE:${name}>" -D "OUTPUT=${suites_file}"
      -D "PREFIX=${name}" -D "LABEL=${label}" -D "LAUNCHER=${launcher}"
      -D "ENVIRONMENT=${environment}"
      -P "${CMAKE_SOURCE_DIR}/cmake/list_test_suites.cmake"
    BYPRODUCTS "${suites_file}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${suites_file}\")\n"
    "  include(\"${suites_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
