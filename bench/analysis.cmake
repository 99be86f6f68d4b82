# The analysis: one -3 dB search, a spread of 100,000 samples on one core and
# on all, and an AC sweep beside ngspice running the same netlist, alone and
# as the whole `zeld analyze --sweep`.
add_executable(analysis_bench ${CMAKE_CURRENT_LIST_DIR}/analysis_bench.cpp)
target_link_libraries(analysis_bench PRIVATE zeld_app zeld_analysis zeld_files benchmark::benchmark
                                             benchmark::benchmark_main zeld_settings)
add_dependencies(analysis_bench zeld zeld_data reference_version)
