# One whole design of each order with the tables the build generates.
add_executable(design_bench ${CMAKE_CURRENT_LIST_DIR}/design_bench.cpp)
target_link_libraries(design_bench PRIVATE zeld_design benchmark::benchmark
                                           benchmark::benchmark_main zeld_settings)
add_dependencies(design_bench zeld_data)
