/*
 * Runs the whole program in memory on a list of typed keys and checks its book, screen and account
 * file against a small model of the main screen's commands. runSession wires the parts together:
 * the device hands each wait to the Watcher before the program gets its key, and the Recorder
 * keeps the bytes and the book of each save. At a main screen wait the Watcher first judges the
 * command typed at the previous one against the snapshot taken then, and only afterwards takes a
 * new snapshot and parses the next command. The first check that fails keeps its message and ends
 * the run by an exception; a run that gets to its end is judged once more by its status, its last
 * screen and the file it left.
 */
#include "soak/checked_session.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "book/account_file.hpp"
#include "machine/drive.hpp"
#include "machine/key_script.hpp"
#include "machine/scripted_device.hpp"
#include "machine/text_dump.hpp"
#include "screens/program.hpp"
#include "support/test_support.hpp"
#include "text/errors.hpp"
#include "text/number_reading.hpp"
#include "text/number_writing.hpp"

namespace tesorivo::soak {

namespace {

namespace fs = std::filesystem;

// runToEnd's status when the watcher stopped the run at a check that did not hold.
constexpr int kStoppedByWatcher = 90;

// ---------------------------------------------------------------------------------------------
// The saves, seen through the drive's file calls

struct SavedBook {
  std::string bytes;
  AccountBook book;  // the program's book at the moment its file took the new copy's place
};

// The drive's host files, in memory, recording every save that reaches the book's place and failing
// the one the session injects.
class Recorder final : public test::MemoryFiles {
 public:
  // Set by runSession once the Program exists, since the Program itself is built on a drive that
  // uses this recorder. It must be set before the first save, because rename copies the book
  // through it.
  const Program* program = nullptr;
  SaveFault fault;
  // Stays true once the injected error has been returned. endChecks then demands a fatal error
  // report, and refuses one when this is false.
  bool faultFired = false;
  std::vector<SavedBook> saves;

  FileError write(int handle, std::string_view bytes) override {
    // A handle other than the last one begins a new copy, so bytes of two files are not run
    // together.
    if (handle != currentHandle_) {
      currentHandle_ = handle;
      current_.clear();
    }
    // An injected error returns before the base class is called, so nothing of the failed write
    // gets into the file or into current_.
    if (fails(SaveFault::Call::Write)) return fault.error;
    const FileError error = MemoryFiles::write(handle, bytes);
    if (error == FileError::None) current_.append(bytes);
    return error;
  }
  FileError flush(int handle) override {
    // Flushes of a file and of a folder count together under Sync, so with nth 2 the fault hits
    // the second flush of either sort.
    if (fails(SaveFault::Call::Sync)) return fault.error;
    return MemoryFiles::flush(handle);
  }
  FileError flushFolder(const std::string& path) override {
    if (fails(SaveFault::Call::Sync)) return fault.error;
    return MemoryFiles::flushFolder(path);
  }
  FileError rename(const std::string& from, const std::string& to) override {
    FileError error = fault.error;
    if (!fails(SaveFault::Call::Rename)) {
      error = MemoryFiles::rename(from, to);
      // Only a rename that succeeded counts as a save, so the last entry of saves is what stands
      // in the book's place. The book is copied now because the program reorders it after saving,
      // and the checks need both states.
      if (error == FileError::None) saves.push_back({current_, program->book});
    }
    current_.clear();
    // Forgetting the handle makes the next write start a new copy even if it is given the same
    // handle number.
    currentHandle_ = -1;
    return error;
  }

 private:
  // Counts only calls of the kind the fault names, as the first test ends the condition for the
  // others. With nth 2 the first call passes, the second fails and the third passes again, since
  // the count equals nth just once. An nth of 0 never fires.
  bool fails(SaveFault::Call call) {
    if (fault.call != call || ++calls_[static_cast<int>(call)] != fault.nth) return false;
    faultFired = true;
    return true;
  }

  // Indexed by the value of SaveFault::Call. sessionOfFuzzInput makes values from 1 to 3, which
  // these four slots cover.
  int calls_[4] = {};
  int currentHandle_ = -1;
  std::string current_;  // the bytes written to the save's copy so far
};

// ---------------------------------------------------------------------------------------------
// Screens and books

bool startsWith(const std::string& text, std::string_view start) { return text.rfind(start, 0) == 0; }

bool sameRecord(const AccountRecord& a, const AccountRecord& b) {
  for (int f = 0; f < kFieldCount; ++f) {
    if (!test::sameBits(a[f], b[f])) return false;
  }
  return true;
}

// A record with its flag, ordered by bits, so that two books can be compared as multisets.
struct Entry {
  AccountRecord record;
  double flag = 0;
};

// Compares the raw bytes, so the order is not a numeric one, but it stays consistent even for a
// NaN, with which a plain < would break the rules std::sort needs.
bool entryLess(const Entry& a, const Entry& b) {
  const int order = std::memcmp(a.record.fields.data(), b.record.fields.data(), sizeof a.record.fields);
  if (order != 0) return order < 0;
  return std::memcmp(&a.flag, &b.flag, sizeof a.flag) < 0;
}

// Without flags each entry gets 0, so that selections drop out of the comparison. A last record of
// -1, the empty book, gives an empty list.
std::vector<Entry> entriesOf(const AccountBook& book, bool withFlags) {
  std::vector<Entry> entries;
  for (int r = 0; r <= book.lastRecord(); ++r) {
    const std::size_t i = static_cast<std::size_t>(r);
    entries.push_back({book.records[i], withFlags ? book.selectionFlags[i] : 0.0});
  }
  return entries;
}

// Takes copies because it sorts them. Duplicates count: a book holding the same record twice does
// not match one that holds it once.
bool sameEntries(std::vector<Entry> a, std::vector<Entry> b) {
  std::sort(a.begin(), a.end(), entryLess);
  std::sort(b.begin(), b.end(), entryLess);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameRecord(a[i].record, b[i].record) || !test::sameBits(a[i].flag, b[i].flag)) return false;
  }
  return true;
}

