# Installing the engine as a C library: the shared library with a versioned
# SONAME, its header, a pkg-config file and a CMake package whose imported
# target is morlith::morlith. The test tablet libraries and the test-only
# pieces are not installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# One rule of compatibility for the shared library's name and the CMake
# package: releases of one major version are compatible, and while the major
# version is 0, releases of one minor version (libmorlith.so.0.1).
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(MORLITH_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  set(MORLITH_COMPATIBILITY SameMinorVersion)
else()
  set(MORLITH_SOVERSION ${PROJECT_VERSION_MAJOR})
  set(MORLITH_COMPATIBILITY SameMajorVersion)
endif()
set_target_properties(morlith PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${MORLITH_SOVERSION}
  EXPORT_NAME morlith)

install(TARGETS morlith EXPORT morlith-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/morlith.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The effect-script files the texture filters read (backgrounds, textures,
# displacement maps), in the layout they have below the program folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/effects DESTINATION ${CMAKE_INSTALL_DATADIR}/morlith)

set(MORLITH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/morlith)
install(EXPORT morlith-targets NAMESPACE morlith:: DESTINATION ${MORLITH_CMAKE_DIR}
  FILE morlith-targets.cmake)
set(MORLITH_EFFECTS_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/morlith/effects)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/morlith-config.cmake.in
  ${PROJECT_BINARY_DIR}/morlith-config.cmake INSTALL_DESTINATION ${MORLITH_CMAKE_DIR}
  PATH_VARS MORLITH_EFFECTS_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/morlith-config-version.cmake
  COMPATIBILITY ${MORLITH_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/morlith-config.cmake ${PROJECT_BINARY_DIR}/morlith-config-version.cmake
  DESTINATION ${MORLITH_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so an install
# moved to or made under another prefix (cmake --install --prefix) still works.
file(RELATIVE_PATH MORLITH_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" MORLITH_PC_TO_PREFIX "${MORLITH_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/morlith.pc.in ${PROJECT_BINARY_DIR}/morlith.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/morlith.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
