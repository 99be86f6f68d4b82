# The terminal front-end: the console shown in the user's terminal through
# terminfo (ncursesw) and, for pixel pictures, libchafa. Everything but the
# device layer (terminal_tty, terminal_frontend) is pure and tested alone.
add_library(zeld_terminal
            ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp
            ${CMAKE_CURRENT_LIST_DIR}/terminal_colours.cpp
            ${CMAKE_CURRENT_LIST_DIR}/cell_picture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/terminal_frame.cpp
            ${CMAKE_CURRENT_LIST_DIR}/terminal_writer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/pixel_picture.cpp
            ${CMAKE_CURRENT_LIST_DIR}/terminal_capabilities.cpp
            ${CMAKE_CURRENT_LIST_DIR}/terminal_tty.cpp
            ${CMAKE_CURRENT_LIST_DIR}/terminal_frontend.cpp)
target_include_directories(zeld_terminal PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zeld_terminal PUBLIC zeld_console zeld_screen_image
                      PRIVATE PkgConfig::NCURSESW PkgConfig::CHAFA zeld_settings)
