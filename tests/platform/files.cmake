zeld_add_test(files_tests
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/record_file_test.cpp
                      ${CMAKE_CURRENT_LIST_DIR}/data_directory_test.cpp
              LIBS zeld_files)
target_compile_definitions(files_tests PRIVATE ZELD_DATA_OUTPUT_DIR="${ZELD_DATA_OUTPUT_DIR}")
