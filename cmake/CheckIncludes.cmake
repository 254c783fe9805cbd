# cmake -DSOURCE_DIR=<repository> -P CheckIncludes.cmake
#
# The engine and the programs know no window system or font library: only
# the backends include X11, FreeType or fontconfig headers. Lists every other
# file that does and fails. (Tests and benchmarks that play another X client
# against the server are peers, not part of the engine, and are not checked.)
# Then lists the project's files that include the whole Gdi.h.
set(checked lzw imaging gif animator shell tools platform fuzz)
set(backends platform/user/x11 platform/freetype)
set(pattern "^[ \t]*#[ \t]*include[ \t]*([<\"](X11/|ft2build\\.h|freetype/|fontconfig/)|FT_[A-Z_]+_H)")

set(offenders "")
foreach(folder ${checked})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    set(inside_backend FALSE)
    foreach(backend ${backends})
      string(FIND "${relative}" "${backend}/" at)
      if(at EQUAL 0)
        set(inside_backend TRUE)
      endif()
    endforeach()
    if(inside_backend)
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "${pattern}")
    foreach(line ${lines})
      string(STRIP "${line}" line)
      list(APPEND offenders "${relative}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "X11, FreeType or fontconfig headers outside ${backends}:\n  ${text}")
endif()
message(STATUS "No X11, FreeType or fontconfig header outside ${backends}")

# platform/gdi/Gdi.h brings the whole raster layer for programs outside the
# project (tests/consumer is one); the project's own files include the
# headers of the concerns they use (GdiTypes.h, DeviceContexts.h, Drawing.h,
# Bitmaps.h, Palettes.h, Text.h).
set(umbrella_users "")
foreach(folder ${checked} tests bench)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    if(relative MATCHES "^tests/consumer/")
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"platform/gdi/Gdi\\.h\"")
    if(lines)
      list(APPEND umbrella_users "${relative}")
    endif()
  endforeach()
endforeach()
if(umbrella_users)
  list(JOIN umbrella_users "\n  " text)
  message(FATAL_ERROR "Files that include the whole platform/gdi/Gdi.h instead of the headers they use:\n  ${text}")
endif()
