# vannoque_add_test(NAME
#                   SOURCES file…
#                   [LIBRARIES target…]
#                   [DEFINITIONS NAME=value…]
#                   [DEPENDS target…]
#                   [GUI | WIDGETS])
#
# One GoogleTest executable NAME from SOURCES, linked with LIBRARIES, seeing the headers of
# tests/ (test_support.h) and of its own folder, each of its tests one ctest entry so that
# ctest -j runs them side by side, each labelled NAME. DEFINITIONS are compile definitions
# (paths of examples, of the built programs); DEPENDS are targets built before it (a program the
# tests run).
#
# Without GUI or WIDGETS it takes GoogleTest's own main. GUI gives it a main with a
# QGuiApplication (images, painters, fonts; no widgets); WIDGETS one with a QApplication and
# the user's settings kept in a folder of its own. Both run on the offscreen platform, in ctest
# and when the executable is started by hand.
function(vannoque_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GUI;WIDGETS" "" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vannoque_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "vannoque_add_test(${name}): no SOURCES")
  endif()
  if(arg_GUI AND arg_WIDGETS)
    message(FATAL_ERROR "vannoque_add_test(${name}): GUI or WIDGETS, not both")
  endif()

  set(tests_dir ${PROJECT_SOURCE_DIR}/tests)
  if(arg_WIDGETS)
    add_executable(${name} ${arg_SOURCES} ${tests_dir}/widget_test_main.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest Qt6::Widgets)
  elseif(arg_GUI)
    add_executable(${name} ${arg_SOURCES} ${tests_dir}/gui_test_main.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest Qt6::Gui)
  else()
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  target_include_directories(${name} PRIVATE ${tests_dir} ${CMAKE_CURRENT_SOURCE_DIR})
  if(arg_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()

  # Labelled with the program's name: ctest -L NAME runs one program's tests, -LE NAME the rest.
  if(arg_GUI OR arg_WIDGETS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${name} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
  endif()
endfunction()
