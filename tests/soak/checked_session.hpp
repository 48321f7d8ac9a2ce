#pragma once
// One whole session of the program on a scripted device and a drive folder of its own, watched by a
// model of the book: which command each Enter on the main screen runs, what that command may change
// in the book, when the file must be written, and what it must hold afterwards.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "book/account_book.hpp"
#include "machine/host_files.hpp"
#include "machine/keyboard.hpp"
#include "soak/fixture_books.hpp"
#include "text/money.hpp"

namespace tesorivo::soak {

// A failure injected into the saves: the nth call of one kind, counted over the session, fails with
// the error.
struct SaveFault {
  enum class Call { None, Write, Sync, Rename };
  Call call = Call::None;
  int nth = 1;
  FileError error = FileError::None;
};

struct Session {
  Fixture fixture = Fixture::Sample;
  std::vector<KeyText> keys;  // each typed at a wait of its own, as {IDLE} barriers type them
  // An impatient user: an Esc arrives at the nth poll after each wait (the chart passes and the
  // automatic selection poll), which bounds the work of one chart. 0: never.
  int escAtPoll = 0;
  SaveFault fault;
  Currency currency = Currency::Lire;  // what the screens show and ask amounts in
};

struct Outcome {
  int status = -1;
  std::string failure;  // the first thing that did not hold; empty when everything did
  int waits = 0;        // waits that began with the queue empty
  int polls = 0;        // looks at the keyboard between steps of work
  int commands = 0;     // record commands run from the main screen (S, I, M, E)
  bool broke = false;   // ended by Ctrl+C at a prompt ("*Break*")
  bool fatalReport = false;
  std::string fatalLine;                // the report's error line
  std::vector<std::string> savedFiles;  // the bytes of every save that reached the disk, in order
  std::string finalFile;                // the account file after the session
  std::vector<std::string> endScreen;   // the rows of the last screen, as CP850 text
  std::string endDump;                  // the last screen as the headless host's --text-dump
};

// The session fuzz target's input: a fixture byte; a byte n for an impatient user, whose Esc comes
// at the (n + 1)th poll after each wait; a byte for a save failure (one value in eight injects
// one); then the keys, a byte each, 0 followed by a scan code for a key without a character.
// Nothing when the input is shorter than its three bytes.
std::optional<Session> sessionOfFuzzInput(const std::uint8_t* data, std::size_t size);

// Puts the fixture's file on a drive in memory, runs the program to its end and checks it all along.
Outcome runSession(const Session& session);

// Whether two books are the same bits: names, last indexes, every record and mark.
bool sameBook(const AccountBook& a, const AccountBook& b);

// Fuzz input bytes as keys: a byte each, 0 followed by a scan code for a key without a character.
std::vector<KeyText> keysOfFuzzBytes(const std::uint8_t* data, std::size_t size);

// The keys as a key script for the headless host, each after a barrier of its own.
std::string keyScriptOf(const std::vector<KeyText>& keys);

// A number as the account file gives it back: its 16-digit free form, read; where that form lies
// beyond the largest double, its 16 digits cut toward zero.
double fileValueOf(double value);
// Whether `loaded` is the book a save of `meant` must read back as: the same names and last
// indexes, every record number as fileValueOf gives it (an index also as the whole number it
// stands for).
bool readsBackAs(const AccountBook& meant, const AccountBook& loaded);

}  // namespace tesorivo::soak
