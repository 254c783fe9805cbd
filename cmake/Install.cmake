# `cmake --install`: the two programs, and the engine as static libraries
# with their public headers, for other programs to build on.
set(plumavex_engine_libraries
  pv_kernel pv_gdi pv_classes pv_user pv_controls pv_pack pv_lzw pv_imaging pv_gif pv_animator)

add_library(plumavex_engine INTERFACE)
target_link_libraries(plumavex_engine INTERFACE ${plumavex_engine_libraries})

install(TARGETS plumavex plumavex-gif RUNTIME DESTINATION bin)
install(TARGETS ${plumavex_engine_libraries} plumavex_engine
  EXPORT PlumavexEngine
  ARCHIVE DESTINATION lib/plumavex
  INCLUDES DESTINATION include/plumavex)
install(EXPORT PlumavexEngine NAMESPACE plumavex:: DESTINATION lib/cmake/plumavex)
foreach(dir gif lzw animator imaging platform/kernel platform/gdi platform/classes platform/user
            platform/controls platform/pack)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION include/plumavex/${dir}
    FILES_MATCHING PATTERN "*.h" PATTERN "x11" EXCLUDE PATTERN "CMakeFiles" EXCLUDE)
endforeach()
