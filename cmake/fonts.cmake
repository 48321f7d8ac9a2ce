# The CP850 console fonts, embedded into the program at build time. Both builds include this file:
# the native one (CMakeLists.txt) and the WebAssembly one (web/CMakeLists.txt), each with its own way
# of building tools/embed_font.cpp for the machine that builds.
get_filename_component(_tesorivo_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(_default_font_dir "${_tesorivo_root}/.deps/consolefonts")
if(EXISTS "/usr/share/consolefonts/cp850-8x8.psf.gz")
  set(_default_font_dir "/usr/share/consolefonts")
endif()
set(TESORIVO_FONT_DIR "${_default_font_dir}" CACHE PATH "Folder holding cp850-8x8.psf.gz and cp850-8x16.psf.gz")
set(TESORIVO_FONTS "${TESORIVO_FONT_DIR}/cp850-8x8.psf.gz" "${TESORIVO_FONT_DIR}/cp850-8x16.psf.gz")
foreach(_font ${TESORIVO_FONTS})
  if(NOT EXISTS "${_font}")
    message(FATAL_ERROR "${_font} not found: run scripts/setup first, or set TESORIVO_FONT_DIR")
  endif()
endforeach()

# Sets out_var to the generated source that holds the fonts, made by the embedding program `command`;
# the remaining arguments are what that step depends on besides the fonts (the program's target).
function(tesorivo_font_source out_var command)
  set(_font_cpp "${CMAKE_CURRENT_BINARY_DIR}/generated/font_data.cpp")
  add_custom_command(
    OUTPUT "${_font_cpp}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
    COMMAND "${command}" ${TESORIVO_FONTS} "${_font_cpp}"
    DEPENDS ${ARGN} ${TESORIVO_FONTS}
    COMMENT "Embedding the CP850 console fonts")
  set(${out_var} "${_font_cpp}" PARENT_SCOPE)
endfunction()
