#include "platform/drive.hpp"

#include <optional>
#include <system_error>
#include <vector>

namespace tesorivo {

namespace {

namespace fs = std::filesystem;

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

bool isDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool entryExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// A name that could leave the folder it is looked up in, or that the host cannot hold.
bool unsafeName(std::string_view name) {
  return name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
         name.find('\0') != std::string_view::npos;
}

// The entry of `dir` that the DOS name `name` stands for. A folder must be a directory; a file may
// be anything, so that opening it reports what is wrong with it.
std::optional<fs::path> findEntry(const fs::path& dir, std::string_view name, bool folder) {
  const fs::path exact = dir / fs::path(std::string(name));
  if (folder ? isDirectory(exact) : entryExists(exact)) return exact;

  std::optional<std::string> best;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string candidate = it->path().filename().string();
    if (!equalIgnoringAsciiCase(candidate, name)) continue;
    if (folder && !isDirectory(it->path())) continue;
    // std::string orders like memcmp, that is by unsigned bytes.
    if (!best || candidate < *best) best = candidate;
  }
  if (!best) return std::nullopt;
  return dir / fs::path(*best);
}

}  // namespace

DriveC::Resolved DriveC::resolve(std::string_view dosPath) const {
  Resolved result{Lookup::PathMissing, root_};
  if (dosPath.size() < 3 || upperAscii(dosPath[0]) != 'C' || dosPath[1] != ':' || dosPath[2] != '\\') {
    return result;
  }
  std::vector<std::string_view> names;
  for (std::string_view rest = dosPath.substr(3);;) {
    const std::size_t cut = rest.find('\\');
    names.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + 1);
  }

  fs::path dir = root_;
  bool dirFound = isDirectory(root_);
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    std::optional<fs::path> next;
    if (dirFound && !unsafeName(names[i])) next = findEntry(dir, names[i], true);
    if (next) {
      dir = *next;
    } else {
      // Kept only for reports: the rest of the path as the program spells it.
      dirFound = false;
      dir /= fs::path(std::string(names[i]));
    }
  }
  const std::string_view file = names.back();
  if (!dirFound || unsafeName(file)) {
    result.hostPath = dir / fs::path(std::string(file));
    return result;
  }
  if (std::optional<fs::path> found = findEntry(dir, file, false)) {
    result = {Lookup::Found, *found};
  } else {
    result = {Lookup::FileMissing, dir / fs::path(std::string(file))};
  }
  return result;
}

std::string DriveC::describe(std::string_view dosPath) const {
  std::string host = resolve(dosPath).hostPath.string();
  for (char& c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126) c = '?';
  }
  std::string text(dosPath);
  text += " [";
  text += host;
  text += ']';
  return text;
}

}  // namespace tesorivo