// Compares the tables whole, so a change in a slot above the last index is noticed too.
bool sameNames(const AccountBook& a, const AccountBook& b) {
  return a.bankNames == b.bankNames && a.accountNames == b.accountNames &&
         test::sameBits(a.lastBankNameIndex, b.lastBankNameIndex) &&
         test::sameBits(a.lastAccountNameIndex, b.lastAccountNameIndex);
}

// What holds for the book in memory whenever the main screen waits for a key.
std::string bookInvariants(const AccountBook& book, bool ordered) {
  const int last = book.lastRecord();
  if (last < -1 || last > kLastSlot) return "the last record index left 0 to 50";
  for (int r = last + 1; r < kBookCapacity; ++r) {
    const std::size_t i = static_cast<std::size_t>(r);
    if (!sameRecord(book.records[i], AccountRecord{}) || book.selectionFlags[i] != 0)
      return "a slot above the last record is not empty";
  }
  // Ordered means that the selected records come first: flags 1, 1, 0 pass, while 1, 0, 1 fail at
  // the third record.
  bool unselectedSeen = false;
  for (int r = 0; r <= last; ++r) {
    const double flag = book.selectionFlags[static_cast<std::size_t>(r)];
    if (flag != 0 && flag != 1) return "a selection flag is neither 0 nor 1";
    if (ordered && flag == 1 && unselectedSeen) return "a selected record stands after an unselected one";
    unselectedSeen = unselectedSeen || flag == 0;
  }
  for (const auto& [table, lastIndex] : {std::pair{&book.bankNames, book.lastBankNameIndex},
                                         std::pair{&book.accountNames, book.lastAccountNameIndex}}) {
    // The last indices are kept as doubles, so they are rounded before they bound the loop.
    for (int j = roundedIndex(lastIndex) + 1; j < kBookCapacity; ++j) {
      if (!(*table)[static_cast<std::size_t>(j)].empty()) return "a name above its table's last index";
    }
  }
  return {};
}

// A name table after a dialogue: the old entries as they were, at most one added.
bool grewByAtMostOne(const NameTable& before, double beforeLast, const NameTable& after, double afterLast) {
  const int was = roundedIndex(beforeLast);
  const int now = roundedIndex(afterLast);
  if (now != was && now != was + 1) return false;
  // A full table may not grow: with the last index at kLastSlot, one more passes the test above
  // but lies past the last slot. The text of an added name is not looked at here, since the loop
  // ends at the old last index.
  if (now > kLastSlot) return false;
  for (int j = 0; j <= was; ++j) {
    if (before[static_cast<std::size_t>(j)] != after[static_cast<std::size_t>(j)]) return false;
  }
  return true;
}

// The first comparison refuses fractions and also NaN, which is not equal to itself.
bool namesAValidEntry(double index, double lastIndex) {
  return index == std::nearbyint(index) && index >= 0 && index <= lastIndex;
}

// ---------------------------------------------------------------------------------------------
// The model of the main screen's commands

struct Command {
  // The order matters: atWait and checkPending take the kinds from Toggle on as the commands that
  // edit the book, by comparing with >=. A new kind must be put on the right side of Toggle.
  enum Kind {
    None,     // nothing pending: the session has not reached the main screen yet
    Key,      // a key other than Enter and Esc: only the buffer may change
    Ignored,  // Enter on a command that leads nowhere
    Exit,     // Esc: the exit question, which returns to a fresh main screen
    Menu,     // the comparison menu and whatever it leads to
    Toggle,
    Insert,
    Modify,
    Delete,
  };
  Kind kind = None;
  // The record number as typed, counted from 1, so its slot is number - 1. It stays 0 for the
  // kinds that name no record.
  int number = 0;
  KeyText key;
};

Command commandOf(Command::Kind kind, int number = 0, KeyText key = {}) {
  return {kind, number, std::move(key)};
}

