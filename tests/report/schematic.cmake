add_executable(zeld_draw_schematic ${CMAKE_CURRENT_LIST_DIR}/schematic_picture_tool.cpp)
target_link_libraries(zeld_draw_schematic PRIVATE zeld_report zeld_png zeld_settings)

zeld_add_test(schematic_tests
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/schematic_test.cpp
              LIBS zeld_report zeld_png)
