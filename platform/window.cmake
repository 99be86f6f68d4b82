# The window front-end: the console shown in an SDL2 window of its own. The
# rendering of the screen into pixels needs no SDL and is always built.
add_library(zeld_screen_image ${CMAKE_CURRENT_LIST_DIR}/screen_image.cpp)
target_include_directories(zeld_screen_image PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zeld_screen_image PUBLIC zeld_console zeld_graphics PRIVATE zeld_settings)

if(ZELD_HAVE_WINDOW)
  add_library(zeld_window ${CMAKE_CURRENT_LIST_DIR}/window_frontend.cpp)
  target_include_directories(zeld_window PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(zeld_window PUBLIC ZELD_HAVE_WINDOW=1)
  target_link_libraries(zeld_window PUBLIC zeld_console zeld_graphics zeld_screen_image
                                    PRIVATE PkgConfig::SDL2 zeld_settings)
endif()
