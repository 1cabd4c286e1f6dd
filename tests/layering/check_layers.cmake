# Fails when a source file includes a header of a layer above its own.
# Run as: cmake -DROOT=<source tree> -P check_layers.cmake
#
# Each rule names the folders it covers and a pattern of the included
# paths those folders must not name.  Lower layers reach what they need
# through headers of their own; the upper layers implement them.
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "ROOT (the source tree) is not set")
endif()

set(violations "")

# Appends to `violations` every quoted include of the files that matches
# the forbidden pattern.
function(check_files rule files forbidden)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      if(included MATCHES "${forbidden}")
        file(RELATIVE_PATH rel ${ROOT} ${file})
        list(APPEND violations "${rel} includes \"${included}\" (${rule})")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

function(sources_under out)
  set(found "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE in_dir ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.hpp ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.c)
    list(APPEND found ${in_dir})
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The core's transport, message and discovery layers sit below the engine.
sources_under(below_engine core/src/disc core/src/mig core/src/netio)
check_files("below the engine" "${below_engine}" "(^|/)pres/|(^|/)qolvcore/pres_|^\\.\\./pres/")

# Their public headers use the base records, not the engine's.
foreach(name netio transport disc mig)
  if(EXISTS ${ROOT}/core/include/qolvcore/${name}.h)
    list(APPEND base_headers ${ROOT}/core/include/qolvcore/${name}.h)
  endif()
endforeach()
check_files("public header below the engine" "${base_headers}" "qolvcore/pres_types\\.h")

# The core knows nothing of the libraries built on it.
sources_under(core_files core)
check_files("core below the libraries" "${core_files}"
            "^dds_c/|^(domain|publication|subscription|topic|infrastructure|qos|runtime|typecode)/")

# The C library's common layers sit below its entities.
sources_under(c_common dds_c/src/infrastructure dds_c/src/qos dds_c/src/runtime dds_c/src/typecode)
check_files("common layer below the entities" "${c_common}"
            "(^|/)(domain|publication|subscription|topic)/")

# The C++ interface sits above the C library and the core: nothing below
# it includes its headers.
sources_under(below_cpp core dds_c)
check_files("below the C++ interface" "${below_cpp}" "^(dds|zuv)/")

list(LENGTH violations count)
if(count GREATER 0)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} include(s) reach a layer above:\n  ${text}")
endif()
message(STATUS "layering: every include reaches down")
