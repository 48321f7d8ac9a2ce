# The core: everything under src/ but what touches the real computer (the devices of src/hosts/ and
# the programs of src/apps/ that wire them to it), on the C++ standard library alone. The native and
# the WebAssembly build both make it here, so a new folder of the program reaches both.
function(tesorivo_core_library root font_cpp)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${root}/src/*.cpp")
  list(FILTER _sources EXCLUDE REGEX "/src/(hosts|apps)/")
  add_library(tesorivo_core STATIC ${_sources} "${font_cpp}")
  target_include_directories(tesorivo_core PUBLIC "${root}/src")
  target_compile_options(tesorivo_core PRIVATE -Wall -Wextra)
endfunction()
