# The designs beside the classic one: the best fit of each order against the
# nearest-value design of the same choice.
add_executable(alternatives_bench ${CMAKE_CURRENT_LIST_DIR}/alternatives_bench.cpp)
target_link_libraries(alternatives_bench PRIVATE zeld_alternatives zeld_files benchmark::benchmark
                                                 benchmark::benchmark_main zeld_settings)
add_dependencies(alternatives_bench zeld_data)
