# pm_add_test(<name> SOURCES <files...> LIBS <targets...> [ENVIRONMENT <VAR=value...>])
# One executable per test file, run by CTest on Qt's offscreen platform.
function(pm_add_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE PM_FIXTURES_DIR="${PM_FIXTURES_DIR}")
  pm_set_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${arg_ENVIRONMENT}"
    TIMEOUT 300)
endfunction()