std::string_view nameOf(Command::Kind kind) {
  switch (kind) {
    case Command::None:
      return "start-up";
    case Command::Key:
      return "a key on the main screen";
    case Command::Ignored:
      return "an ignored command";
    case Command::Exit:
      return "the exit question";
    case Command::Menu:
      return "the comparison menu";
    case Command::Toggle:
      return "a selection";
    case Command::Insert:
      return "an insertion";
    case Command::Modify:
      return "a modification";
    case Command::Delete:
      return "a deletion";
  }
  return "?";
}

// The command a buffer holds when Enter is pressed, for a book whose last record is `last`.
Command parseCommand(const std::string& buffer, int last) {
  std::string letters;
  int number = 0;
  // Letters and digits are gathered apart, wherever they stand: both S12 and 1S2 give the letter S
  // and the number 12. What is not a capital letter is taken for a digit, which holds because only
  // the characters of isCommandCharacter enter the buffer. The buffer keeps the three characters
  // it began with, so the number stays small.
  for (char c : buffer) {
    if (c >= 'A' && c <= 'Z') {
      letters += c;
    } else {
      number = number * 10 + (c - '0');
    }
  }
  // Tested before the number, so digits do not matter here: O1K has the letters OK and opens the
  // menu as well. VAI and VIA must be all the letters there are, whereas OK may be part of them.
  if (letters.find("OK") != std::string::npos || letters == "VAI" || letters == "VIA")
    return commandOf(Command::Menu);
  // With last at 4 the numbers 1 to 5 are accepted. In an empty book last is -1, so no number
  // passes and even an insertion is ignored.
  if (letters.empty() || number == 0 || number > last + 1) return commandOf(Command::Ignored);
  // Only the first letter decides: SI1 is a selection of record 1.
  switch (letters[0]) {
    case 'S':
      return commandOf(Command::Toggle, number);
    case 'I':
      // A full book has no slot for another record, so the model expects the command to do
      // nothing.
      return last >= kLastSlot ? commandOf(Command::Ignored) : commandOf(Command::Insert, number);
    case 'M':
      return commandOf(Command::Modify, number);
    case 'E':
      return commandOf(Command::Delete, number);
    default:
      return commandOf(Command::Ignored);
  }
}

bool isCommandCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

