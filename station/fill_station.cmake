# Copies each template into the station directory unless a file of that name
# (compared without regard to case) is there; makes the working directories.
# Arguments: TEMPLATES, STATION, FILES and DIRS (lists of relative names).

# Sets ${out} to the existing entry of ${dir} named ${name} in any case, or "".
function(find_any_case out dir name)
  set(${out} "" PARENT_SCOPE)
  if(NOT IS_DIRECTORY "${dir}")
    return()
  endif()
  file(GLOB entries RELATIVE "${dir}" "${dir}/*")
  string(TOLOWER "${name}" want)
  foreach(e ${entries})
    string(TOLOWER "${e}" have)
    if(have STREQUAL want)
      set(${out} "${e}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Sets ${out} to the host path of ${relative} below ${STATION}, each existing
# component spelt as it is on disk.
function(station_path out relative)
  set(path "${STATION}")
  string(REPLACE "/" ";" parts "${relative}")
  foreach(p ${parts})
    find_any_case(found "${path}" "${p}")
    if(found)
      set(path "${path}/${found}")
    else()
      set(path "${path}/${p}")
    endif()
  endforeach()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

foreach(d ${DIRS})
  station_path(target "${d}")
  file(MAKE_DIRECTORY "${target}")
endforeach()

foreach(f ${FILES})
  station_path(target "${f}")
  if(NOT EXISTS "${target}")
    get_filename_component(parent "${target}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(COPY_FILE "${TEMPLATES}/${f}" "${target}")
    message(STATUS "Station: wrote ${f}")
  endif()
endforeach()
