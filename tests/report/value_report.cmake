zeld_add_test(value_report_tests
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/number_format_test.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/value_report_test.cpp
              LIBS zeld_report)
