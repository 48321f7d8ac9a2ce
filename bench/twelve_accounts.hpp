#pragma once
// Twelve current accounts of the kind the program compares (lire, yearly rates in percent), as
// their account file: the book of the chart and report benchmarks.
#include <fstream>
#include <iterator>
#include <string>

namespace tesorivo {

inline std::string twelveAccountsBytes() {
  std::ifstream in(TESORIVO_BENCH_BOOK, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tesorivo
