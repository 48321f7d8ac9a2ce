/*
 * Feeds command lines to parseHostOptions and checks the HostOptions it fills or its refusal. The
 * parse helper turns a list of strings into the argc and argv a program would get, and keeps the
 * parser's messages out of the test output. Each command line gets a fresh HostOptions, so no
 * value can carry over from an earlier one.
 */
#include "hosts/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesorivo {
namespace {

// argv points into the strings of args, so the program name has to be inserted before the pointers
// are collected: a later insert would move the strings. The closing null pointer is not counted in
// the size passed as argc. The capture of stderr must be ended before returning, since a second
// one cannot start while it is open.
bool parse(std::vector<std::string> args, HostOptions& options) {
  args.insert(args.begin(), "tesorivo");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStderr();
  const bool ok = parseHostOptions(static_cast<int>(args.size()), argv.data(), options);
  testing::internal::GetCapturedStderr();
  return ok;
}

TEST(HostOptions, EveryValueComesAfterAnEqualsSignOrAsTheNextArgument) {
  const std::vector<std::vector<std::string>> forms = {
      {"--scale=2", "--drive-c=/d", "--display=window", "--screenshot-dir=shots", "--keys=k",
       "--snapshot-dir=s", "--screenshot=a.png", "--text-dump=t"},
      {"--scale", "2", "--drive-c", "/d", "--display", "window", "--screenshot-dir", "shots", "--keys", "k",
       "--snapshot-dir", "s", "--screenshot", "a.png", "--text-dump", "t"},
  };
  for (const auto& args : forms) {
    HostOptions options;
    // The size tells the two forms apart in a failure: 8 arguments with equals signs, 16 without.
    ASSERT_TRUE(parse(args, options)) << args.size();
    EXPECT_EQ(options.scale, 2);
    EXPECT_EQ(options.driveC, std::filesystem::path("/d"));
    EXPECT_EQ(options.display, "window");
    EXPECT_EQ(options.screenshotDir, std::filesystem::path("shots"));
    EXPECT_EQ(options.keys, std::filesystem::path("k"));
    EXPECT_EQ(options.snapshotDir, std::filesystem::path("s"));
    EXPECT_EQ(options.screenshot, std::filesystem::path("a.png"));
    EXPECT_EQ(options.textDump, std::filesystem::path("t"));
  }
  // The next argument is the value even when it looks like an option.
  HostOptions odd;
  ASSERT_TRUE(parse({"--drive-c", "--help"}, odd));
  EXPECT_EQ(odd.driveC, std::filesystem::path("--help"));
  EXPECT_FALSE(odd.help);
}

TEST(HostOptions, ShortHelpAndVersion) {
  HostOptions options;
  ASSERT_TRUE(parse({"-h"}, options));
  EXPECT_TRUE(options.help);
  HostOptions version;
  ASSERT_TRUE(parse({"-V"}, version));
  EXPECT_TRUE(version.version);
}

// A scale must be a whole number in range: 0 and 17 are outside it, 2x has a trailing letter, and
// the row of nines does not fit in 64 bits. The other cases are a missing value, an unknown
// display or option, a stray file name, and a value given to --help, which takes none.
TEST(HostOptions, RefusesWhatItCannotTake) {
  const std::vector<std::vector<std::string>> bad = {
      {"--scale"},       {"--scale="},   {"--scale", "0"},
      {"--scale=17"},    {"--scale=2x"}, {"--scale=99999999999999999999"},
      {"--display=tty"}, {"--drive-c"},  {"--unknown"},
      {"--unknown=1"},   {"-x"},         {"file.nls"},
      {"--help=1"},
  };
  for (const auto& args : bad) {
    HostOptions options;
    EXPECT_FALSE(parse(args, options)) << args.front();
  }
}

}  // namespace
}  // namespace tesorivo
