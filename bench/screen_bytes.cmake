# The bytes each screen costs the terminal against the least it could cost.
add_executable(screen_bytes_bench ${CMAKE_CURRENT_LIST_DIR}/screen_bytes_bench.cpp)
target_link_libraries(screen_bytes_bench PRIVATE zeld_terminal zeld_app benchmark::benchmark
                                                 benchmark::benchmark_main zeld_settings)
target_compile_definitions(screen_bytes_bench PRIVATE ZELD_DATA_DIR="${CMAKE_BINARY_DIR}/share/zeld")
add_dependencies(screen_bytes_bench zeld_data)
