# Reading fixed-length record files and finding the installed data directory.
add_library(zeld_files ${CMAKE_CURRENT_LIST_DIR}/record_file.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/data_directory.cpp)
target_include_directories(zeld_files PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(zeld_files
                           PRIVATE ZELD_INSTALLED_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/zeld")
target_link_libraries(zeld_files PRIVATE zeld_settings)
