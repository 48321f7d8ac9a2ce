#include "apps/program/start_note.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "machine/text_dump.hpp"

namespace tesorivo {
namespace {

std::string rowText(const ScreenMemory& screen, int row) {
  std::string text;
  for (int column = 1; column <= kColumns; ++column)
    text += static_cast<char>(screen.cell(row, column).character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(StartNote, TheNoteIsBrokenAtSpacesBetweenTheHeadingAndTheKeyLine) {
  ScreenMemory screen;
  screen.reset(ScreenSetup::Graphics640x480);
  const std::string folder = "/home/utente/" + std::string(90, 'x') + "/città";
  writeNoteScreen(screen, "first run: made the drive C: folder " + folder + " with the sample book");
  EXPECT_EQ(screen.setup(), ScreenSetup::Text80x25);
  // 76 characters a line from column 3; the folder's name is longer than a line, so it is cut.
  const std::string folderCp850 = "/home/utente/" + std::string(90, 'x') + "/citt\x85";
  EXPECT_EQ(rowText(screen, 2), "  Tesorivo");
  EXPECT_EQ(rowText(screen, 3), "");
  EXPECT_EQ(rowText(screen, 4), "  First run: made the drive C: folder");
  EXPECT_EQ(rowText(screen, 5), "  " + folderCp850.substr(0, 76));
  EXPECT_EQ(rowText(screen, 6), "  " + folderCp850.substr(76) + " with the sample book");
  EXPECT_EQ(rowText(screen, 7), "");
  EXPECT_EQ(rowText(screen, 8), "  Press a key to start.");
  EXPECT_EQ(screen.cell(8, 3).colour, 14);
}

// Hands over one batch of keys at each takeInput and remembers what it was shown.
class KeysInBatches final : public Device {
 public:
  explicit KeysInBatches(std::deque<std::vector<KeyText>> batches) : batches_(std::move(batches)) {}
  Ticks now() override { return 0; }
  void takeInput(KeyboardQueue& keys, Ticks deadline) override {
    deadlines.push_back(deadline);
    if (batches_.empty()) throw HostStop{ExitStatus::KeysRanOut};
    for (KeyText& key : batches_.front()) keys.push(std::move(key));
    batches_.pop_front();
  }
  void present(const ScreenMemory& screen, const DisplayHints&, Moment) override {
    shown.push_back(textDump(screen));
  }
  std::vector<Ticks> deadlines;
  std::vector<std::string> shown;

 private:
  std::deque<std::vector<KeyText>> batches_;
};

TEST(StartNote, KeysTypedBeforeItGoToTheProgramAndTheKeyThatEndsItDoesNot) {
  // y came with the x that ends the note (a busy machine hands keys over together): the program's.
  KeysInBatches device({{"a", "b"}, {}, {"x", "y"}, {"never taken"}});
  ScreenMemory screen;
  KeyboardQueue program;
  showNoteUntilKey(device, screen, program, "first run: made it");
  // First a look at what is there, then waits without a limit until a key comes.
  EXPECT_EQ(device.deadlines, (std::vector<Ticks>{kNoWait, kNoDeadline, kNoDeadline}));
  ASSERT_EQ(program.size(), 3u);
  EXPECT_EQ(program.take(), "a");
  EXPECT_EQ(program.take(), "b");
  EXPECT_EQ(program.take(), "y");
  ASSERT_FALSE(device.shown.empty());
  EXPECT_NE(device.shown.front().find("First run: made it"), std::string::npos);
  // The program starts on a blank screen, as on a new machine.
  EXPECT_EQ(textDump(screen), textDump(ScreenMemory()));
}

TEST(StartNote, CtrlCAtTheNoteEndsTheRunAsAHostStop) {
  KeysInBatches device({{}, {key::character(key::kCtrlC), "x"}});
  ScreenMemory screen;
  KeyboardQueue program;
  try {
    showNoteUntilKey(device, screen, program, "first run");
    FAIL() << "Ctrl+C did not stop the run";
  } catch (const HostStop& stop) {
    EXPECT_EQ(stop.exitStatus, ExitStatus::Stopped);
  }
  EXPECT_TRUE(program.empty());
}

}  // namespace
}  // namespace tesorivo
