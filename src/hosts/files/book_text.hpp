#pragma once
// An account file that was saved as UTF-8 text (an editor's default today) instead of the PC's CP850,
// and the other way. The page's import and export and the import and export commands all take their
// conversions from here.
#include <cstddef>
#include <string>
#include <string_view>

namespace tesorivo {

struct BookText {
  enum class Kind {
    AsIs,       // plain ASCII, or not UTF-8: the PC's own bytes, for the account file's reader to judge
    Converted,  // UTF-8 whose every character CP850 has: `bytes` holds it in CP850
    Refused,    // UTF-8 with a character CP850 lacks: `refused`, on line `line` (from 1)
  };
  Kind kind = Kind::AsIs;
  std::string bytes;
  char32_t refused = 0;
  std::size_t line = 0;
};

// Tells the two apart: a file that reads whole as UTF-8 and holds a character beyond ASCII (or
// starts with the byte order mark) is taken as UTF-8. A CP850 file of accented names is never valid
// UTF-8 in practice: its accented letters stand alone, where UTF-8 needs two bytes in a row.
BookText cp850FromUtf8Book(std::string_view bytes);

// Whether the bytes look like a book saved as UTF-8 text (cp850FromUtf8Book would convert or refuse
// them): the PC would show each accented letter as two other characters.
bool looksLikeUtf8Text(std::string_view bytes);

// The account file as UTF-8 text, for an editor or a spreadsheet of today: each byte beyond ASCII
// becomes its CP850 character, and the rest, line ends and all, stays as it is, so that
// cp850FromUtf8Book gives the bytes back.
std::string utf8FromCp850Book(std::string_view bytes);

// "U+20AC" for a character.
std::string codePointName(char32_t character);

}  // namespace tesorivo
