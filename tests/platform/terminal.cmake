# The terminal front-end: its pure parts on their own, and the program in a
# real terminal under tmux.
zeld_add_test(terminal_tests
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_decoder_test.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/terminal_writer_test.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/cell_picture_test.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/pixel_picture_test.cpp
              LIBS zeld_terminal zeld_report)

# The tmux harness is a library of its own so that whole-program tests can
# use it too.
add_library(zeld_tmux_session STATIC ${CMAKE_CURRENT_LIST_DIR}/tmux_session.cpp)
target_include_directories(zeld_tmux_session PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zeld_tmux_session PRIVATE zeld_console zeld_settings)

zeld_add_test(terminal_tmux_tests
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux_test.cpp
              LIBS zeld_tmux_session)
add_dependencies(terminal_tmux_tests zeld)
