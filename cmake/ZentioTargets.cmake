# Warnings are errors in our own code only; third-party and generated code keep their own settings.
# The fuzz build (clang) shows its warnings without failing on them: the build that gates is the one the tests use.
function(zentio_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual)
  if(NOT ZENTIO_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zentio_library(name SOURCES ... DEPS ...): one static library per source folder.
function(zentio_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/platform ${PROJECT_SOURCE_DIR}/src
                                            ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zentio_warnings(${name})
endfunction()

# zentio_test(name [QT_MAIN] SOURCES ... DEPS ...): one GoogleTest program registered with CTest. QT_MAIN: the
# program's tests run inside one widget application (tests/support/qt_test_main.cpp).
function(zentio_test name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT_MAIN)
    target_link_libraries(${name} PRIVATE test_support_qt_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  zentio_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT
                       "QT_QPA_PLATFORM=offscreen;ZENTIO_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZENTIO_ZQUERROR_LOG=${PROJECT_BINARY_DIR}/Testing/zquerror.log")
  # The error library writes its calls to that log instead of opening a box nobody could close in a test run.
endfunction()
