# Writes OUTPUT, the seal of the displays' module MODULE as the build made it (its size and its
# SHA-256), which the executable checks before it loads a module: run as cmake -P after the module is
# linked. The file is written only when the seal changes.
file(SIZE "${MODULE}" _size)
file(SHA256 "${MODULE}" _digest)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " _bytes "${_digest}")
set(_text "// Made by the build (cmake/module_seal.cmake) from the displays' module it linked.
#include \"apps/program/display_loader.hpp\"

namespace tesorivo {

const ModuleSeal kDisplayModuleSeal = {${_size}u, {${_bytes}}};

}  // namespace tesorivo
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" _old)
  if(_old STREQUAL _text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${_text}")
