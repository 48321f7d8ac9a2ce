/*
 * Decides whether a run may have its account book, and words the advice for a book that is missing
 * or looks like UTF-8. Only the claim gives an answer back; the other functions just speak through
 * complain and leave the caller's course alone. The two UTF-8 functions form one path: the drive
 * version fetches the bytes, then the other tests them and builds the import command.
 */
#include "apps/common/book_notes.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "hosts/common/texts.hpp"
#include "hosts/files/book_text.hpp"

namespace tesorivo {

bool claimTheBook(DriveC& drive, std::string_view dosPath) {
  const DriveC::Claiming claim = drive.claim(dosPath);
  if (claim.outcome == DriveC::Claiming::Outcome::HeldByOther) {
    // The holder is a process number only when above zero; otherwise the second wording leaves the
    // process out.
    complain(claim.holder > 0
                 ? fill(tr("the account book in {1} is open in another Tesorivo (process {2}); close "
                           "that one first"),
                        {drive.root(), std::to_string(claim.holder)})
                 : fill(tr("the account book in {1} is open in another Tesorivo; close that one first"),
                        {drive.root()}));
    return false;
  }
  // Never silently unclaimed: a folder that cannot hold the claim cannot hold a save either.
  if (claim.outcome == DriveC::Claiming::Outcome::Impossible) {
    complain(
        fill(tr("cannot claim the account book in {1} for this run ({2}: {3}); the book's folder must be "
                "one this user may write"),
             {drive.root(), claim.claimPath, fileErrorText(claim.error)}));
    return false;
  }
  return true;
}

void sayHowToGetABook(const DriveC& drive, std::string_view dosPath, const NoBookWords& words) {
  // Quiet when the book is there, so a read that failed for another reason brings no advice on
  // making a book.
  if (drive.resolve(dosPath).lookup == DriveC::Lookup::Found) return;
  std::error_code ec;
  // The error_code form does not throw: a folder that cannot be examined counts as not made.
  const bool folderMade = std::filesystem::exists(drive.root(), ec);
  complain(fill(tr(folderMade ? words.noBook : words.noFolder), {drive.root()}));
}

namespace {

// A path as a shell takes it back: as it is when it holds nothing a shell would act on, else in
// single quotes.
std::string shellWord(const std::string& path) {
  // /tmp/b.nls stays bare, My Book becomes 'My Book', and an empty path becomes '' so that it
  // still counts as a word.
  if (!path.empty() && path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                              "/._-+,:@%") == std::string::npos)
    return path;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
  // opens them again: it's becomes 'it'\''s'.
  for (const char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

void warnOfUtf8Text(std::string_view bytes, const std::string& name, const std::string& file,
                    const std::string& driveC) {
  if (!looksLikeUtf8Text(bytes)) return;
  std::string command = "tesorivo import " + shellWord(file);
  if (!driveC.empty()) command += " --drive-c=" + shellWord(driveC);
  complain(fill(tr("the account book {1} looks like UTF-8 text, as editors save it today, not like the PC's "
                   "CP850: its accented letters show as other characters. To bring it in converted, run: "
                   "{2}"),
                {name, command}));
}

void warnOfUtf8TextOnTheDrive(const DriveC& drive, std::string_view dosPath, std::size_t limit,
                              bool driveGiven) {
  std::string bytes;
  // A book that cannot be read ends the matter here without a word.
  if (drive.readFile(dosPath, bytes, limit) != nullptr) return;
  const std::string file = drive.resolve(dosPath).hostPath;
  warnOfUtf8Text(bytes, file, file, driveGiven ? drive.root() : std::string());
}

}  // namespace tesorivo
