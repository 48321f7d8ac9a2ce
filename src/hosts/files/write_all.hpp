#pragma once
#include <cstddef>
#include <string_view>

namespace tesorivo {

using WriteCall = long (*)(int fd, const void* data, std::size_t size);
long hostWrite(int fd, const void* data, std::size_t size);

// Writes every byte, going on after interrupted and partial writes, and waiting while a
// non-blocking descriptor is full. 0, or the error number (ENOSPC when the host takes nothing).
// Safe in a signal handler with hostWrite.
int writeAll(int fd, std::string_view bytes, WriteCall write = hostWrite);

}  // namespace tesorivo
