# The graphics screen written as a palette PNG, and read back.
add_library(zeld_png ${CMAKE_CURRENT_LIST_DIR}/png_writer.cpp)
target_include_directories(zeld_png PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zeld_png PUBLIC zeld_graphics PRIVATE PNG::PNG zeld_settings)
