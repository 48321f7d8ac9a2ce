#pragma once
// The account books the whole-program fuzz target and the soak start from.
#include <iterator>
#include <string>
#include <string_view>

namespace tesorivo::soak {

enum class Fixture {
  Sample,    // the sample book shipped with the program
  Empty,     // no record and no name
  Full,      // 51 records, both name tables full
  Extremes,  // the largest and smallest doubles, fields that overflow, names the writer must quote
};
inline constexpr Fixture kFixtures[] = {Fixture::Sample, Fixture::Empty, Fixture::Full, Fixture::Extremes};
inline constexpr int kFixtureCount = static_cast<int>(std::size(kFixtures));

std::string_view fixtureName(Fixture fixture);
// The bytes of the fixture's account file, read once from the repository.
const std::string& fixtureBytes(Fixture fixture);

}  // namespace tesorivo::soak
