# bench_rtf: RTF read and write throughput on a large and a typical message, next to unrtf.
# A developer tool, not a test: run build/bench/bench_rtf by hand.
add_executable(bench_rtf ${CMAKE_CURRENT_LIST_DIR}/rtf/main.cpp)
target_link_libraries(bench_rtf PRIVATE tidings_rtf tidings_compile_settings)
