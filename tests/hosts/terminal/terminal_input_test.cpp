/*
 * Checks how the bytes a terminal sends are cut into keys, reports, and sequences that are
 * skipped. Each call of decodeTerminalInput looks at the front of the bytes it is given and
 * returns one step: a status, the number of bytes used up, and the key or report found. Its second
 * argument says whether the bytes are all there is: with false an unfinished sequence gives
 * NeedMore, with true it must be settled at once. The caller holds the unread bytes and drops the
 * consumed ones before it calls again, which is the loop keysOf runs. The length of the wait
 * before true may be passed is computed apart, by pendingInputWaitLeft.
 */
#include "hosts/terminal/terminal_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/escape_delay.hpp"
#include "support/host_support.hpp"

namespace tesorivo {
namespace {

// Every key in the bytes, taken as all there is (as once the lone-Esc wait is over).
std::vector<std::string> keysOf(std::string_view bytes) {
  std::vector<std::string> keys;
  while (!bytes.empty()) {
    const InputStep step = decodeTerminalInput(bytes, true);
    // With the flag true there is nothing left to wait for, so NeedMore would leave a caller stuck
    // on these bytes.
    EXPECT_NE(step.status, InputStep::NeedMore);
    EXPECT_GT(step.consumed, 0u);
    // EXPECT_GT records a failure but lets the test go on, so without this break a step that
    // consumes nothing would loop for ever.
    if (step.consumed == 0) break;
    // Report and Skipped steps use up bytes but add nothing here. The tests below rely on this to
    // show that an answer or an unknown sequence types no key.
    if (step.status == InputStep::Key) keys.push_back(test::keyCodes(step.key));
    bytes.remove_prefix(step.consumed);
  }
  return keys;
}

// One whole sequence and the one key it must give. The terminal's name only labels a failure.
struct SequenceCase {
  const char* terminal;
  std::string bytes;
  KeyText expected;
};

TEST(TerminalInput, EscapeSequencesOfTheCommonTerminalsGiveTheWindowsKeyTexts) {
  // The number after the semicolon is the modifier: 5 is Ctrl, so ESC[D gives 75 but ESC[1;5D
  // gives 115. Shift, 2, changes nothing for Up, and ESC[1;2A gives 72 like ESC[A. The function
  // key numbers have a gap, as 15 gives 63 and 17 gives the next code, 64.
  const std::vector<SequenceCase> cases = {
      {"xterm", "\x1b[A", key::extended(72)},
      {"xterm", "\x1b[B", key::extended(80)},
      {"xterm", "\x1b[C", key::extended(77)},
      {"xterm", "\x1b[D", key::extended(75)},
      {"xterm", "\x1b[H", key::extended(71)},
      {"xterm", "\x1b[F", key::extended(79)},
      {"xterm application cursor", "\x1bOA", key::extended(72)},
      {"xterm application cursor", "\x1bOH", key::extended(71)},
      {"xterm application cursor", "\x1bOF", key::extended(79)},
      {"xterm", "\x1bOP", key::extended(59)},
      {"xterm", "\x1bOS", key::extended(62)},
      {"xterm", "\x1b[15~", key::extended(63)},
      {"xterm", "\x1b[17~", key::extended(64)},
      {"xterm", "\x1b[21~", key::extended(68)},
      {"xterm", "\x1b[1;5D", key::extended(115)},
      {"xterm", "\x1b[1;5C", key::extended(116)},
      {"xterm", "\x1b[1;5F", key::extended(117)},
      {"xterm Shift+Up", "\x1b[1;2A", key::extended(72)},
      {"xterm Shift+Tab", "\x1b[Z", key::extended(15)},
      {"VT220", "\x1b[1~", key::extended(71)},
      {"VT220", "\x1b[2~", key::extended(82)},
      {"VT220", "\x1b[3~", key::extended(83)},
      {"VT220", "\x1b[4~", key::extended(79)},
      {"VT220", "\x1b[5~", key::extended(73)},
      {"VT220", "\x1b[6~", key::extended(81)},
      {"VT220", "\x1b[11~", key::extended(59)},
      {"tmux/screen Ctrl+End", "\x1b[4;5~", key::extended(117)},
      {"Linux console F1", "\x1b[[A", key::extended(59)},
      {"Linux console F5", "\x1b[[E", key::extended(63)},
      {"rxvt Home", "\x1b[7~", key::extended(71)},
      {"rxvt End", "\x1b[8~", key::extended(79)},
      {"rxvt Ctrl+End", "\x1b[8^", key::extended(117)},
      {"rxvt Ctrl+Left", "\x1bOd", key::extended(115)},
      {"rxvt Ctrl+Right", "\x1bOc", key::extended(116)},
      {"keypad Enter", "\x1bOM", key::character(13)},
  };
  for (const SequenceCase& c : cases) {
    // False is passed on purpose: a complete sequence must be known as a key at once, without
    // waiting to see whether more bytes follow.
    const InputStep step = decodeTerminalInput(c.bytes, false);
    // substr(1) leaves the Esc byte out of the message, so that a failure prints "[A" and does not
    // move the cursor of the terminal showing it.
    EXPECT_EQ(step.status, InputStep::Key) << c.terminal << " " << c.bytes.substr(1);
    EXPECT_EQ(step.consumed, c.bytes.size()) << c.terminal << " " << c.bytes.substr(1);
    EXPECT_EQ(test::keyCodes(step.key), test::keyCodes(c.expected)) << c.terminal << " " << c.bytes.substr(1);
  }
}

TEST(TerminalInput, SingleBytesAreThePcCharacterKeys) {
  EXPECT_EQ(keysOf("\r"), std::vector<std::string>{test::keyCodes(key::character(13))});
  EXPECT_EQ(keysOf("\x7f"), std::vector<std::string>{test::keyCodes(key::character(8))});  // Backspace as DEL
  EXPECT_EQ(keysOf("\x08"), std::vector<std::string>{test::keyCodes(key::character(8))});
  EXPECT_EQ(keysOf("\t"), std::vector<std::string>{test::keyCodes(key::character(9))});
  EXPECT_EQ(keysOf("\x03"), std::vector<std::string>{test::keyCodes(key::character(3))});   // Ctrl+C
  EXPECT_EQ(keysOf("\x1a"), std::vector<std::string>{test::keyCodes(key::character(26))});  // Ctrl+Z
  // The length is given because a plain literal would end at its NUL and reach keysOf as no bytes
  // at all.
  EXPECT_EQ(keysOf(std::string("\0", 1)), std::vector<std::string>{test::keyCodes(key::extended(3))});
  EXPECT_EQ(keysOf("s1"), (std::vector<std::string>{test::keyCodes(key::character('s')),
                                                    test::keyCodes(key::character('1'))}));
}

TEST(TerminalInput, Utf8BecomesCp850AndLatin1BytesAreUnderstoodToo) {
  // Two UTF-8 bytes, C3 A0, must come out as one key with the CP850 code 133, not as two.
  EXPECT_EQ(keysOf("à"), std::vector<std::string>{test::keyCodes(key::character(133))});
  EXPECT_EQ(keysOf("ù"), std::vector<std::string>{test::keyCodes(key::character(151))});
  EXPECT_TRUE(keysOf("€").empty());  // not in CP850: no key
  // E0 would open a three-byte UTF-8 character, but x cannot continue one. E0 is then read alone
  // as the Latin-1 à, and x must survive as the next key.
  EXPECT_EQ(keysOf("\xe0x"), (std::vector<std::string>{test::keyCodes(key::character(133)),
                                                       test::keyCodes(key::character('x'))}));
  // Half a character waits for the rest.
  EXPECT_EQ(decodeTerminalInput("\xc3", false).status, InputStep::NeedMore);
  EXPECT_EQ(decodeTerminalInput("\xe2\x82", false).status, InputStep::NeedMore);
}

TEST(TerminalInput, AnEscNothingFollowsIsTheEscKey) {
  // Each of these could still grow into a longer sequence, so none may be settled while the flag
  // is false. The same single Esc byte becomes a key below only because the flag is true.
  EXPECT_EQ(decodeTerminalInput("\x1b", false).status, InputStep::NeedMore);
  EXPECT_EQ(decodeTerminalInput("\x1b[", false).status, InputStep::NeedMore);
  EXPECT_EQ(decodeTerminalInput("\x1b[1;5", false).status, InputStep::NeedMore);
  EXPECT_EQ(decodeTerminalInput("\x1bO", false).status, InputStep::NeedMore);
  const InputStep lone = decodeTerminalInput("\x1b", true);
  EXPECT_EQ(lone.status, InputStep::Key);
  EXPECT_EQ(lone.consumed, 1u);
  EXPECT_EQ(test::keyCodes(lone.key), test::keyCodes(key::character(27)));
  // Esc and then "[" typed slowly: two keys.
  EXPECT_EQ(keysOf("\x1b["), (std::vector<std::string>{test::keyCodes(key::character(27)),
                                                       test::keyCodes(key::character('['))}));
  // Esc pressed twice.
  EXPECT_EQ(keysOf("\x1b\x1b"), (std::vector<std::string>{test::keyCodes(key::character(27)),
                                                          test::keyCodes(key::character(27))}));
  // Esc followed at once by a sequence: the first Esc stands alone.
  EXPECT_EQ(keysOf("\x1b\x1b[A"), (std::vector<std::string>{test::keyCodes(key::character(27)),
                                                            test::keyCodes(key::extended(72))}));
}

TEST(TerminalInput, ALoneEscWaitsTheEscapeDelay) {
  struct Case {
    // Times in milliseconds: when the bytes arrived, the present, the delay allowed, and the wait
    // that should be left.
    std::int64_t arrived, now, delay, left;
  };
  // What is left is the delay less the time already waited, and never below zero. Arrived at 1000
  // with a delay of 500, at 1200 there are 500 - 200 = 300 left. At 5000 the default delay is long
  // past and the result is 0, not a negative number. The last row checks that the largest 32-bit
  // delay comes through whole.
  const std::vector<Case> cases = {
      {1000, 1000, kDefaultEscapeDelayMillis, 50},
      {1000, 1049, kDefaultEscapeDelayMillis, 1},
      {1000, 1050, kDefaultEscapeDelayMillis, 0},
      {1000, 5000, kDefaultEscapeDelayMillis, 0},
      {1000, 1000, 0, 0},  // ESCDELAY=0: taken at once
      {1000, 1200, 500, 300},
      {0, 0, 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pendingInputWaitLeft(c.arrived, c.now, c.delay), c.left) << c.now << " " << c.delay;
  }
}

TEST(TerminalInput, MetaSendsEscapeForAltLetters) {
  // Esc directly before a letter is one Alt key, even with the flag true, unlike Esc before "[" or
  // "_", which splits into two keys when nothing follows.
  EXPECT_EQ(keysOf("\x1bx"), std::vector<std::string>{test::keyCodes(key::extended(45))});
  EXPECT_EQ(keysOf("\x1bS"), std::vector<std::string>{test::keyCodes(key::extended(31))});
}

TEST(TerminalInput, UnknownSequencesAreSkippedWholeAndWhatFollowsStillCounts) {
  // The marks a terminal puts around pasted text are dropped, while the text between them is still
  // typed.
  EXPECT_EQ(keysOf("\x1b[200~ab\x1b[201~"), (std::vector<std::string>{test::keyCodes(key::character('a')),
                                                                      test::keyCodes(key::character('b'))}));
  EXPECT_EQ(keysOf("\x1b[?1;2cq"), std::vector<std::string>{test::keyCodes(key::character('q'))});
  EXPECT_EQ(keysOf("\x1b[99~"), std::vector<std::string>{});
  EXPECT_EQ(keysOf("\x1b[24;80R"), std::vector<std::string>{});  // a cursor report, not F3
  // The unknown sequence takes in its final z. Were only Esc and O dropped, z would be typed
  // before k.
  EXPECT_EQ(keysOf("\x1bOzk"), std::vector<std::string>{test::keyCodes(key::character('k'))});
}

// The answers to the questions the host asks at the start, told apart from keys, whatever comes
// around them.
TEST(TerminalInput, TheTerminalsAnswersAreReportsNeverKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    TerminalReport::Kind kind;
    // Compared with the report's sixel for DeviceAttributes and with its ok for KittyGraphics. The
    // other kinds put false here and do not check it.
    bool sixelOrOk;
    int a, b,
        c;  // the numbers it carries: height and width; item, width, height or registers; row and column
  };
  // In a device attributes answer the first number is the class and the rest are features, 4
  // meaning sixel. So "?63;1;2;4;..." has it, while in "?4;6" the 4 stands first and does not
  // count.
  const std::vector<Case> cases = {
      {"xterm -ti vt340", "\x1b[?63;1;2;4;6;9;15;16;22;28c", TerminalReport::DeviceAttributes, true, 0, 0, 0},
      {"a VT220 without sixel", "\x1b[?62;1;2;6;9;15;22c", TerminalReport::DeviceAttributes, false, 0, 0, 0},
      {"a VT132's class of 4 is no attribute", "\x1b[?4;6c", TerminalReport::DeviceAttributes, false, 0, 0,
       0},
      {"the text area", "\x1b[4;480;800t", TerminalReport::TextAreaPixels, false, 480, 800, 0},
      {"colour registers", "\x1b[?1;0;1024S", TerminalReport::GraphicsAttribute, false, 1, 0, 1024},
      {"the largest sixel image", "\x1b[?2;0;800;480S", TerminalReport::GraphicsAttribute, false, 2, 800,
       480},
      {"kitty: yes", "\x1b_Gi=31;OK\x1b\\", TerminalReport::KittyGraphics, true, 0, 0, 0},
      {"kitty: no", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", TerminalReport::KittyGraphics, false, 0, 0, 0},
      {"kitty, ended by BEL", "\x1b_Gi=31;OK\a", TerminalReport::KittyGraphics, true, 0, 0, 0},
      {"the cursor", "\x1b[23;2R", TerminalReport::CursorPosition, false, 23, 2, 0},
  };
  for (const Case& c : cases) {
    // The added q shows that the report ends where it should: it must neither be consumed nor
    // change the result.
    const InputStep step = decodeTerminalInput(c.bytes + "q", false);
    ASSERT_EQ(step.status, InputStep::Report) << c.what;
    EXPECT_EQ(step.consumed, c.bytes.size()) << c.what;
    const TerminalReport& r = step.report;
    EXPECT_EQ(r.kind, c.kind) << c.what;
    // Only the fields that belong to the expected kind are compared.
    switch (c.kind) {
      case TerminalReport::DeviceAttributes:
        EXPECT_EQ(r.sixel, c.sixelOrOk) << c.what;
        break;
      case TerminalReport::KittyGraphics:
        EXPECT_EQ(r.ok, c.sixelOrOk) << c.what;
        break;
      case TerminalReport::TextAreaPixels:
        EXPECT_EQ(r.heightPixels, c.a) << c.what;
        EXPECT_EQ(r.widthPixels, c.b) << c.what;
        break;
      case TerminalReport::GraphicsAttribute:
        EXPECT_EQ(r.item, c.a) << c.what;
        EXPECT_EQ(r.status, 0) << c.what;
        // Item 1 carries a single number, so "?1;0;1024" puts 1024 in value. Item 2 carries a
        // width and a height, so "?2;0;800;480" puts 800 in value and 480 in value2. The 0 between
        // is the status checked above.
        EXPECT_EQ(r.item == 1 ? r.value : r.value2, c.c) << c.what;
        if (r.item == 2) {
          EXPECT_EQ(r.value, c.b) << c.what;
        }
        break;
      case TerminalReport::CursorPosition:
        EXPECT_EQ(r.row, c.a) << c.what;
        EXPECT_EQ(r.column, c.b) << c.what;
        break;
    }
    // And among keys: the keys around it stay, nothing of it is typed.
    EXPECT_EQ(keysOf("a" + c.bytes + "b"), (std::vector<std::string>{test::keyCodes(key::character('a')),
                                                                     test::keyCodes(key::character('b'))}))
        << c.what;
  }
  // xterm's Ctrl+F3 has the form of a cursor report on the first row: it stays a key.
  EXPECT_EQ(decodeTerminalInput("\x1b[1;5R", false).status, InputStep::Key);
}

TEST(TerminalInput, AKittyAnswerCutShortWaitsAndIsDroppedOnceNothingFollows) {
  EXPECT_EQ(decodeTerminalInput("\x1b_", false).status, InputStep::NeedMore);
  EXPECT_EQ(decodeTerminalInput("\x1b_Gi=31;O", false).status, InputStep::NeedMore);
  // A final Esc may be the first half of the terminator, Esc and a backslash, so it has to wait as
  // well.
  EXPECT_EQ(decodeTerminalInput("\x1b_Gi=31;OK\x1b", false).status, InputStep::NeedMore);
  // Nothing more will come, so the unfinished answer is given up as a whole: Esc, the underscore
  // and the eight characters "Gi=31;OK" make the ten bytes consumed. If fewer were taken, the rest
  // would be typed as keys.
  const InputStep dropped = decodeTerminalInput("\x1b_Gi=31;OK", true);
  EXPECT_EQ(dropped.status, InputStep::Skipped);
  EXPECT_EQ(dropped.consumed, 10u);
  // An Esc that starts no string terminator ends it and starts a key of its own.
  EXPECT_EQ(keysOf("\x1b_Gi=31;OK\x1b[A"), std::vector<std::string>{test::keyCodes(key::extended(72))});
  // Esc and an underscore are still two keys; Alt+letters still one.
  EXPECT_EQ(keysOf("\x1b_"), (std::vector<std::string>{test::keyCodes(key::character(27)),
                                                       test::keyCodes(key::character('_'))}));
  // With x where a kitty answer has its G, no string is opened, and each byte is a key of its own.
  EXPECT_EQ(keysOf("\x1b_x"),
            (std::vector<std::string>{test::keyCodes(key::character(27)), test::keyCodes(key::character('_')),
                                      test::keyCodes(key::character('x'))}));
}

}  // namespace
}  // namespace tesorivo
