# Starting zeld side by side with minimal programs doing the same visible work:
# startup_bench runs zeld and the reference programs of bin/ and prints ratios.
add_executable(reference_version ${CMAKE_CURRENT_LIST_DIR}/reference_version.cpp)
add_executable(reference_tables ${CMAKE_CURRENT_LIST_DIR}/reference_tables.cpp)
add_executable(reference_intro ${CMAKE_CURRENT_LIST_DIR}/reference_intro.cpp)
target_link_libraries(reference_intro PRIVATE PkgConfig::NCURSESW)
add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE util zeld_settings)
add_dependencies(startup_bench zeld reference_version reference_tables reference_intro)
