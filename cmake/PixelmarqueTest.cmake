# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# pm_add_test(<name> SOURCES <files...> LIBS <targets...> [ENVIRONMENT <VAR=value...>])
# One executable per test file, run by CTest on Qt's offscreen platform in an environment of its
# own (tests/rigs/private-env.sh): a private runtime folder, no session bus, display or sound
# server of the caller's.
function(pm_add_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  pm_set_warnings(${name})
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/rigs/private-env.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${PM_SANITIZER_ENV};${arg_ENVIRONMENT}"
    TIMEOUT 300)
endfunction()

# Sanitizer runs: leaks inside system libraries are listed, with reasons, in tests/lsan.supp.
if(PM_SANITIZE)
  set(PM_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()
