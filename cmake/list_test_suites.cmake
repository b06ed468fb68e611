# Run after a test executable is linked: lists its GoogleTest suites and
# writes one CTest test per suite into OUTPUT.
# Variables: EXECUTABLE, OUTPUT, PREFIX (names the tests PREFIX.Suite),
# LABEL, LAUNCHER (a command the test runs through, may be empty),
# ENVIRONMENT (NAME=value for each test, may be empty).
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}")
endif()

set(launcher "")
if(LAUNCHER)
  set(launcher "[==[${LAUNCHER}]==]")
endif()
set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start at the margin and end in a dot; typed and
  # parameterised suites add a comment after it.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    set(name "${PREFIX}.${suite}")
    string(APPEND script
      "add_test([==[${name}]==] ${launcher} [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABEL}]==]")
    if(ENVIRONMENT)
      string(APPEND script " ENVIRONMENT [==[${ENVIRONMENT}]==]")
    endif()
    string(APPEND script ")\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
