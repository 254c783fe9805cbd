# `cmake --install`: the two programs, and the engine as static libraries, one
# per layer, with their public headers, a CMake package configuration
# (find_package(Plumavex) gives Plumavex::<layer> targets) and a pkg-config
# file (plumavex.pc: the engine without a window-system backend).
include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

# Bottom layer first; each links only what comes before it.
set(plumavex_layers lzw kernel gdi freetype classes imaging user headless x11 gif controls pack animator)

set(plumavex_installed_libraries "")
foreach(layer ${plumavex_layers})
  set_target_properties(pv_${layer} PROPERTIES EXPORT_NAME ${layer})
  list(APPEND plumavex_installed_libraries pv_${layer})
endforeach()

install(TARGETS plumavex plumavex-gif RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${plumavex_installed_libraries}
  EXPORT PlumavexTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/plumavex)
install(EXPORT PlumavexTargets NAMESPACE Plumavex:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Plumavex)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/PlumavexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PlumavexConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Plumavex)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PlumavexConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PlumavexConfig.cmake ${PROJECT_BINARY_DIR}/PlumavexConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Plumavex)

# pkg-config links static libraries in order, the top layer first.
set(plumavex_pc_libs "")
foreach(layer animator pack controls gif user imaging classes gdi kernel lzw)
  string(APPEND plumavex_pc_libs " -lpv_${layer}")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/plumavex.pc.in ${PROJECT_BINARY_DIR}/plumavex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/plumavex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

foreach(dir lzw imaging gif animator platform/kernel platform/gdi platform/freetype platform/classes platform/user
            platform/controls platform/pack)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/plumavex/${dir}
    FILES_MATCHING PATTERN "*.h" PATTERN "CMakeFiles" EXCLUDE)
endforeach()
