/*
 * Loads the account files of the fixture books from the repository into memory and hands out their
 * bytes and names. The first request reads all four books, and later ones return references to the
 * same strings, so a missing book stops the process whichever fixture was asked for.
 */
#include "soak/fixture_books.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef TESORIVO_SOURCE_DIR
#error "TESORIVO_SOURCE_DIR names the repository, where the fixture books are"
#endif

namespace tesorivo::soak {

namespace {

const char* pathOf(Fixture fixture) {
  switch (fixture) {
    case Fixture::Sample:
      return TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS";
    case Fixture::Empty:
      return TESORIVO_SOURCE_DIR "/tests/data/books/empty.nls";
    case Fixture::Full:
      return TESORIVO_SOURCE_DIR "/tests/data/books/full.nls";
    case Fixture::Extremes:
      return TESORIVO_SOURCE_DIR "/tests/data/books/extremes.nls";
  }
  return "";
}

std::string load(Fixture fixture) {
  std::ifstream in(pathOf(fixture), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A file that did not open leaves the stream failed; an empty one does not, so its size is
  // tested too.
  if (!in || bytes.str().empty()) {
    std::fprintf(stderr, "cannot read the fixture book %s\n", pathOf(fixture));
    std::abort();
  }
  return bytes.str();
}

}  // namespace

std::string_view fixtureName(Fixture fixture) {
  switch (fixture) {
    case Fixture::Sample:
      return "sample";
    case Fixture::Empty:
      return "empty";
    case Fixture::Full:
      return "full";
    case Fixture::Extremes:
      return "extremes";
  }
  return "";
}

const std::string& fixtureBytes(Fixture fixture) {
  // The order must follow the enumerators of Fixture, whose values index the array: Full is 2, the
  // third entry.
  static const std::string books[] = {load(Fixture::Sample), load(Fixture::Empty), load(Fixture::Full),
                                      load(Fixture::Extremes)};
  return books[static_cast<int>(fixture)];
}

}  // namespace tesorivo::soak
