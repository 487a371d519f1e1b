# The client's start-up benchmark: `cmake --build <dir> --target bench_startup`. Not a test.
add_custom_target(bench_startup
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/startup/run.sh $<TARGET_FILE:Tidings>
  DEPENDS Tidings
  USES_TERMINAL
  COMMENT "Start-up time and memory of the client")
