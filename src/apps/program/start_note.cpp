#include "apps/program/start_note.hpp"

#include <string>

#include "hosts/common/texts.hpp"
#include "hosts/display/window_overlay.hpp"

namespace tesorivo {

namespace {

constexpr std::string_view kHeading = "Tesorivo";
constexpr int kLeft = 3;
constexpr int kWidth = kColumns - 2 * (kLeft - 1);
constexpr std::uint8_t kHeadingColour = 15;  // white
constexpr std::uint8_t kNoteColour = 7;      // light grey
constexpr std::uint8_t kKeyColour = 14;      // yellow

void writeAt(ScreenMemory& screen, int row, std::string_view cp850, std::uint8_t colour) {
  for (std::size_t i = 0; i < cp850.size() && static_cast<int>(i) < kWidth; ++i)
    screen.putCharacter(row, kLeft + static_cast<int>(i), static_cast<std::uint8_t>(cp850[i]), colour);
}

}  // namespace

void writeNoteScreen(ScreenMemory& screen, std::string_view utf8Note) {
  screen.reset(ScreenSetup::Text80x25);
  writeAt(screen, 2, kHeading, kHeadingColour);
  std::string text = overlayTextOf(utf8Note);
  // The note is also a line of standard error, after the program's name: on its own it starts a
  // sentence.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  const int lastNoteRow = screen.rows() - 3;
  int row = 4;
  std::size_t at = 0;
  while (at < text.size() && row <= lastNoteRow) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = std::min(text.size(), at + static_cast<std::size_t>(kWidth));
    if (end < text.size()) {
      const std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    writeAt(screen, row++, std::string_view(text).substr(at, end - at), kNoteColour);
    at = end;
  }
  writeAt(screen, row + 1, overlayTextOf(tr("Press a key to start.")), kKeyColour);
}

void showNoteUntilKey(Device& device, ScreenMemory& screen, KeyboardQueue& typedAhead,
                      std::string_view utf8Note) {
  device.takeInput(typedAhead, kNoWait);
  writeNoteScreen(screen, utf8Note);
  KeyboardQueue keys;
  while (keys.empty()) {
    device.present(screen, DisplayHints{}, Moment::Wait);
    device.takeInput(keys, kNoDeadline);
  }
  // The first key only ends the note: those that came with it were typed for the program.
  if (keys.take() == key::character(key::kCtrlC)) throw HostStop{ExitStatus::Stopped};
  while (!keys.empty()) typedAhead.push(keys.take());
  screen.reset(ScreenSetup::Text80x25);
}

}  // namespace tesorivo