std::string upperKey(const KeyText& key) {
  std::string upper = key;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Thrown by Watcher::fail after the message is stored, so it carries nothing. It is caught in
// WatchedDevice::waitBegins during the run and in Watcher::atEnd after it.
struct StopRun {};

// TESORIVO_SOAK_TRACE=1: every wait of a session on standard error, to follow a failure.
bool trace() {
  // Being static, it reads the environment once, at the first wait, and not again at later ones.
  static const bool on = [] {
    const char* value = std::getenv("TESORIVO_SOAK_TRACE");
    return value != nullptr && std::string_view(value) == "1";
  }();
  return on;
}

class Watcher {
 public:
  // The session and the recorder are held by reference and must outlive the watcher; the fixture's
  // book is its own copy.
  Watcher(const Session& session, Recorder& recorder, std::string file, AccountBook fixtureBook)
      : session_(session),
        recorder_(recorder),
        file_(std::move(file)),
        fixtureBook_(std::move(fixtureBook)) {}

  // The program can only be given later, since it needs the machine, the machine needs the device
  // and the device needs this watcher. It must happen before the run, because atWait reads
  // program_ without a test.
  void attach(Program& program) { program_ = &program; }

  // A wait begins with the queue empty; `key` is what is typed at it (nullptr: none is left).
  void atWait(WaitKind kind, const ScreenMemory& screen) {
    // Each wait, of whatever kind, uses up one key, so the number of earlier waits is the index of
    // this one's key.
    const KeyText* key = waits_ < session_.keys.size() ? &session_.keys[waits_] : nullptr;
    ++waits_;
    if (trace()) {
      std::fprintf(stderr, "wait %zu %s key %s | row2 %s | row58 %s\n", waits_,
                   kind == WaitKind::Key     ? "key"
                   : kind == WaitKind::Pause ? "pause"
                                             : "report",
                   key ? keyScriptText(*key).c_str() : "-", test::screenRow(screen, 2).c_str(),
                   test::screenRow(screen, 58).c_str());
    }
    // Kept at every wait, before the early returns below, because endChecks compares the exit
    // status with the last key and with the kind of wait it was typed at.
    lastWaitEditing_ = program_->console.machine().hints().editing;
    lastKey_ = key ? *key : KeyText();
    if (kind == WaitKind::ReportKey) {
      checkFile("at the fatal error report");
      return;
    }
    if (kind != WaitKind::Key) return;
    if (!isMainScreen(screen)) {
      // These two must come straight back to the main screen. Other commands may show screens of
      // their own, and pending_ stays as it is through their waits until the main screen appears
      // again.
      if (pending_.kind == Command::Key || pending_.kind == Command::Ignored)
        fail(std::string(nameOf(pending_.kind)) + " left the main screen");
      return;
    }
    // Must come before the lines below, which overwrite the snapshot and the pending command that
    // it reads.
    checkPending(screen);
    before_ = program_->book;
    beforeBuffer_ = shownBuffer(screen);
    savesBefore_ = recorder_.saves.size();
    if (key == nullptr) {
      // With no key left there is no command. The empty Key entry makes endChecks refuse a save
      // after this point.
      pending_ = commandOf(Command::Key);
    } else if (*key == KeyText(1, key::kEnter)) {
      pending_ = parseCommand(beforeBuffer_, before_.lastRecord());
      // Counted when Enter is pressed, so a command that the session breaks off in its dialogue is
      // counted too.
      if (pending_.kind >= Command::Toggle) ++commands_;
    } else if (*key == KeyText(1, key::kEsc)) {
      pending_ = commandOf(Command::Exit);
    } else {
      pending_ = commandOf(Command::Key, 0, *key);
    }
  }

  // After the run: how it ended, the file, the folder.
  void atEnd(int status, const std::string& internalError, const ScreenMemory& screen, Outcome& outcome) {
    for (int row = 1; row <= screen.rows(); ++row) {
      outcome.endScreen.push_back(test::screenRow(screen, row));
      // "*Break*" is written over the row, whose rest stays as it was.
      // On the row above the cursor, or on the last row, from which the line end went to the view.
      const int cursorRow = program_->console.cursorRow();
      const bool breakRow = row == cursorRow - 1 || (row == screen.rows() && cursorRow == row - 1);
      if (breakRow && startsWith(outcome.endScreen.back(), "*Break*")) outcome.broke = true;
      if (outcome.endScreen.back() == "Hit any key to return to system" && row > 1) {
        outcome.fatalReport = true;
        outcome.fatalLine = fatalLineAbove(screen, row);
      }
    }
    outcome.waits = static_cast<int>(waits_);
    outcome.commands = commands_;
    for (const SavedBook& save : recorder_.saves) outcome.savedFiles.push_back(save.bytes);
    // A check that failed during the run stopped the program halfway, so its ending says nothing
    // more and the end checks are skipped. The screen and the saves are already copied, to help in
    // following the failure.
    if (!failure_.empty()) {
      outcome.failure = failure_;
      return;
    }
    try {
      endChecks(status, internalError, outcome);
    } catch (const StopRun&) {
    }
    outcome.failure = failure_;
  }

 private:
  // The error line of the fatal report whose last line is `row`: it fills the rows above it, every
  // one but its last to the 80th column, and begins with an error's text on a row of its own. A full
  // row above it (a long answer, say) may look like a part of it: the line begins at the nearest row
  // that begins with an error's text, else as high as the full rows go.
  static std::string fatalLineAbove(const ScreenMemory& screen, int row) {
    static const char* const kErrorTexts[] = {
        "File not found", "Path not found",         "Permission denied", "Disk full",
        "Overflow",       "Path/File access error", "Type mismatch",     "Input past end of file",
        "Out of memory",  "Illegal function call"};
    auto joined = [&](int first) {
      std::string line;
      for (int r = first; r < row; ++r) line += test::screenRow(screen, r);
      return line;
    };
    int first = row - 1;
    // Climbs one row at a time. An error line of 100 characters puts 80 on one row and 20 on the
    // next: the lower row alone matches no text, the row above is full, and the two joined begin
    // with the error's text.
    for (int start = row - 1; start >= 1; --start) {
      first = start;
      const std::string line = joined(start);
      for (const char* text : kErrorTexts) {
        if (line == text || startsWith(line, std::string(text) + " in ")) return line;
      }
      if (start == 1 || test::screenRow(screen, start - 1).size() != static_cast<std::size_t>(kColumns))
        break;
    }
    return joined(first);
  }

  // Never returns, so the code after a check may rely on what was checked; checkSaved, for one,
  // indexes records after testing their count. An earlier message is not replaced by a later one.
  [[noreturn]] void fail(const std::string& what) {
    if (failure_.empty()) failure_ = what + " (wait " + std::to_string(waits_) + ")";
    throw StopRun{};
  }

  bool isMainScreen(const ScreenMemory& screen) const {
    const Console& console = program_->console;
    return screen.setup() == ScreenSetup::Graphics640x480 && console.cursorRow() == 59 &&
           console.cursorColumn() == 1 && startsWith(test::screenRow(screen, 58), "Inserisci: ") &&
           startsWith(test::screenRow(screen, 55), "Premi: Numeri da 1 a");
  }

  static std::string shownBuffer(const ScreenMemory& screen) {
    // Skips the 11 characters of "Inserisci: ". A shorter row would make substr throw, so this is
    // called only after isMainScreen has found that text.
    return test::screenRow(screen, 58).substr(11);
  }

  // The fixture's bytes until the first save, then those of the latest one.
  const std::string& expectedFile() const {
    return recorder_.saves.empty() ? fixtureBytes(session_.fixture) : recorder_.saves.back().bytes;
  }

  void checkFile(const std::string& when) {
    // A missing file counts as an empty one, and so differs from a book that has bytes.
    if (recorder_.contents(file_).value_or("") != expectedFile()) {
      fail("the account file " + when + " is not the one the last save wrote (" +
           std::to_string(recorder_.saves.size()) + " saves)");
    }
  }

  // The book a save wrote, against the book before the command that made it.
  void checkSaved(const SavedBook& saved, const Command& command) {
    const AccountBook& s = saved.book;
    const std::string what(nameOf(command.kind));
    AccountBook reread;
    try {
      // Reads the bytes into a fresh book, so that an incomplete or garbled save shows at once and
      // not only when the session is over.
      readAccountBytes(saved.bytes, reread, "the saved file");
    } catch (const FatalError& e) {
      fail(what + " saved a file that does not read: " + e.text + " in " + e.where);
    }
    if (!readsBackAs(s, reread)) fail(what + " saved a file that reads back as another book");
    if (!grewByAtMostOne(before_.bankNames, before_.lastBankNameIndex, s.bankNames, s.lastBankNameIndex) ||
        !grewByAtMostOne(before_.accountNames, before_.lastAccountNameIndex, s.accountNames,
                         s.lastAccountNameIndex)) {
      fail(what + " changed the name tables otherwise than by adding a name");
    }
    const int last = before_.lastRecord();
    // A new record goes to the end, whatever number was typed: in a book of five, an insertion
    // fills slot 5 and slots 0 to 4 must stay as they were, while modifying record 2 changes slot
    // 1 alone.
    const int changed = command.kind == Command::Insert ? last + 1 : command.number - 1;
    if (s.lastRecord() != (command.kind == Command::Insert ? last + 1 : last))
      fail(what + " saved " + std::to_string(s.lastRecord() + 1) + " records");
    for (int r = 0; r <= last; ++r) {
      if (r != changed &&
          !sameRecord(s.records[static_cast<std::size_t>(r)], before_.records[static_cast<std::size_t>(r)]))
        fail(what + " saved record " + std::to_string(r + 1) + ", which it did not edit, changed");
    }
    // A name the dialogue stored is a whole index of its table; a modification may keep the old one,
    // which a file may give as any number.
    const AccountRecord& edited = s.records[static_cast<std::size_t>(changed)];
    // For an insertion this is the slot after the last record, which exists because parseCommand
    // ignores insertions into a full book. Its contents matter only for a modification.
    const AccountRecord& old = before_.records[static_cast<std::size_t>(changed)];
    const bool modified = command.kind == Command::Modify;
    // Inside this loop last is the last index of a name table and hides the record index of the
    // same name above.
    for (const auto& [field, last] : {std::pair{bankNameIndex, s.lastBankNameIndex},
                                      std::pair{accountNameIndex, s.lastAccountNameIndex}}) {
      if (!namesAValidEntry(edited[field], last) && !(modified && test::sameBits(edited[field], old[field])))
        fail(what + " saved a record whose names are not entries of their tables");
    }
  }

  // The main screen waits again: what the command run since the last wait may have changed.
  void checkPending(const ScreenMemory& screen) {
    const AccountBook& now = program_->book;
    // The command as the user sees it, which must be the program's own.
    const std::string buffer = shownBuffer(screen);
    if (buffer != program_->commandBuffer) fail("the command line does not show the buffer");
    checkFile("on the main screen");
    // Counts only the saves made since the snapshot, which are those of the pending command.
    const std::size_t saves = recorder_.saves.size() - savesBefore_;
    const bool saving = pending_.kind == Command::Insert || pending_.kind == Command::Modify;
    const std::string what(nameOf(pending_.kind));
    if (pending_.kind == Command::None) {
      if (saves != 0 || !sameBook(now, fixtureBook_)) fail("the start-up changed the book");
      if (buffer != "VIA") fail("the first main screen's buffer is not VIA");
    } else if (!saving && saves != 0) {
      fail(what + " wrote the account file");
    } else if (saving && saves != 1) {
      fail(what + " made " + std::to_string(saves) + " saves, not one");
    }
    // An automatic selection cut short by Esc leaves the book partly ordered until the next
    // command that reorders it.
    if (pending_.kind == Command::Menu) mayBeUnordered_ = true;
    // Cleared before the invariants are tested, so an editing command has to leave the book
    // ordered itself. Keys, ignored commands and the exit question keep the mark as it was.
    if (pending_.kind >= Command::Toggle) mayBeUnordered_ = false;
    const std::string invariants = bookInvariants(now, !mayBeUnordered_);
    if (!invariants.empty()) fail(invariants + " after " + what);

    switch (pending_.kind) {
      case Command::None:
        break;
      case Command::Key: {
        std::string expected = beforeBuffer_;
        const std::string key = upperKey(pending_.key);
        // A command key pushes the first character out and joins at the end: from VIA the keys s,
        // 1 and 2 make IAS, AS1 and S12. A key of more than one byte, or another character, leaves
        // the buffer alone.
        if (key.size() == 1 && isCommandCharacter(key[0])) expected = beforeBuffer_.substr(1) + key;
        if (buffer != expected) fail("a key made the buffer " + buffer + " from " + beforeBuffer_);
        if (!sameBook(now, before_)) fail("a key on the main screen changed the book");
        break;
      }
      case Command::Ignored:
      case Command::Exit:
        if (!sameBook(now, before_)) fail(what + " changed the book");
        if (buffer != (pending_.kind == Command::Exit ? "VIA" : beforeBuffer_))
          fail(what + " left the buffer " + buffer);
        break;
      case Command::Menu:
        // The menu may select records and reorder them, so only the names and the set of records,
        // without flags and order, have to be the same.
        if (!sameNames(now, before_) || !sameEntries(entriesOf(now, false), entriesOf(before_, false)))
          fail("the comparison menu changed records");
        if (buffer != "VIA") fail("the main screen after the chart has the buffer " + buffer);
        break;
      case Command::Toggle:
      case Command::Delete: {
        // Builds the entries the command should leave: a deletion drops the named one, a selection
        // turns its flag from 0 to 1 or from 1 to 0. With records A, B and C, E2 expects A and C.
        // Their order is left to the invariants, as the program moves selected records to the
        // front.
        std::vector<Entry> expected;
        for (int r = 0; r <= before_.lastRecord(); ++r) {
          const std::size_t i = static_cast<std::size_t>(r);
          double flag = before_.selectionFlags[i];
          if (r == pending_.number - 1) {
            if (pending_.kind == Command::Delete) continue;
            flag = std::fabs(flag - 1);
          }
          expected.push_back({before_.records[i], flag});
        }
        if (!sameNames(now, before_) || !sameEntries(entriesOf(now, true), expected))
          fail(what + " of record " + std::to_string(pending_.number) + " left other records");
        if (buffer != beforeBuffer_) fail(what + " changed the buffer");
        break;
      }
      case Command::Insert:
      case Command::Modify: {
        // The saved book still has its records in the slots of the snapshot, so checkSaved can
        // compare slot by slot and the old flags can be taken by index. The reordering comes after
        // the save.
        const SavedBook& saved = recorder_.saves.back();
        checkSaved(saved, pending_);
        std::vector<Entry> expected;
        for (int r = 0; r <= saved.book.lastRecord(); ++r) {
          const std::size_t i = static_cast<std::size_t>(r);
          const bool edited =
              pending_.kind == Command::Insert ? r > before_.lastRecord() : r == pending_.number - 1;
          // The edited record is expected to be selected afterwards, whatever its flag was; the
          // others keep theirs.
          expected.push_back({saved.book.records[i], edited ? 1.0 : before_.selectionFlags[i]});
        }
        if (!sameNames(now, saved.book) || !sameEntries(entriesOf(now, true), expected))
          fail("the book after " + what + " is not the one it saved, reordered");
        if (buffer != beforeBuffer_) fail(what + " changed the buffer");
        break;
      }
    }
  }

  void endChecks(int status, const std::string& internalError, const Outcome& outcome) {
    if (!internalError.empty()) fail("internal error: " + internalError);
    const bool faultFired = recorder_.faultFired;
    // Together with the next check this ties the report to the injected fault: each must come with
    // the other.
    if (outcome.fatalReport && !faultFired)
      fail("the fatal error report without a failed save: " + outcome.fatalLine);
    if (faultFired && !outcome.fatalReport) fail("a failed save was not reported");
    if (outcome.fatalReport && !startsWith(outcome.fatalLine, saveErrorText(session_.fault.error)))
      fail("a failed save was reported as " + outcome.fatalLine);
    switch (status) {
      case 0:
        if (lastKey_ != "S" && lastKey_ != "s") fail("status 0 without the exit question's S");
        break;
      case 1: {
        // Ctrl+C accounts for a break only if the wait it was typed at had the editing hint set.
        const bool breakKey = lastKey_ == KeyText(1, key::kCtrlC) && lastWaitEditing_;
        if (!(outcome.broke && breakKey) && !outcome.fatalReport)
          fail("status 1 without \"*Break*\" or the fatal error report");
        break;
      }
      case 3:
        // This status means that the keys ran out: with four keys it takes a fifth wait, one that
        // finds none.
        if (waits_ <= session_.keys.size()) fail("status 3 with keys left");
        break;
      default:
        fail("status " + std::to_string(status));
    }

    // A command that the session ended in the middle of: a dialogue cut short saves nothing; one
    // that saved and then failed to flush the folder has saved the whole new book.
    const std::size_t saves = recorder_.saves.size() - savesBefore_;
    if (pending_.kind != Command::Insert && pending_.kind != Command::Modify && saves != 0)
      fail(std::string(nameOf(pending_.kind)) + " wrote the account file");
    // One save without a return to the main screen is accepted only with the fatal report, and
    // that saved book is then checked like that of a finished command.
    if (saves > 1 || (saves == 1 && !outcome.fatalReport)) fail("a dialogue cut short saved");
    if (saves == 1) checkSaved(recorder_.saves.back(), pending_);

    checkFile("after the session");
    AccountBook loaded;
    try {
      // Loads by path through a new drive, whereas checkSaved read only the recorded bytes.
      const DriveC drive(test::MemoryDrive::kRoot, recorder_);
      loadAccountFile(drive, kDataPath, loaded);
    } catch (const FatalError& e) {
      fail("the account file does not load after the session: " + e.text + " in " + e.where);
    }
    const AccountBook& meant = recorder_.saves.empty() ? fixtureBook_ : recorder_.saves.back().book;
    if (!readsBackAs(meant, loaded)) fail("the account file loads as another book than the last one saved");
    // Holds after a failed save too: its unfinished copy must have been removed.
    for (const std::string& name : recorder_.namesIn(parentOf(file_))) {
      if (name != fileNameOf(file_)) fail("the session left " + name + " beside the book");
    }
  }

  const Session& session_;
  Recorder& recorder_;
  std::string file_;
  AccountBook fixtureBook_;
  Program* program_ = nullptr;

  std::size_t waits_ = 0;
  int commands_ = 0;
  KeyText lastKey_;
  bool lastWaitEditing_ = false;
  // The command typed at the last main screen wait, not judged until the next one or the end of
  // the run.
  Command pending_;
  // The book at the last main screen wait; beforeBuffer_ and savesBefore_ belong to the same
  // moment and are set with it.
  AccountBook before_;
  std::string beforeBuffer_;
  std::size_t savesBefore_ = 0;
  bool mayBeUnordered_ = false;
  std::string failure_;
};

// The scripted device, with the watcher at every wait and the impatient user's Esc at the polls.
class WatchedDevice final : public ScriptedDevice {
 public:
  WatchedDevice(KeyScript script, Watcher& watcher, int escAtPoll)
      : ScriptedDevice(std::move(script)), watcher_(watcher), escAtPoll_(escAtPoll) {}

  void present(const ScreenMemory& screen, const DisplayHints& hints, Moment moment) override {
    // Types one Esc for each stretch between waits: with escAtPoll 3, at the third poll after a
    // wait, if the program polls that often. A value of 0 turns it off. The key is registered
    // before the base class handles this poll.
    if (moment == Moment::Poll && escAtPoll_ > 0 && ++pollsSinceWait_ == escAtPoll_)
      typeAtPoll(polls() + 1, KeyText(1, key::kEsc));
    ScriptedDevice::present(screen, hints, moment);
  }

  void waitBegins(WaitKind kind, const ScreenMemory& screen, KeyboardQueue& keys) override {
    pollsSinceWait_ = 0;
    try {
      // The watcher looks before the base class goes on with the wait, so it sees the state in
      // which the program asked for the key.
      watcher_.atWait(kind, screen);
    } catch (const StopRun&) {
      // Turns the watcher's exception into the one that stops a run with a status, so that
      // runToEnd returns and runSession can still collect the outcome.
      throw HostStop{static_cast<ExitStatus>(kStoppedByWatcher)};
    }
    ScriptedDevice::waitBegins(kind, screen, keys);
  }

 private:
  Watcher& watcher_;
  int escAtPoll_;
  int pollsSinceWait_ = 0;
};

}  // namespace

