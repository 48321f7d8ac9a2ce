/*
 * Translates between key script text and the key texts the keyboard queue holds. parseKeyScript
 * reads UTF-8 from left to right and adds each key to the current group: the type-ahead at first,
 * then the group of the latest barrier. The first mistake ends the parse with its line, column and
 * an English message. keyScriptText goes the other way for a single key, and both directions share
 * the namedKeys table.
 */
#include "machine/key_script.hpp"

#include <array>
#include <cstdint>

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"

namespace tesorivo {

namespace {

// "U+00E0": at least four upper-case hex digits.
std::string codePointName(char32_t character) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Digits go in from the lowest up, and the loop runs on past zero until there are four: 0xE0
  // gives 0, E, 0, 0 and so "00E0".
  for (auto value = static_cast<std::uint32_t>(character); value != 0 || digits.size() < 4; value >>= 4) {
    digits.insert(digits.begin(), kHex[value & 15]);
  }
  return "U+" + digits;
}

struct NamedKey {
  std::string_view name;
  KeyText key;
};

// Built once, at the first call. Order matters: keyScriptText takes the first entry whose key
// matches, so code 13 reads back as {ENTER} and not {CTRL+M}, which makes the same key.
const std::vector<NamedKey>& namedKeys() {
  static const std::vector<NamedKey> keys = [] {
    std::vector<NamedKey> table = {
        {"ENTER", key::character(key::kEnter)},
        {"ESC", key::character(key::kEsc)},
        {"BS", key::character(key::kBackspace)},
        {"TAB", key::character(key::kTab)},
        {"UP", key::extended(key::kUp)},
        {"DOWN", key::extended(key::kDown)},
        {"LEFT", key::extended(key::kLeft)},
        {"RIGHT", key::extended(key::kRight)},
        {"HOME", key::extended(key::kHome)},
        {"END", key::extended(key::kEnd)},
        {"PGUP", key::extended(key::kPageUp)},
        {"PGDN", key::extended(key::kPageDown)},
        {"INS", key::extended(key::kIns)},
        {"DEL", key::extended(key::kDel)},
        {"CTRL+LEFT", key::extended(key::kCtrlLeft)},
        {"CTRL+RIGHT", key::extended(key::kCtrlRight)},
        {"CTRL+END", key::extended(key::kCtrlEnd)},
    };
    static constexpr std::array<std::string_view, 10> kFunctionKeys = {"F1", "F2", "F3", "F4", "F5",
                                                                       "F6", "F7", "F8", "F9", "F10"};
    for (int i = 0; i < 10; ++i) {
      // The scan codes of F1 to F10 run without a gap, 59 to 68.
      table.push_back({kFunctionKeys[i], key::extended(static_cast<std::uint8_t>(key::kF1 + i))});
    }
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // NamedKey only views its name, so the joined names need storage that lasts as long as the
    // table.
    static std::array<std::string, 26> ctrlNames;
    for (int i = 0; i < 26; ++i) {
      ctrlNames[i] = std::string("CTRL+") + kLetters[i];
      // Ctrl and a letter give the letter's place in the alphabet: CTRL+C is code 3.
      table.push_back({ctrlNames[i], key::character(static_cast<std::uint8_t>(i + 1))});
    }
    return table;
  }();
  return keys;
}

bool isSnapshotNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string printable(std::string_view text) {
  std::string out;
  for (char c : text) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  return out;
}

using Problem = KeyScriptError::Problem;

std::string englishMessage(Problem problem, const std::string& detail) {
  switch (problem) {
    case Problem::UnclosedBrace:
      return "unclosed {";
    case Problem::UnknownKeyName:
      return "unknown key name {" + detail + "}";
    case Problem::BadSnapshotName:
      return "a snapshot name is letters, digits, - and _: {" + detail + "}";
    case Problem::InvalidUtf8:
      return "invalid UTF-8";
    case Problem::NotInCp850:
      return "CP850 has no character " + detail;
    case Problem::None:
      break;
  }
  return {};
}

}  // namespace

