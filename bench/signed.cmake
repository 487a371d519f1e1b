# Signed datagrams. bench_signed_verify: verifications per second of forged, replayed, refused early and
# good signed datagrams (run build/bench/bench_signed_verify by hand). bench_signed_flood: the client's
# processor time under a flood of forged signed datagrams on the virtual LAN, keyed and unkeyed
# (`cmake --build <dir> --target bench_signed_flood`; needs root). Not tests.
add_executable(bench_signed_verify ${CMAKE_CURRENT_LIST_DIR}/signed/main.cpp)
target_link_libraries(bench_signed_verify PRIVATE tidings_security tidings_compile_settings)
add_custom_target(bench_signed_flood
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/signed/flood.sh $<TARGET_FILE:Tidings>
  DEPENDS Tidings
  USES_TERMINAL
  COMMENT "The client's processor time under a flood of forged signed datagrams")
