# What the terminal front-end writes: each schematic drawn and presented as
# characters, the main menu, and one echoed keystroke. No terminal needed.
add_executable(terminal_bench ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp)
target_link_libraries(terminal_bench PRIVATE zeld_terminal zeld_report zeld_app
                                             benchmark::benchmark benchmark::benchmark_main
                                             zeld_settings)
