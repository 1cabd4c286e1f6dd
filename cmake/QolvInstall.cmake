# Installation: the libraries that are built, their public headers, a
# CMake package (find_package(Qolv) gives Qolv::<library>) and one
# pkg-config file per library.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Every library this tree may build, in dependency order, with the folder
# of its public headers, what its pkg-config file requires and the pattern
# of its header files (C headers when none is given).
set(qolv_install_candidates
    "qolvcore|core/include|"
    "qolvc|dds_c/include|qolvcore"
    "qolvcpp2|cpp/include|qolvc|*.hpp"
    "zuvdlc|distlog/include|qolvc"
    "zuvmonitoring2|monitoring2/include|qolvc")

# Installed libraries find their siblings next to them.
set(qolv_installed "")
foreach(entry IN LISTS qolv_install_candidates)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 lib)
  list(GET fields 1 headers)
  list(LENGTH fields n)
  set(requires "")
  if(n GREATER 2)
    list(GET fields 2 requires)
  endif()
  set(header_pattern "*.h")
  if(n GREATER 3)
    list(GET fields 3 header_pattern)
  endif()
  if(NOT TARGET ${lib})
    continue()
  endif()
  list(APPEND qolv_installed ${lib})
  set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  install(TARGETS ${lib} EXPORT QolvTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${headers}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          FILES_MATCHING PATTERN "${header_pattern}")
  # Relocatable: the prefix is found from the file's own place.
  string(REGEX REPLACE "[^/]+" ".." QOLV_PC_UP "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  set(QOLV_PC_NAME ${lib})
  set(QOLV_PC_REQUIRES "${requires}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/qolv.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

set(qolv_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/qolv)
install(EXPORT QolvTargets NAMESPACE Qolv:: DESTINATION ${qolv_package_dir})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/qolv-config.cmake.in
                              ${CMAKE_BINARY_DIR}/qolv-config.cmake
                              INSTALL_DESTINATION ${qolv_package_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qolv-config-version.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/qolv-config.cmake ${CMAKE_BINARY_DIR}/qolv-config-version.cmake
        DESTINATION ${qolv_package_dir})
