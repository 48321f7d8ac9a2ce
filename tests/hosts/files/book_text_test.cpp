#include "hosts/files/book_text.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tesorivo {
namespace {

TEST(BookText, Utf8BecomesCp850AndEverythingElseStaysAsItIs) {
  struct Case {
    const char* what;
    std::string_view in;
    BookText::Kind kind;
    std::string_view out;
  };
  const std::vector<Case> cases = {
      {"ASCII", " 1 \r\n\"B. ROSSI\"\r\n", BookText::Kind::AsIs, ""},
      // CP850's à (133) and ù (151) stand alone: not UTF-8.
      {"CP850", "\"CITT\x85 \x97\"\r\n", BookText::Kind::AsIs, ""},
      {"UTF-8", "\"CITT\xC3\xA0 \xC3\xB9\"\r\n", BookText::Kind::Converted, "\"CITT\x85 \x97\"\r\n"},
      {"UTF-8 with the byte order mark", "\xEF\xBB\xBF 1 \r\n", BookText::Kind::Converted, " 1 \r\n"},
      {"a box corner and the pound", "\xE2\x94\x8C\xC2\xA3", BookText::Kind::Converted, "\xDA\x9C"},
      {"a broken sequence", "\"A\xC3\"", BookText::Kind::AsIs, ""},
  };
  for (const Case& c : cases) {
    const BookText text = cp850FromUtf8Book(c.in);
    EXPECT_EQ(text.kind, c.kind) << c.what;
    EXPECT_EQ(text.bytes, c.out) << c.what;
  }
}

TEST(BookText, ACharacterCp850LacksIsNamedWithItsLine) {
  const BookText text = cp850FromUtf8Book(" 1 \r\n\"CAF\xC3\xA9\"\r\n\"5 \xE2\x82\xAC\"\r\n");
  EXPECT_EQ(text.kind, BookText::Kind::Refused);
  EXPECT_EQ(text.refused, U'\u20ac');
  EXPECT_EQ(text.line, 3u);
  EXPECT_EQ(codePointName(text.refused), "U+20AC");
  EXPECT_EQ(codePointName(U'\U0001F600'), "U+1F600");
  EXPECT_EQ(codePointName(U'\u00e9'), "U+00E9");
}

// Every CP850 byte beyond ASCII goes out as its character and comes back as that byte; ASCII, line
// ends and all, goes out as it is.
TEST(BookText, AnExportAsUtf8ComesBackByteForByte) {
  std::string every;
  for (int code = 0; code < 256; ++code) every += static_cast<char>(code);
  const std::string utf8 = utf8FromCp850Book(every);
  EXPECT_EQ(utf8.substr(0, 128), every.substr(0, 128));
  EXPECT_EQ(utf8FromCp850Book("\"CITT\x85 FORL\x8D\"\r\n"), "\"CITT\xC3\xA0 FORL\xC3\xAC\"\r\n");
  const BookText back = cp850FromUtf8Book(utf8);
  ASSERT_EQ(back.kind, BookText::Kind::Converted);
  EXPECT_EQ(back.bytes, every);
  EXPECT_TRUE(looksLikeUtf8Text(utf8));
  EXPECT_FALSE(looksLikeUtf8Text(every));
  EXPECT_FALSE(looksLikeUtf8Text(" 1 \r\nB. ROSSINI\r\n"));
  EXPECT_TRUE(looksLikeUtf8Text("5 \xE2\x82\xAC\r\n"));  // refused on import, but UTF-8 all the same
}

}  // namespace
}  // namespace tesorivo
