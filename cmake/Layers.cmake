# The engine's layers, bottom first. A library links only libraries of the
# layers below its own, or of its own layer listed before it (a backend after
# the interface it implements); plumavex_check_layers() stops the
# configuration at the first link that goes up, so the graph has no cycle.
set(PLUMAVEX_LAYERS
  "LZW codec:pv_lzw"
  "kernel:pv_kernel"
  "raster graphics:pv_gdi,pv_freetype"
  "class library:pv_classes"
  "pixels:pv_imaging"
  "GIF:pv_gif"
  "window system:pv_user,pv_headless,pv_x11"
  "controls and forms:pv_controls,pv_pack"
  "animator:pv_animator"
  "shell:pv_shell")

function(plumavex_check_layers)
  set(below "")
  foreach(entry ${PLUMAVEX_LAYERS})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 layer)
    list(GET parts 1 libraries)
    string(REPLACE "," ";" libraries "${libraries}")
    foreach(library ${libraries})
      get_target_property(links ${library} LINK_LIBRARIES)
      if(NOT links)
        set(links "")
      endif()
      foreach(link ${links})
        if(link MATCHES "^pv_" AND NOT link IN_LIST below)
          message(FATAL_ERROR "${library} (${layer}) links ${link}, which is not below it: see cmake/Layers.cmake")
        endif()
      endforeach()
      list(APPEND below ${library})
    endforeach()
  endforeach()
endfunction()