// Stricter than sameEntries: every slot up to the capacity must agree in its place, with its flag,
// even those above the last record.
bool sameBook(const AccountBook& a, const AccountBook& b) {
  if (!sameNames(a, b) || !test::sameBits(a.lastRecordIndex, b.lastRecordIndex)) return false;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kBookCapacity); ++i) {
    if (!sameRecord(a.records[i], b.records[i]) || !test::sameBits(a.selectionFlags[i], b.selectionFlags[i]))
      return false;
  }
  return true;
}

std::vector<KeyText> keysOfFuzzBytes(const std::uint8_t* data, std::size_t size) {
  std::vector<KeyText> keys;
  for (std::size_t i = 0; i < size; ++i) {
    // A zero byte takes the next byte as the code of an extended key: 65, 0, 72 give two keys. A
    // zero at the very end has no partner and becomes a plain character.
    if (data[i] == 0 && i + 1 < size) {
      keys.push_back(key::extended(data[++i]));
    } else {
      keys.push_back(key::character(data[i]));
    }
  }
  return keys;
}

// Gives the number that a value becomes when it is written as text and read again, so that a
// loaded book can be compared by bits with the one in memory.
double fileValueOf(double value) {
  const double back = readNumber(freeNumberText(value));
  // Rounding to 16 digits can push the largest doubles out of range: 1.7976931348623157e308 would
  // become 1.797693134862316e308 and read as infinity. In that case the digits are cut, not
  // rounded, which leaves the finite 1.797693134862315e308.
  if (std::isfinite(back) || !std::isfinite(value)) return back;
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.40e", value);
  std::string text(exact);
  const std::size_t point = text.find('.');
  const std::size_t exponent = text.find('e');
  text.erase(point + 16, exponent - (point + 16));  // one digit before the point, 15 after
  return std::strtod(text.c_str(), nullptr);
}

