# The build's layers (cmake/check_boundaries.cmake) are checked as part of every build, and again as the ctest
# test build_boundaries: a widget header below the forms or a server header in the client fails the build.
get_target_property(QT_WIDGET_DIRS Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(QT_PRINT_DIRS Qt6::PrintSupport INTERFACE_INCLUDE_DIRECTORIES)
set(ZENTIO_WIDGET_HEADER_DIRS "")
foreach(dir IN LISTS QT_WIDGET_DIRS QT_PRINT_DIRS)
  if(dir MATCHES "/Qt(Widgets|PrintSupport)$")
    list(APPEND ZENTIO_WIDGET_HEADER_DIRS ${dir})
  endif()
endforeach()
# One argument however many folders: "|" between them.
string(REPLACE ";" "|" ZENTIO_WIDGET_HEADER_DIRS_ARG "${ZENTIO_WIDGET_HEADER_DIRS}")
set(ZENTIO_BOUNDARIES_COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
                              "-DWIDGET_HEADER_DIRS=${ZENTIO_WIDGET_HEADER_DIRS_ARG}" -P
                              ${PROJECT_SOURCE_DIR}/cmake/check_boundaries.cmake)

file(GLOB_RECURSE ZENTIO_CHECKED_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp
     ${PROJECT_SOURCE_DIR}/server/*.h ${PROJECT_SOURCE_DIR}/server/*.cpp
     ${PROJECT_SOURCE_DIR}/shell/*.h ${PROJECT_SOURCE_DIR}/shell/*.cpp
     ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp ${PROJECT_SOURCE_DIR}/include/*.h)
set(ZENTIO_BOUNDARIES_STAMP ${PROJECT_BINARY_DIR}/build_boundaries.stamp)
add_custom_command(
  OUTPUT ${ZENTIO_BOUNDARIES_STAMP}
  COMMAND ${ZENTIO_BOUNDARIES_COMMAND}
  COMMAND ${CMAKE_COMMAND} -E touch ${ZENTIO_BOUNDARIES_STAMP}
  DEPENDS ${ZENTIO_CHECKED_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/check_boundaries.cmake
  COMMENT "Checking the build's boundaries"
  VERBATIM)
add_custom_target(build_boundaries ALL DEPENDS ${ZENTIO_BOUNDARIES_STAMP})
