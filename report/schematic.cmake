target_sources(zeld_report PRIVATE ${CMAKE_CURRENT_LIST_DIR}/schematic.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/schematic_first_order.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/schematic_second_order.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/schematic_third_order.cpp)
