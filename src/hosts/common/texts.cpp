#include "hosts/common/texts.hpp"

#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <system_error>

// From the build: the catalogues' folder as seen from the bin folder, the one of the install prefix,
// and the build tree's (left out of packaged builds).
#ifndef TESORIVO_LOCALE_FROM_BIN
#define TESORIVO_LOCALE_FROM_BIN "../share/locale"
#endif

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDomain = "tesorivo";

// A folder of catalogues that holds ours: any language's will do, Italian is the one there is.
bool holdsOurCatalogue(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / "it" / "LC_MESSAGES" / "tesorivo.mo", ec);
}

}  // namespace

const char* tr(const char* english) { return dgettext(kDomain, english); }

const char* trn(const char* one, const char* many, unsigned long n) {
  return dngettext(kDomain, one, many, n);
}

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (index < values.size()) {
        out += values.begin()[index];
        i += 2;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

std::string fileErrorText(FileError error) {
  switch (error) {
    case FileError::None:
      return {};
    case FileError::NoEntry:
      return tr("no such file or folder");
    case FileError::NotAFolder:
      return tr("a part of the path is not a folder");
    case FileError::Denied:
      return tr("permission denied");
    case FileError::ReadOnly:
      return tr("the file system is read-only");
    case FileError::NoSpace:
      return tr("the disk is full");
    case FileError::Exists:
      return tr("the name is taken");
    case FileError::NotSupported:
      return tr("the file system cannot do it");
    case FileError::NotAFile:
      return tr("it is not a regular file");
    case FileError::TooLarge:
      return tr("it is too large");
    case FileError::IsTheBook:
      return tr("that is the account book, which only the program writes: nothing was written");
    case FileError::Other:
      break;
  }
  return tr("it cannot be written");
}

std::string placeOfError(std::string_view where, int line) {
  if (line <= 0) return std::string(where);
  return fill(tr("{1}, line {2}"), {where, std::to_string(line)});
}

std::string fatalErrorText(std::string_view text, std::string_view where, int line) {
  if (where.empty()) return std::string(text);
  return fill(tr("{1} in {2}"), {text, placeOfError(where, line)});
}

void complain(const std::string& message) { std::fprintf(stderr, "tesorivo: %s\n", message.c_str()); }

void useTheUsersLanguage(const fs::path& executable) {
  // The messages' language alone: every other category stays "C", so numbers keep their dot and
  // SDL's X11 input (which a UTF-8 LC_CTYPE sends through an input method that may never answer) is
  // as before. The translations come as UTF-8, as everything the host writes.
  std::setlocale(LC_MESSAGES, "");
  fs::path folder;
  const fs::path places[] = {
      executable.empty() ? fs::path()
                         : (executable.parent_path() / TESORIVO_LOCALE_FROM_BIN).lexically_normal(),
#ifdef TESORIVO_UNINSTALLED_LOCALE_DIR
      fs::path(TESORIVO_UNINSTALLED_LOCALE_DIR),
#endif
  };
  for (const fs::path& place : places) {
    if (!place.empty() && holdsOurCatalogue(place)) {
      folder = place;
      break;
    }
  }
#ifdef TESORIVO_LOCALE_DIR
  if (folder.empty()) folder = TESORIVO_LOCALE_DIR;
#endif
  if (!folder.empty()) bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

void useLanguage(const char* locale, const fs::path& folder) {
  std::setlocale(LC_MESSAGES, locale);
  bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

}  // namespace tesorivo