// Compares what a file keeps: the entries up to each last index. Selection flags and the slots
// above are left out.
bool readsBackAs(const AccountBook& meant, const AccountBook& loaded) {
  auto number = [](double m, double l) { return test::sameBits(l, fileValueOf(m)); };
  // An index may come back either as its text gives it or rounded to a whole number: 2.4 may load
  // as 2.4 or as 2.
  auto index = [&](double m, double l) { return number(m, l) || test::sameBits(l, std::nearbyint(m)); };
  if (!index(meant.lastBankNameIndex, loaded.lastBankNameIndex) ||
      !index(meant.lastAccountNameIndex, loaded.lastAccountNameIndex) ||
      !index(meant.lastRecordIndex, loaded.lastRecordIndex)) {
    return false;
  }
  for (int j = 0; j <= roundedIndex(meant.lastBankNameIndex); ++j) {
    if (meant.bankNames[static_cast<std::size_t>(j)] != loaded.bankNames[static_cast<std::size_t>(j)])
      return false;
  }
  for (int j = 0; j <= roundedIndex(meant.lastAccountNameIndex); ++j) {
    if (meant.accountNames[static_cast<std::size_t>(j)] != loaded.accountNames[static_cast<std::size_t>(j)])
      return false;
  }
  for (int r = 0; r <= meant.lastRecord(); ++r) {
    const AccountRecord& m = meant.records[static_cast<std::size_t>(r)];
    const AccountRecord& l = loaded.records[static_cast<std::size_t>(r)];
    if (!index(m[bankNameIndex], l[bankNameIndex]) || !index(m[accountNameIndex], l[accountNameIndex]))
      return false;
    // For the fields from creditRate on a rounded value is not accepted; they must be exactly what
    // the text gives back.
    for (int f = creditRate; f < kFieldCount; ++f) {
      if (!number(m[f], l[f])) return false;
    }
  }
  return true;
}

