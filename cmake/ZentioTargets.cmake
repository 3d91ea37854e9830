# Warnings are errors in our own code only; third-party and generated code keep their own settings.
# The fuzz build (clang) shows its warnings without failing on them: the build that gates is the one the tests use.
function(zentio_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Woverloaded-virtual)
  if(NOT ZENTIO_FUZZ)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The include root a library publishes: the headers of the folders its sources are in, and no others, linked
# under the path the code names them by ("db/variant.h", "data/forms/tfrmcliancestro.h"), so that a target reaches
# the headers of the libraries it links and nothing else. The links live in the build tree and are made again
# whenever a folder's headers change.
function(zentio_publish_headers target)
  set(root ${PROJECT_BINARY_DIR}/src-include/${target})
  file(REMOVE_RECURSE ${root})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(source IN LISTS ARGN)
    get_filename_component(dir ${source} DIRECTORY)
    if(NOT IS_ABSOLUTE "${dir}")
      set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endif()
    cmake_path(NORMAL_PATH dir)
    string(REGEX REPLACE "/$" "" dir "${dir}")
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(dir IN LISTS dirs)
    file(RELATIVE_PATH in_platform ${PROJECT_SOURCE_DIR}/src/platform ${dir})
    file(RELATIVE_PATH in_src ${PROJECT_SOURCE_DIR}/src ${dir})
    file(RELATIVE_PATH in_server ${PROJECT_SOURCE_DIR}/server ${dir})
    if(NOT in_platform MATCHES "^\\.\\.")
      set(prefix ${in_platform})
    elseif(NOT in_src MATCHES "^\\.\\.")
      set(prefix ${in_src})
    elseif(NOT in_server MATCHES "^\\.\\.")
      set(prefix ${in_server})
    else()
      message(FATAL_ERROR "${target}: ${dir} is outside src/ and server/")
    endif()
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
    file(MAKE_DIRECTORY ${root}/${prefix})
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${prefix}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# zentio_library(name SOURCES ... DEPS ... [PUBLIC_INCLUDE dir...]): one static library per source folder,
# publishing the headers of its sources' folders (and the folders given as PUBLIC_INCLUDE) only.
function(zentio_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_INCLUDE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  zentio_publish_headers(${name} ${ARG_SOURCES})
  if(ARG_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
  endif()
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
