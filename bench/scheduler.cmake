# The scheduler benchmark: `cmake --build <dir> --target bench_scheduler`. Not a test; needs root.
add_custom_target(bench_scheduler
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scheduler/run.sh $<TARGET_FILE:TidingsSch>
  DEPENDS TidingsSch
  USES_TERMINAL
  COMMENT "999 schedules due in one minute, and the scheduler's idle processor time, on the virtual LAN")