std::optional<Session> sessionOfFuzzInput(const std::uint8_t* data, std::size_t size) {
  // Three bytes choose the fixture, the poll for Esc and the fault; what follows is typed. With
  // exactly three the session has no keys.
  if (size < 3) return std::nullopt;
  Session session;
  session.fixture = kFixtures[data[0] % kFixtureCount];
  // Runs from 1 to 256, so a session made here always has the impatient Esc switched on.
  session.escAtPoll = 1 + data[1];
  // The fixture takes the low bits; the top one shows the session in euros.
  if ((data[0] & 0x80) != 0) session.currency = Currency::Euro;
  // Of the 256 values the top 32 inject a fault. For 230 the remainder by 3 is 2, which gives call
  // 3; 230 / 3 is 76, which gives nth 2; 230 / 9 is 25, which picks the second error, Other.
  if (data[2] >= 224) {
    constexpr FileError kErrors[] = {FileError::NoSpace, FileError::Other, FileError::Denied,
                                     FileError::ReadOnly};
    session.fault.call = static_cast<SaveFault::Call>(1 + data[2] % 3);
    session.fault.nth = 1 + (data[2] / 3) % 3;
    session.fault.error = kErrors[(data[2] / 9) % 4];
  }
  session.keys = keysOfFuzzBytes(data + 3, size - 3);
  return session;
}

