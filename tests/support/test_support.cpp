/*
 * Gives tests real files, scripted keys, an emulated PC and readable screens. Keys parsed from a
 * script go through keyScriptOf into the scripted device of an InProcess, whose machine and
 * in-memory drive C: then carry the program. What it shows is read back as plain strings, from
 * screen memory or from a text dump that holds the character rows, a blank line and the colour
 * rows. Failed reads give empty results, while a malformed key script or a temporary folder that
 * cannot be made or written throws.
 */
#include "support/test_support.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"
#include "machine/key_script.hpp"

namespace tesorivo::test {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Files

TempDir::TempDir(std::string_view prefix) {
  // A variable set to the empty string counts as unset.
  const char* base = std::getenv("TESORIVO_TEST_TMP");
  const fs::path parent = (base && *base) ? fs::path(base) : fs::path("/tmp");
  std::error_code ec;
  // The error is not looked at here: without a usable parent, mkdtemp fails and the constructor
  // throws.
  fs::create_directories(parent, ec);
  std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so it needs a writable string, and pattern then holds
  // the real folder name.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a temporary folder in " + parent.string());
  path_ = pattern;
}

TempDir::~TempDir() {
  if (std::getenv("TESORIVO_KEEP_TMP")) return;
  // With an error code a failed removal is ignored; an exception leaving the destructor would end
  // the test program.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path TempDir::write(const fs::path& relative, std::string_view bytes) const {
  const fs::path target = path_ / relative;
  if (!writeFile(target, bytes)) throw std::runtime_error("cannot write " + target.string());
  return target;
}

std::string TempDir::read(const fs::path& relative) const { return readFile(path_ / relative); }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

unsigned fileMode(const fs::path& path) {
  struct stat info {};
  // The mask drops the file type but keeps set-user-ID, set-group-ID and sticky: 0100644 gives
  // 0644.
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

std::vector<std::string> folderNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error on the way ends the loop, and the names gathered so far are still returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool writeFile(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out errors, such as a full disk, that the stream's destructor
  // would swallow.
  return static_cast<bool>(out.flush());
}

// ---------------------------------------------------------------------------------------------
// Keys and text

std::vector<KeyText> scriptKeys(std::string_view script) {
  KeyScriptError error;
  const std::optional<KeyScript> parsed = parseKeyScript(script, error);
  if (!parsed) throw std::invalid_argument("key script: " + describe(error));
  // The returned list has no place for barriers, so their keys would be lost silently.
  if (!parsed->barriers.empty()) throw std::invalid_argument("key script: barriers are for headless runs");
  return parsed->typeAhead;
}

std::vector<std::string> splitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, separator);) fields.push_back(field);
  // getline reports no empty field after a final separator: "a,b," yields "a" and "b", and this
  // adds the third. An empty line has no fields at all.
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

ShellResult runShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit status, hence -1, the same as when popen fails.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string toCp850(std::string_view utf8Text) {
  std::string out;
  for (std::size_t at = 0; at < utf8Text.size();) {
    char32_t character = 0;
    // Starting at 1 keeps the loop moving if a failed decode leaves the length alone.
    std::size_t length = 1;
    std::optional<std::uint8_t> code;
    if (decodeUtf8(utf8Text, at, character, length)) {
      code = character < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(character))
                              : unicodeToCp850(character);
    }
    out += code ? static_cast<char>(*code) : '?';
    at += length;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// In-process runs

KeyScript keyScriptOf(std::vector<KeyText> keys, Delivery delivery) {
  KeyScript script;
  if (delivery == Delivery::typeAhead) {
    script.typeAhead = std::move(keys);
  } else {
    // One barrier per key, so "12" becomes two barriers of one key each instead of two keys
    // delivered together.
    for (KeyText& key : keys) script.barriers.push_back(KeyBarrier{{}, {std::move(key)}});
  }
  return script;
}

// Members are built in the order the struct declares them: drive and device must come before the
// machine, driveC and program that refer to them. Keys are queued last, once the machine's
// keyboard exists; with atWaits that list is empty.
InProcess::InProcess(std::vector<KeyText> keys, Delivery delivery, Currency currency)
    : device(keyScriptOf(std::move(keys), delivery)),
      machine(device),
      driveC(MemoryDrive::kRoot, drive.files),
      program(machine, driveC, currency) {
  device.typeAhead(machine.keys());
}

std::string InProcess::row(int r) const { return screenRow(machine.screen(), r); }
std::string InProcess::colours(int r) const { return screenColours(machine.screen(), r); }

std::string screenRow(const ScreenMemory& screen, int row) {
  std::string text;
  for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(screen.cell(row, c).character);
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string screenColours(const ScreenMemory& screen, int row) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::string digits;
  // The mask keeps the index within the 32 digits; colour 17 is written "h".
  for (int c = 1; c <= kColumns; ++c) digits += kDigits[screen.cell(row, c).colour & 31];
  return digits;
}

// ---------------------------------------------------------------------------------------------
// Text dumps

namespace {

// Line `index` (0-based) of the text, without its line feed; false past the end.
bool lineOf(std::string_view text, int index, std::string_view& line) {
  std::size_t at = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t feed = text.find('\n', at);
    if (feed == std::string_view::npos) return false;
    at = feed + 1;
  }
  // A line feed at the very end starts no further line, whereas an empty line in the middle is
  // found and returned empty.
  if (at >= text.size()) return false;
  // On a last line without a feed, find gives npos and substr cuts the oversized length to what is
  // left.
  line = text.substr(at, text.find('\n', at) - at);
  return true;
}

}  // namespace

// Counts lines up to the first empty one, which parts characters from colours. A blank screen row
// must therefore still hold its spaces in the dump, or the count stops there.
int dumpRows(std::string_view dump) {
  std::string_view line;
  int rows = 0;
  while (lineOf(dump, rows, line) && !line.empty()) ++rows;
  return rows;
}

std::string dumpRow(std::string_view dump, int row) {
  std::string_view line;
  // The check against dumpRows keeps a row number past the screen from reaching the colour lines.
  if (row < 1 || row > dumpRows(dump) || !lineOf(dump, row - 1, line)) return {};
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(line.substr(0, last + 1));
}

std::string dumpColours(std::string_view dump, int row) {
  const int rows = dumpRows(dump);
  std::string_view line;
  // Skips the character rows and the blank line: with 25 rows, index 25 is the blank line and row
  // 1's colours are at index 26.
  if (row < 1 || row > rows || !lineOf(dump, rows + row, line)) return {};
  return std::string(line);
}

}  // namespace tesorivo::test
