# tidings_add_test(NAME <name> SOURCES <files...> LIBS <libs...> [LABELS <labels...>])
# One executable per test class; window tests run on the offscreen platform.
# The target tidings_tests builds every test executable (and what they run) without the programs.
add_custom_target(tidings_tests)
function(tidings_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  add_dependencies(tidings_tests ${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE tidings_compile_settings Qt6::Test ${T_LIBS})
  # Test tables are written with plain string literals.
  target_compile_options(${T_NAME} PRIVATE -UQT_NO_CAST_FROM_ASCII -UQT_NO_CAST_TO_ASCII)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TIDINGS_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/tests/config"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
