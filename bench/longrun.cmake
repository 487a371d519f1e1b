# The long run: `cmake --build <dir> --target bench_longrun` (about six minutes). Not a test; needs root.
# bench/longrun/run.sh takes the number of messages, seconds, restarts and the kind of share.
add_custom_target(bench_longrun
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/longrun/run.sh $<TARGET_FILE:Tidings>
  DEPENDS Tidings
  USES_TERMINAL
  COMMENT "Four clients, 10,000 messages, restarts, late and deleted files over the file server")
