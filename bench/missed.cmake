# The look for missed messages at start-up with a full retention period:
# `cmake --build <dir> --target bench_missed`. Not a test.
add_executable(bench_missed_scan ${CMAKE_CURRENT_SOURCE_DIR}/missed/main.cpp)
target_link_libraries(bench_missed_scan PRIVATE tidings_core)
target_compile_options(bench_missed_scan PRIVATE -UQT_NO_CAST_FROM_ASCII)
add_custom_target(bench_missed
  COMMAND bench_missed_scan 10000 7
  DEPENDS bench_missed_scan
  USES_TERMINAL
  COMMENT "Start-up look for missed messages with 10,000 addressing files")
