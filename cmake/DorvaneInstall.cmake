# Installing the engine as a CMake package: `cmake --install BUILD --prefix P`
# puts the static library in P/lib, the public headers in P/include/dorvane
# and the package files in P/lib/cmake/Dorvane, so that another project
# does
#
#   find_package(Dorvane REQUIRED)
#   target_link_libraries(app PRIVATE Dorvane::dorvane)
#
# Only the engine is installed: it needs nothing at the consumer but a C++17
# compiler and threads (no Tcl). Projects that add this repository with
# add_subdirectory get the same Dorvane::dorvane target (an alias).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DORVANE_VERSION 0.1.0)
set(DORVANE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Dorvane)

install(TARGETS dorvane EXPORT DorvaneTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine/include/dorvane
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT DorvaneTargets NAMESPACE Dorvane::
  DESTINATION ${DORVANE_PACKAGE_DIR})

configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/DorvaneConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/DorvaneConfig.cmake
  INSTALL_DESTINATION ${DORVANE_PACKAGE_DIR})
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/DorvaneConfigVersion.cmake
  VERSION ${DORVANE_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/DorvaneConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/DorvaneConfigVersion.cmake
  DESTINATION ${DORVANE_PACKAGE_DIR})
