# The window front-end: the screen rendering everywhere, the window itself
# under a private Xvfb server when SDL2 and Xlib are present.
zeld_add_test(screen_image_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_image_test.cpp
              LIBS zeld_screen_image)

if(ZELD_HAVE_WINDOW)
  pkg_check_modules(X11 IMPORTED_TARGET x11)
  find_package(Threads REQUIRED)
  if(X11_FOUND)
    add_library(zeld_window_x_server STATIC ${CMAKE_CURRENT_LIST_DIR}/window_x_server.cpp)
    target_include_directories(zeld_window_x_server PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(zeld_window_x_server PUBLIC zeld_screen_image PkgConfig::X11 PRIVATE zeld_settings)
    zeld_add_test(window_frontend_tests
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_frontend_test.cpp
                  LIBS zeld_window zeld_window_x_server Threads::Threads)
    # The program itself, driven through its window and compared with the
    # same dialogue run on the screen model.
    zeld_add_test(window_program_tests
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_program_test.cpp
                  LIBS zeld_app zeld_window_x_server)
    add_dependencies(window_program_tests zeld zeld_data)
  endif()
endif()
