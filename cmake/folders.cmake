# A folder of src/ as a build target of its own: the sources in the folder itself (not those of the
# folders inside it) but the files named after EXCEPT, so each folder of the layering table is one
# target, for the native and the WebAssembly build alike. `type` is STATIC, OBJECT or MODULE.
function(tesorivo_folder_library target type root folder)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "EXCEPT")
  file(GLOB _sources CONFIGURE_DEPENDS "${root}/src/${folder}/*.cpp")
  foreach(_name ${arg_EXCEPT})
    list(REMOVE_ITEM _sources "${root}/src/${folder}/${_name}")
  endforeach()
  add_library(${target} ${type} ${_sources})
  target_include_directories(${target} PRIVATE "${root}/src")
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