// On failure the result is empty, the keys read so far are dropped and error is filled in; on
// success error is left as it was.
std::optional<KeyScript> parseKeyScript(std::string_view text, KeyScriptError& error) {
  KeyScript script;
  // Points into script.barriers once a barrier is met. Adding a barrier may move the others, so
  // the pointer is taken afresh after each push_back.
  std::vector<KeyText>* keys = &script.typeAhead;
  int line = 1;
  int column = 1;
  // Takes the line by reference, so it reports the line reached at the time of the failure.
  const auto fail = [&](int atColumn, KeyScriptError::Problem problem, std::string detail) {
    error = KeyScriptError{line, atColumn, problem, detail, englishMessage(problem, detail)};
    return std::nullopt;
  };

  std::size_t at = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;  // an editor's byte order mark types nothing
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n' || c == '\r') {
      // CR LF counts as one line end, and a lone CR or LF as one too.
      at += (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
      ++line;
      column = 1;
      continue;
    }
    if (c == '{') {
      // Must come before the search for a closing brace, or "{{" would be read as the start of a
      // name.
      if (at + 1 < text.size() && text[at + 1] == '{') {
        keys->push_back("{");
        at += 2;
        column += 2;
        continue;
      }
      // The search stops at a line end too, so a forgotten brace is reported where it opens
      // instead of swallowing the next lines.
      const std::size_t close = text.find_first_of("}\r\n", at + 1);
      if (close == std::string_view::npos || text[close] != '}')
        return fail(column, Problem::UnclosedBrace, {});
      const std::string_view name = text.substr(at + 1, close - at - 1);
      if (name == "IDLE") {
        script.barriers.push_back({});
        keys = &script.barriers.back().keys;
      } else if (name.substr(0, 5) == "SNAP:") {
        const std::string_view snapshot = name.substr(5);
        // {SNAP:} without a name is refused, since an empty snapshotName is how a barrier says
        // {IDLE}.
        bool valid = !snapshot.empty();
        for (char n : snapshot) valid = valid && isSnapshotNameCharacter(n);
        if (!valid) {
          return fail(column, Problem::BadSnapshotName, printable(name));
        }
        script.barriers.push_back({std::string(snapshot), {}});
        keys = &script.barriers.back().keys;
      } else {
        const NamedKey* found = nullptr;
        for (const NamedKey& named : namedKeys()) {
          if (named.name == name) found = &named;
        }
        if (!found) return fail(column, Problem::UnknownKeyName, printable(name));
        keys->push_back(found->key);
      }
      // The name is ASCII when it is valid, so bytes and characters agree.
      column += static_cast<int>(close - at + 1);
      at = close + 1;
      continue;
    }
    char32_t character = 0;
    std::size_t length = 0;
    if (!decodeUtf8(text, at, character, length)) return fail(column, Problem::InvalidUtf8, {});
    // A tab typed as such in the script gives the same key as {TAB}, without going through the
    // CP850 lookup.
    const std::optional<std::uint8_t> code =
        character == U'\t' ? std::optional<std::uint8_t>(key::kTab) : unicodeToCp850(character);
    if (!code) {
      return fail(column, Problem::NotInCp850, codePointName(character));
    }
    keys->push_back(key::character(*code));
    at += length;
    ++column;
  }
  return script;
}

std::string describe(const KeyScriptError& error) {
  return "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " +
         error.message;
}

// Names are tried first, so control codes such as Tab come out in braces and not as raw
// characters. A key with neither a name nor a single character is shown by its bytes: code 0 with
// scan code 99 gives "{? 0 99}".
std::string keyScriptText(const KeyText& key) {
  for (const NamedKey& named : namedKeys()) {
    if (named.key == key) {
      std::string text = "{";
      text += named.name;
      text += '}';
      return text;
    }
  }
  if (key == "{") return "{{";
  if (key.size() == 1) {
    std::string out;
    appendUtf8(out, cp850ToUnicode(static_cast<std::uint8_t>(key[0])));
    return out;
  }
  std::string out = "{?";
  for (char c : key) {
    out += ' ';
    out += std::to_string(static_cast<std::uint8_t>(c));
  }
  return out + "}";
}

}  // namespace tesorivo
