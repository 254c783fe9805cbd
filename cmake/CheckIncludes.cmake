# cmake -DSOURCE_DIR=<repository> -P CheckIncludes.cmake
#
# The engine and the programs know no window system or font library: only
# the backends include X11, FreeType or fontconfig headers. Lists every other
# file that does and fails. (Tests and benchmarks that play another X client
# against the server are peers, not part of the engine, and are not checked.)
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
