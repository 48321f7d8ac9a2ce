#pragma once
// What the commands say of the book they read or write: its claim for a run, and a book that looks
// like UTF-8 text rather than the PC's CP850.
#include <cstddef>
#include <string>
#include <string_view>

#include "machine/drive.hpp"

namespace tesorivo {

// One run per book: a second one would keep its own copy and the last to save would win. Claims the
// book at dosPath on the drive; false, with the reason said, when this run cannot have it.
bool claimTheBook(DriveC& drive, std::string_view dosPath);

// What a person can do when the default drive lacks its book, marked for translation: the text for a
// drive folder not made yet and the one for a folder without the book, {1} the folder.
struct NoBookWords {
  const char* noFolder;
  const char* noBook;
};
// Says so on standard error, in those words, when the book at dosPath is not on the drive.
void sayHowToGetABook(const DriveC& drive, std::string_view dosPath, const NoBookWords& words);

// Says on standard error that the book's bytes look like UTF-8 text, as an editor of today saves
// it, and how to import it converted, when they do; the book is read as it is all the same, as the
// PC reads it. `name` names the book for the person; the command shown imports `file` (onto the
// drive folder `driveC`, when one was given).
void warnOfUtf8Text(std::string_view bytes, const std::string& name, const std::string& file,
                    const std::string& driveC);
// The same for the book at dosPath on the drive, read again for it (up to limit bytes); driveGiven
// when the drive's folder was given with --drive-c, which the command shown then gives too.
void warnOfUtf8TextOnTheDrive(const DriveC& drive, std::string_view dosPath, std::size_t limit,
                              bool driveGiven);

}  // namespace tesorivo
