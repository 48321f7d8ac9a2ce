#pragma once
// The host's words in the user's language, and the place it says them. They are written in English
// here; the message catalogue built from po/ gives them in the language the locale asks for
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), as every program of the system does. Only the host speaks
// through this: the program's screens, the report's text table and the fields of CSV and JSON stay
// as they are.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "machine/host_files.hpp"

namespace tesorivo {

// The text in the user's language; the English text itself when the catalogue has none.
const char* tr(const char* english);
// The form of the text for n, by the language's plural rule.
const char* trn(const char* one, const char* many, unsigned long n);
// Marks a text for the catalogue where it is kept, to be given to tr where it is shown.
constexpr const char* marked(const char* english) { return english; }

// The pattern with {1}, {2}... replaced by the values, so that a translation may put them in its
// own order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// What a file error means, in the user's language: empty for none.
std::string fileErrorText(FileError error);

// Where a fatal error arose, in the user's language: the place, and the line of a file from 1
// ("guasto.nls, line 3"; none for 0).
std::string placeOfError(std::string_view where, int line);
// A fatal error's line for a person outside the PC: "Type mismatch in C:\QUIRVAL\QUIRVAL.NLS
// [...], line 12", the place in the user's language; the error's own text stays the PC's, as the
// program's fatal error report shows it.
std::string fatalErrorText(std::string_view text, std::string_view where, int line);

// Says the message on standard error, after the program's name: "tesorivo: message".
void complain(const std::string& message);

// Takes the language of the locale for the host's messages only (LC_MESSAGES; the texts in UTF-8):
// numbers keep the C locale's form (a dot for the decimals), so every number the program and the
// report write stays as it is.
// The catalogues are looked for beside the executable first (share/locale of its install tree),
// then in the build tree of a build never installed, then in the install prefix built for.
void useTheUsersLanguage(const std::filesystem::path& executable);

// Takes the given language (a locale's name, "it_IT.UTF-8") for the host's messages, whatever the
// environment says, from the catalogues in folder: for a host whose every other word is in that
// language.
void useLanguage(const char* locale, const std::filesystem::path& folder);

}  // namespace tesorivo