std::string keyScriptOf(const std::vector<KeyText>& keys) {
  std::string script;
  for (const KeyText& key : keys) script += "{IDLE}" + keyScriptText(key);
  return script;
}

Outcome runSession(const Session& session) {
  const std::string file = test::MemoryDrive::path("QUIRVAL/QUIRVAL.NLS");
  AccountBook fixtureBook;
  Outcome outcome;
  try {
    // A fixture that cannot be read ends the session here, with the failure set and no program
    // started.
    readAccountBytes(fixtureBytes(session.fixture), fixtureBook, fixtureName(session.fixture));
  } catch (const FatalError& e) {
    outcome.failure = "the fixture does not read: " + e.text + " in " + e.where;
    return outcome;
  }

  // Large (the program holds its machine and book): off the stack.
  auto recorder = std::make_unique<Recorder>();
  recorder->putFile(file, fixtureBytes(session.fixture));
  recorder->fault = session.fault;
  Watcher watcher(session, *recorder, file, fixtureBook);
  // The script is empty because the keys are given one for each wait by typeAtWaits, in step with
  // the watcher's own count.
  WatchedDevice device({}, watcher, session.escAtPoll);
  device.typeAtWaits(session.keys);
  auto machine = std::make_unique<Machine>(device);
  const DriveC drive(test::MemoryDrive::kRoot, *recorder);
  // Built last and so destroyed first, while the machine, the drive and the recorder it was built
  // on still exist.
  auto program = std::make_unique<Program>(*machine, drive, session.currency);
  recorder->program = program.get();
  watcher.attach(*program);

  std::string internalError;
  // When the watcher stopped the run this is kStoppedByWatcher, and the reason is in
  // outcome.failure.
  outcome.status = exitCode(runToEnd(*program, internalError));
  watcher.atEnd(outcome.status, internalError, machine->screen(), outcome);
  outcome.polls = device.polls();
  outcome.endDump = textDump(machine->screen());
  outcome.finalFile = recorder->contents(file).value_or("");
  return outcome;
}

}  // namespace tesorivo::soak
