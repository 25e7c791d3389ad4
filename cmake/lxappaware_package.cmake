# Installs the public query header with a pkg-config file (lxappaware.pc)
# and a CMake package (find_package(lxappaware) -> lxappaware::lxappaware).
# Both locate the prefix from their own installed place, so an install under
# any --prefix works. Clients load liblxappaware.so at run time from the
# module folder they announce; they never link it.
include(CMakePackageConfigHelpers)

set(LXAPPAWARE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(LXAPPAWARE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/lxappaware)

# The way back from each file's folder to the prefix.
file(RELATIVE_PATH LXAPPAWARE_PC_TO_PREFIX "/prefix/${LXAPPAWARE_PKGCONFIG_DIR}" "/prefix")
file(RELATIVE_PATH LXAPPAWARE_CMAKE_TO_PREFIX "/prefix/${LXAPPAWARE_CMAKE_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" LXAPPAWARE_PC_TO_PREFIX "${LXAPPAWARE_PC_TO_PREFIX}")
string(REGEX REPLACE "/$" "" LXAPPAWARE_CMAKE_TO_PREFIX "${LXAPPAWARE_CMAKE_TO_PREFIX}")

configure_file(${PROJECT_SOURCE_DIR}/cmake/lxappaware.pc.in
  ${PROJECT_BINARY_DIR}/package/lxappaware.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/lxappawareConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/lxappawareConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/lxappawareConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/lxappaware
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_BINARY_DIR}/package/lxappaware.pc
  DESTINATION ${LXAPPAWARE_PKGCONFIG_DIR})
install(FILES
  ${PROJECT_BINARY_DIR}/package/lxappawareConfig.cmake
  ${PROJECT_BINARY_DIR}/package/lxappawareConfigVersion.cmake
  DESTINATION ${LXAPPAWARE_CMAKE_DIR})
