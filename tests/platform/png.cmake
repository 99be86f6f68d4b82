zeld_add_test(png_tests
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_writer_test.cpp
              LIBS zeld_png)
