/*
 * Runs parseKeyScript over a table of accepted scripts and a table of rejected ones, then checks
 * how barriers group keys and how keyScriptText turns keys back into script text. A successful
 * parse gives the keys before the first barrier as typeAhead and each later group inside its
 * barrier; a failed one gives an empty optional and fills the KeyScriptError passed in. Expected
 * keys are built with ch and ext, so the tables state CP850 codes and scan codes directly. The
 * last test closes the loop by parsing what keyScriptText wrote.
 */
#include "machine/key_script.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "machine/cp850.hpp"

namespace tesorivo {
namespace {

KeyText ch(int code) { return key::character(static_cast<std::uint8_t>(code)); }
KeyText ext(int scan) { return key::extended(static_cast<std::uint8_t>(scan)); }

// The script with its bytes outside printable ASCII escaped, to name a case.
std::string shown(std::string_view script) {
  std::string out;
  // Taken as unsigned, a byte such as 0xC3 prints as \xC3; a signed char would be widened with its
  // sign and print as FFFFFFC3, cut short by the buffer.
  for (unsigned char c : script) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

struct KeysCase {
  const char* script;
  std::vector<KeyText> keys;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeysCase.
void PrintTo(const KeysCase& c, std::ostream* os) { *os << '"' << shown(c.script) << '"'; }

class KeyScriptKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeyScriptKeys, TypesTheKeysItStandsFor) {
  KeyScriptError error;
  const std::optional<KeyScript> script = parseKeyScript(GetParam().script, error);
  // Stops here on a failed parse, since the lines below dereference the optional.
  ASSERT_TRUE(script) << describe(error);
  EXPECT_EQ(script->typeAhead, GetParam().keys);
  EXPECT_TRUE(script->barriers.empty());
}

// Cases are named by index because a test name may hold only letters, digits and underscores. In
// the brace case, "{{" types one brace and a lone "}" types itself, so "{{ENTER}" gives seven
// plain characters, not Enter.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyScriptKeys,
    ::testing::Values(
        KeysCase{"", {}}, KeysCase{"aZ 1.", {ch('a'), ch('Z'), ch(' '), ch('1'), ch('.')}},
        // Line ends of every kind type nothing; a tab types Tab.
        KeysCase{"a\nb\r\nc\rd\te", {ch('a'), ch('b'), ch('c'), ch('d'), ch(9), ch('e')}},
        // UTF-8 letters type their CP850 codes.
        KeysCase{"àù", {ch(133), ch(151)}}, KeysCase{"é│┌", {ch(130), ch(179), ch(218)}},
        KeysCase{"{ENTER}{ESC}{BS}{TAB}", {ch(13), ch(27), ch(8), ch(9)}},
        KeysCase{"{UP}{DOWN}{LEFT}{RIGHT}", {ext(72), ext(80), ext(75), ext(77)}},
        KeysCase{"{HOME}{END}{PGUP}{PGDN}{INS}{DEL}", {ext(71), ext(79), ext(73), ext(81), ext(82), ext(83)}},
        KeysCase{"{F1}{F10}", {ext(59), ext(68)}},
        KeysCase{"{CTRL+LEFT}{CTRL+RIGHT}{CTRL+END}", {ext(115), ext(116), ext(117)}},
        KeysCase{"{CTRL+A}{CTRL+C}{CTRL+Z}", {ch(1), ch(3), ch(26)}},
        KeysCase{"{{}{{ENTER}",
                 {ch('{'), ch('}'), ch('{'), ch('E'), ch('N'), ch('T'), ch('E'), ch('R'), ch('}')}},
        // A byte order mark from an editor types nothing.
        KeysCase{"\xEF\xBB\xBFx", {ch('x')}}),
    [](const auto& info) { return std::to_string(info.index); });

// A barrier owns the keys after it up to the next barrier. The first SNAP is followed at once by
// another, so its group is empty; IDLE makes a barrier with an empty snapshot name, and the line
// end after it adds no key.
TEST(KeyScript, BarriersSplitTheKeysIntoTypeAheadAndGroups) {
  KeyScriptError error;
  const std::optional<KeyScript> script =
      parseKeyScript("ab{SNAP:logo}{SNAP:Title_2-b}1{ENTER}{IDLE}\n{ESC}", error);
  ASSERT_TRUE(script) << describe(error);
  EXPECT_EQ(script->typeAhead, (std::vector<KeyText>{ch('a'), ch('b')}));
  ASSERT_EQ(script->barriers.size(), 3u);
  EXPECT_EQ(script->barriers[0].snapshotName, "logo");
  EXPECT_TRUE(script->barriers[0].keys.empty());
  EXPECT_EQ(script->barriers[1].snapshotName, "Title_2-b");
  EXPECT_EQ(script->barriers[1].keys, (std::vector<KeyText>{ch('1'), ch(13)}));
  EXPECT_EQ(script->barriers[2].snapshotName, "");
  EXPECT_EQ(script->barriers[2].keys, (std::vector<KeyText>{ch(27)}));
}

struct ErrorCase {
  const char* script;
  int line;
  int column;
  const char* messagePart;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << '"' << shown(c.script) << '"'; }

class KeyScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(KeyScriptErrors, NameLineAndColumn) {
  KeyScriptError error;
  EXPECT_FALSE(parseKeyScript(GetParam().script, error));
  EXPECT_EQ(error.line, GetParam().line) << describe(error);
  EXPECT_EQ(error.column, GetParam().column) << describe(error);
  EXPECT_NE(error.message.find(GetParam().messagePart), std::string::npos) << error.message;
}

// A line end inside braces leaves the name unclosed, and the error points at the opening brace,
// not at the line end.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyScriptErrors,
    ::testing::Values(ErrorCase{"ab{ENTRE}", 1, 3, "{ENTRE}"},
                      ErrorCase{"x\n\nàà{F11}", 3, 3, "{F11}"},  // columns count characters, not bytes
                      ErrorCase{"{enter}", 1, 1, "unknown"},     // names are upper case
                      ErrorCase{"{}", 1, 1, "unknown"}, ErrorCase{"a\r\nb{ENTER", 2, 2, "unclosed"},
                      ErrorCase{"{ENTER\n}", 1, 1, "unclosed"}, ErrorCase{"{SNAP:}", 1, 1, "snapshot name"},
                      ErrorCase{"{SNAP:a/b}", 1, 1, "snapshot name"},
                      ErrorCase{"{SNAP:..}", 1, 1, "snapshot name"},
                      ErrorCase{"ok\xC3", 1, 3, "UTF-8"},        // cut short
                      ErrorCase{"ok\xC0\xAF", 1, 3, "UTF-8"},    // overlong
                      ErrorCase{"\xED\xA0\x80", 1, 1, "UTF-8"},  // a surrogate
                      ErrorCase{"\xFF", 1, 1, "UTF-8"},
                      ErrorCase{"\n\xE2\x82\xAC", 2, 1, "U+20AC"},  // the euro sign: CP850 lacks it
                      ErrorCase{"a\x07", 1, 2, "U+0007"},           // control characters other than tab
                      ErrorCase{"\xE4\xB8\xAD", 1, 1, "CP850"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(KeyScript, KeyTextsWriteBackAsScriptText) {
  EXPECT_EQ(keyScriptText(ch('a')), "a");
  EXPECT_EQ(keyScriptText(ch(133)), "à");
  EXPECT_EQ(keyScriptText(ch('{')), "{{");
  EXPECT_EQ(keyScriptText(ch(13)), "{ENTER}");
  EXPECT_EQ(keyScriptText(ch(3)), "{CTRL+C}");
  EXPECT_EQ(keyScriptText(ext(68)), "{F10}");
  EXPECT_EQ(keyScriptText(ext(116)), "{CTRL+RIGHT}");
  // Every key a script can type reads back as itself.
  std::string all;
  // Code 10 must not be written as a raw line end, which types nothing and would leave fewer than
  // 255 keys.
  for (int code = 1; code < 256; ++code) all += keyScriptText(ch(code));
  KeyScriptError error;
  const std::optional<KeyScript> script = parseKeyScript(all, error);
  ASSERT_TRUE(script) << describe(error);
  ASSERT_EQ(script->typeAhead.size(), 255u);
  // Codes start at 1 and indexes at 0, so code 133 is at index 132.
  for (int code = 1; code < 256; ++code) EXPECT_EQ(script->typeAhead[code - 1], ch(code)) << code;
}

}  // namespace
}  // namespace tesorivo
