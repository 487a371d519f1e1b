# The client's receive benchmark: `cmake --build <dir> --target bench_receive`. Not a test; needs root.
add_custom_target(bench_receive
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/receive/run.sh $<TARGET_FILE:Tidings>
  DEPENDS Tidings
  USES_TERMINAL
  COMMENT "Burst and latency of message reception on the virtual LAN")
