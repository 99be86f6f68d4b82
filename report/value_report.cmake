# The number format and the component value report.
target_sources(zeld_report PRIVATE ${CMAKE_CURRENT_LIST_DIR}/number_format.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/value_report.cpp)
