# Writes a file's bytes as a C++ array: cmake -DIN=FILE -DOUT=FILE.cpp -DNAME=kName -DHEADER=path.hpp -P
# embed_bytes.cmake. The array is NAME, its size NAME followed by "Size", both in namespace tesorivo.
file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _length)
math(EXPR _size "${_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " _bytes "${_bytes}")
file(WRITE "${OUT}.new"
  "// Made at build time from ${IN} by cmake/embed_bytes.cmake.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace tesorivo {\n\n"
  "const unsigned char ${NAME}[] = {\n    ${_bytes}\n};\n"
  "const std::size_t ${NAME}Size = ${_size};\n\n"
  "}  // namespace tesorivo\n")
file(RENAME "${OUT}.new" "${OUT}")
