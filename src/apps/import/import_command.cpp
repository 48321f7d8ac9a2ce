/*
 * Replaces the drive's account book with a file from outside, after proving that the program can
 * read it. The new bytes are read, converted if they are UTF-8 and parsed on trial before a drive
 * is chosen; putInPlace then claims the book, keeps a copy of the old one and writes the new one.
 * That order matters: a failure at one step stops the run before a later one can change the book.
 * Bytes and the converted flag travel from the first half to the second, the flag only for the
 * closing message.
 */
#include "apps/import/import_command.hpp"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string_view>

#include "apps/common/book_file_options.hpp"
#include "apps/common/book_notes.hpp"
#include "book/account_file.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/book_text.hpp"
#include "hosts/files/posix_files.hpp"
#include "machine/cp850_utf8.hpp"
#include "machine/drive.hpp"
#include "text/errors.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// The command's own usage errors.
constexpr BookFileWords kImportWords = {
    marked("unknown option {1} of import"), marked("import takes one FILE, not also {1}"),
    marked("import needs the FILE of the book to bring in"), marked("Try 'tesorivo import --help'.\n")};

// The bytes of the file to import, as the program will read them: CP850 as it is, UTF-8 text
// converted (`converted` true). Nothing, with the reason said, when the file cannot be read, holds a
// character CP850 lacks or does not read as a book.
std::optional<std::string> readTheNewBook(const fs::path& file, bool& converted) {
  const std::string path = file.string();
  std::string bytes;
  // Being too long is reported apart from the read error, so both are tested, and the length is
  // looked at first when the reason is worded.
  if (const BoundedRead read = readBoundedFile(path, kImportLimitBytes, bytes);
      read.error != FileError::None || read.tooLong) {
    const std::string why =
        read.tooLong ? fill(tr("it is longer than {1} bytes, far more than any account file holds"),
                            {std::to_string(kImportLimitBytes)})
                     : fileErrorText(read.error);
    complain(fill(tr("cannot read {1}: {2}"), {path, why}));
    return std::nullopt;
  }
  // Refused stops the import, Converted supplies new bytes, and any other kind leaves the bytes as
  // read, to be taken for CP850.
  BookText text = cp850FromUtf8Book(bytes);
  if (text.kind == BookText::Kind::Refused) {
    std::string character;
    appendUtf8(character, text.refused);
    complain(
        fill(tr("{1} is not imported, the account book is unchanged: the character «{2}» ({3}, line {4}) "
                "has no code in the PC's code page (CP850)"),
             {path, character, codePointName(text.refused), std::to_string(text.line)}));
    return std::nullopt;
  }
  // Set only once a refusal is ruled out, so the caller's flag stays as it was when nothing is
  // returned.
  converted = text.kind == BookText::Kind::Converted;
  if (converted) bytes = std::move(text.bytes);
  // The program's own reader judges it, as at the program's start.
  try {
    // This book is filled only to see whether the reader throws, and is then dropped. What goes on
    // the drive is the bytes themselves, not the book written out again.
    auto book = std::make_unique<AccountBook>();
    readAccountBytes(bytes, *book, path);
  } catch (const FatalError& fatal) {
    // Two messages: first what the reader found and at which line, then what it means for the
    // import.
    complain(fatalErrorText(fatal.text, fatal.where, fatal.line));
    complain(
        fill(tr("{1} is not imported, the account book is unchanged: the program does not read it as a book"),
             {path}));
    return std::nullopt;
  }
  return bytes;
}

// A free name beside the book for the copy of the book it replaces, after the moment:
// QUIRVAL-20270105-143000.NLS, then -2, -3... within the same second. Written whole, or not at all:
// the path, or empty with the reason said.
std::string keepACopy(const std::string& book, const std::string& bytes) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // The stamp takes 15 characters, such as 20270105-143000, and fits with its end mark. When
  // strftime returns 0 the array's contents are unspecified, so it is made an empty string.
  if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) stamp[0] = '\0';
  const std::string name = fileNameOf(book);
  // In QUIRVAL.NLS the dot is at 7, giving QUIRVAL and .NLS around the stamp. Without a dot,
  // substr up to npos is the whole name and the extension stays empty.
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  const NewFileWritten copy = writeUnderFreeName(parentOf(book), name.substr(0, dot) + "-" + stamp, extension,
                                                 bytes, NewFiles::Private, 100);
  if (copy.error == FileError::None) return copy.path;
  complain(fill(tr("cannot keep a copy of the account book {1} beside it: {2}; nothing was imported"),
                {book, fileErrorText(copy.error)}));
  // The empty path is the sign of failure that putInPlace tests before it touches the book.
  return {};
}

