/*
 * Copies the account book of a drive folder into an ordinary file, unchanged or turned into UTF-8.
 * runExportCommand settles the options and then the folder, reads the whole book into memory,
 * converts it if asked and writes it out; a failure at one step ends the run before the next. The
 * outcome is told through complain, which leaves standard output to the help.
 */
#include "apps/export/export_command.hpp"

#include <cstdio>
#include <string_view>

#include "apps/common/book_file_options.hpp"
#include "apps/common/book_notes.hpp"
#include "book/account_file.hpp"
#include "hosts/common/texts.hpp"
#include "hosts/files/book_text.hpp"
#include "hosts/files/posix_files.hpp"
#include "machine/drive.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// The command's own usage errors.
constexpr BookFileWords kExportWords = {
    marked("unknown option {1} of export"), marked("export takes one FILE, not also {1}"),
    marked("export needs the FILE to write the book to"), marked("Try 'tesorivo export --help'.\n")};

// What a user whose default drive folder holds no book yet can do about it, said after the error.
constexpr NoBookWords kNoBookWords = {
    marked("there is no drive C: folder {1} yet: run tesorivo once to make it with the sample book, "
           "or give --drive-c=DIR"),
    marked("there is no account book in the drive C: folder {1}: give --drive-c=DIR")};

}  // namespace

// The exit statuses listed here have to stay in step with the returns of runExportCommand: Fatal
// for a book that cannot be read, HostError for the other failures.
std::string exportUsage() {
  return tr(
      "Usage: tesorivo export FILE [--utf8] [--drive-c=DIR]\n"
      "Writes the account book of drive C: to FILE, byte for byte as the program keeps it, for a backup\n"
      "or another computer ('tesorivo import FILE' brings it back). The book is only read: the program\n"
      "may have it open meanwhile.\n"
      "\n"
      "  --utf8                  write it as UTF-8 text instead, for an editor or a spreadsheet of today\n"
      "                          (the book's accented letters are in the PC's CP850); 'tesorivo import'\n"
      "                          converts it back\n"
      "  --drive-c=DIR           the drive C: folder of the book (default as the program's:\n"
      "                          $XDG_DATA_HOME/tesorivo/C, else ~/.local/share/tesorivo/C)\n"
      "  -h, --help              show this help\n"
      "\n"
      "FILE is put in place whole, as the book is, so a failure leaves what was there; a new FILE is\n"
      "readable by this user alone.\n"
      "\n"
      "Exit status: 0 done; 1 the book could not be read; 2 a usage error, or FILE cannot be written.\n");
}

std::string exportMention() {
  return tr("  tesorivo export FILE [--utf8] [--drive-c=DIR]   (see 'tesorivo export --help')\n");
}

ExitStatus runExportCommand(int argc, char** argv, const std::optional<fs::path>& defaultDrive) {
  BookFileOptions options;
  // A bad command line ends here, before a drive or a file is touched.
  if (!parseBookFileOptions(argc, argv, true, kExportWords, options)) return ExitStatus::HostError;
  if (options.help) {
    std::fputs(exportUsage().c_str(), stdout);
    return ExitStatus::Done;
  }
  // A folder given with --drive-c wins over the default. With neither there is nowhere to look,
  // which counts as HostError and not as an unreadable book.
  const std::optional<fs::path> root = options.driveC ? options.driveC : defaultDrive;
  if (!root) {
    complain(tr("no home folder to find drive C: in; give --drive-c=DIR"));
    return ExitStatus::HostError;
  }
  PosixFiles files;
  const DriveC drive(root->string(), files);
  std::string bytes;
  // readFile hands back the error's text, or null once bytes holds the book.
  if (const char* error = drive.readFile(kDataPath, bytes, kMaxAccountFileBytes)) {
    complain(fatalErrorText(error, drive.describe(kDataPath), 0));
    // The advice is worded for the default folder, so it is left out when the user named one. It
    // follows the error, which has been said by now.
    if (!options.driveC) sayHowToGetABook(drive, kDataPath, kNoBookWords);
    return ExitStatus::Fatal;
  }
  const std::string path = options.file->string();
  // Never over the book itself, which as UTF-8 text the program would misread.
  keepFromOutputs(drive.resolve(kDataPath).hostPath);
  // Only the copy in memory is converted; the drive's book keeps its CP850 bytes.
  if (options.utf8) bytes = utf8FromCp850Book(bytes);
  if (const FileError error = writeFileInPlace(path, bytes, NewFiles::Private); error != FileError::None) {
    complain(fill(tr("cannot write {1}: {2}"), {path, fileErrorText(error)}));
    return ExitStatus::HostError;
  }
  complain(options.utf8
               ? fill(tr("exported the account book {1} to {2} as UTF-8 text"),
                      {drive.resolve(kDataPath).hostPath, path})
               : fill(tr("exported the account book {1} to {2}"), {drive.resolve(kDataPath).hostPath, path}));
  return ExitStatus::Done;
}

}  // namespace tesorivo