// The new book in place of the drive's, the old one kept beside it unless it is the sample book the
// first run put there a moment ago: the exit status, all said.
ExitStatus putInPlace(DriveC& drive, const fs::path& file, const std::string& bytes, bool converted,
                      bool keepTheOld) {
  const DriveC::Resolved resolved = drive.resolve(kDataPath);
  // Only a missing folder stops here. A book merely absent from its folder goes on: there is
  // nothing to copy, and the new one is written.
  if (resolved.lookup == DriveC::Lookup::PathMissing) {
    complain(
        fill(tr("the drive C: folder {1} has no folder QUIRVAL for the account book; nothing was imported"),
             {drive.root()}));
    return ExitStatus::HostError;
  }
  // Claimed before the old book is read, so that another Tesorivo cannot save between the copy and
  // the replacement and have its changes lost from both.
  if (!claimTheBook(drive, kDataPath)) return ExitStatus::HostError;
  std::string old;
  std::string copy;
  if (resolved.lookup == DriveC::Lookup::Found) {
    // Read even when no copy is wanted, for the comparison below. A book that cannot be read
    // cannot be kept either, so it is not overwritten.
    if (const char* error = drive.readFile(kDataPath, old, kMaxAccountFileBytes)) {
      complain(fill(tr("cannot read the account book {1} to keep a copy of it: {2}; nothing was imported"),
                    {drive.describe(kDataPath), error}));
      return ExitStatus::HostError;
    }
    // The new bytes are already converted, so a UTF-8 file is compared by its CP850 form. Leaving
    // now spares a copy identical to the book.
    if (old == bytes) {
      complain(fill(tr("the account book {1} already holds {2}: nothing changed"),
                    {resolved.hostPath, file.string()}));
      return ExitStatus::Done;
    }
    if (keepTheOld) {
      // The copy must be complete before the book is replaced; without one the import gives up.
      copy = keepACopy(resolved.hostPath, old);
      if (copy.empty()) return ExitStatus::HostError;
    }
  }
  if (const char* error = drive.replaceFile(kDataPath, bytes)) {
    // The import failed, so the copy made for it is taken away again rather than left behind at
    // every failed try.
    if (!copy.empty()) drive.files().remove(copy);
    complain(fill(tr("cannot write the account book {1}: {2}; nothing was imported"),
                  {drive.describe(kDataPath), error}));
    return ExitStatus::HostError;
  }
  complain(fill(tr("imported {1} as the account book {2}"), {file.string(), resolved.hostPath}));
  if (converted)
    complain(tr("it was UTF-8 text: it is converted to the PC's CP850, which has every character in it"));
  // The path is empty when there was no earlier book or when it was not to be kept.
  if (!copy.empty()) complain(fill(tr("the book it replaced is kept as {1}"), {copy}));
  return ExitStatus::Done;
}

}  // namespace

// The name pattern of the copy is the one keepACopy builds, and the statuses are those of
// runImportCommand and putInPlace; a change there has to be made here too.
std::string importUsage() {
  return tr(
      "Usage: tesorivo import FILE [--drive-c=DIR]\n"
      "Puts the account book FILE in place of the book on drive C:, which is kept beside it as a copy\n"
      "(QUIRVAL-YYYYMMDD-HHMMSS.NLS). A book in the PC's CP850, as the program and 'tesorivo export'\n"
      "write it, goes in as it is; one saved as UTF-8 text, as editors and spreadsheets save text today,\n"
      "is converted to CP850 when CP850 has every character in it. A file the program would not read,\n"
      "or one with a character CP850 lacks, is refused and nothing changes.\n"
      "\n"
      "  --drive-c=DIR           the drive C: folder of the book (default as the program's:\n"
      "                          $XDG_DATA_HOME/tesorivo/C, else ~/.local/share/tesorivo/C)\n"
      "  -h, --help              show this help\n"
      "\n"
      "The book must not be open in a running Tesorivo: the import claims it, as the program does.\n"
      "\n"
      "Exit status: 0 done; 1 FILE cannot be read or is no book the program reads; 2 a usage error, or\n"
      "the book is open in another Tesorivo or cannot be written.\n");
}

std::string importMention() {
  return tr("  tesorivo import FILE [--drive-c=DIR]            (see 'tesorivo import --help')\n");
}

ExitStatus runImportCommand(int argc, char** argv, const std::optional<fs::path>& defaultDrive,
                            const std::function<bool(const fs::path&)>& firstRun) {
  BookFileOptions options;
  if (!parseBookFileOptions(argc, argv, false, kImportWords, options)) return ExitStatus::HostError;
  if (options.help) {
    std::fputs(importUsage().c_str(), stdout);
    return ExitStatus::Done;
  }
  bool converted = false;
  // Judged before the drive is settled, so a file that is no book fails before firstRun is called
  // on the default folder.
  const std::optional<std::string> bytes = readTheNewBook(*options.file, converted);
  if (!bytes) return ExitStatus::Fatal;
  std::optional<fs::path> root = options.driveC;
  bool justMade = false;
  if (!root) {
    if (!defaultDrive) {
      complain(tr("no home folder to find drive C: in; give --drive-c=DIR"));
      return ExitStatus::HostError;
    }
    // Called for the default folder alone. When it returns true the book there is the fresh
    // sample, and putInPlace is told not to keep it. With --drive-c the flag stays false, so a
    // book found there is copied before it is replaced.
    justMade = firstRun(*defaultDrive);
    root = defaultDrive;
  }
  // Declared ahead of the drive, which works through it and so must not outlive it.
  PosixFiles files(NewFiles::Private);
  DriveC drive(root->string(), files);
  return putInPlace(drive, *options.file, *bytes, converted, !justMade);
}

}  // namespace tesorivo
