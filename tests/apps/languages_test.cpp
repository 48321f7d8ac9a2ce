// What the executable says to a person, in each language: every message a run can print (the
// program's, the report's, the import's and the export's, their helps too) run once under each
// locale. Under it_IT.UTF-8 none may be left in English; only the PC's own error texts ("Path not
// found"), which the program's fatal error report shows as they are, and what the person typed or
// named (paths, options, values) stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;

// Words of the English messages that are no Italian words.
const std::set<std::string> kEnglish = {
    "the",       "is",         "are",     "was",        "not",         "cannot",   "can",     "of",
    "and",       "or",         "to",      "with",       "without",     "from",     "for",     "by",
    "at",        "on",         "it",      "its",        "this",        "that",     "be",      "has",
    "have",      "line",       "column",  "unknown",    "option",      "takes",    "needs",   "need",
    "give",      "book",       "folder",  "keys",       "key",         "ran",      "out",     "left",
    "unused",    "made",       "first",   "run",        "write",       "read",     "found",   "account",
    "claim",     "open",       "another", "close",      "one",         "which",    "holds",   "listed",
    "twice",     "range",      "number",  "type",       "mark",        "fit",      "lies",    "beyond",
    "usage",     "profile",    "digit",   "show",       "where",       "when",     "what",    "screen",
    "written",   "picture",    "map",     "imported",   "kept",        "replaced", "already", "nothing",
    "changed",   "looks",      "like",    "editors",    "save",        "accented", "letters", "bring",
    "converted", "exported",   "into",    "unclosed",   "invalid",     "name",     "names",   "digits",
    "snapshot",  "character",  "such",    "permission", "denied",      "disk",     "full",    "regular",
    "these",     "those",      "exit",    "status",     "done",        "error",    "default", "else",
    "here",      "there",      "yet",     "once",       "sample",      "drive",    "options", "format",
    "output",    "operations", "balance", "compare",    "spreadsheet",
};

// The PC's own error texts, the person's words and the commands' names and values, which stay.
const std::vector<std::string> kKept = {
    "Path not found",
    "File not found",
    "Input past end of file",
    "Type mismatch",
    "Overflow",
    "Subscript out of range",
    "Permission denied",
    "Disk full",
    "Path/File access error",
    "standard input",
    "standard output",
    "standard error",
    "headless",
    "window",
    "terminal",
    "text",
    "csv",
    "json",
    "xlsx",
    "auto",
    "report",
    "import",
    "export",
    "tesorivo",
    "Tesorivo",
    "code page",
    "display",
    "Esc",
    "PrtSc",
    "Ctrl",
    "Invio",
    "help",
};

// The words of a message left once what stays is taken out: tokens with a path, an option, a brace,
// a quote or a placeholder of capitals go whole.
std::vector<std::string> leftInEnglish(std::string text) {
  for (const std::string& kept : kKept) {
    for (std::size_t at; (at = text.find(kept)) != std::string::npos;) text.replace(at, kept.size(), " ");
  }
  std::vector<std::string> found;
  std::istringstream words(text);
  for (std::string token; words >> token;) {
    if (token.find_first_of("/-{}\"'=|$~_@\xC2\xAB") != std::string::npos) continue;  // « opens a quote too
    std::string word;
    for (const char c : token) {
      if (std::isalpha(static_cast<unsigned char>(c))) word += static_cast<char>(std::tolower(c));
    }
    if (kEnglish.count(word) != 0) found.push_back(token);
  }
  return found;
}

class Languages : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string sample = test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS");
    book = work.write("d/QUIRVAL/QUIRVAL.NLS", sample);
    std::string utf8 = sample;
    utf8.replace(utf8.find("CRED. ADIGE"), 11, "CASSA FORL\xC3\x8C");
    work.write("u/QUIRVAL/QUIRVAL.NLS", utf8);
    work.write("utf8.nls", utf8);
    work.write("euro.nls", utf8.replace(utf8.find("BANCA FERRO"), 11, "CONTO \xE2\x82\xAC"));
    work.write("bad/QUIRVAL/QUIRVAL.NLS", " 1 \r\n 1.5% \r\n");
    work.write("lettera.txt", "Cara Anna,\r\n");
    work.write("lock/QUIRVAL/QUIRVAL.NLS", sample);
    fs::create_directories(work.path() / "empty");
    fs::create_directories(work.path() / "nobook" / "QUIRVAL");
    fs::create_directories(work.path() / "shots" / "logo.png");
    work.write("file", "");
    work.write("sample.nls", sample);
    fs::create_directories(work.path() / "xdg" / "tesorivo" / "C");
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"end", "x150{ENTER}5000000{ENTER}{ESC}S"},
        {"unused", "x150{ENTER}5000000{ENTER}{ESC}Sabc"},
        {"wait", "x"},
        {"name", "ab\n{ENTRE}"},
        {"brace", "{IDLE"},
        {"snap", "{SNAP:a.b}"},
        {"bytes", "x\xFF"},
        {"euro", "\xE2\x82\xAC"},
        {"logo", "{SNAP:logo}x"},
    };
    for (const auto& [name, script] : keys) work.write("keys/" + name, script);
  }

  // The command in the folder of the test files, in the language; what it wrote on `stream` (2 or 1).
  std::string said(const std::string& command, const char* language, int stream = 2) {
    const std::string redirect = stream == 2 ? " 2>&1 >/dev/null" : " 2>/dev/null";
    return test::runShell("cd '" + work.path().string() +
                          "' && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=" + language +
                          " T='" TESORIVO_EXE "' sh -c '" + command + "' </dev/null" + redirect)
        .output;
  }

  test::TempDir work{"languages"};
  fs::path book;
};

// Each command below makes the executable say something (as `$T`, in the folder of the test's files).
const char* const kRuns[] = {
    // The program's command line and its devices.
    "$T --bogus",
    "$T extra",
    "$T --display=vga",
    "$T --scale=0",
    "$T --display",
    "$T --keys=keys/end",
    "HOME= XDG_DATA_HOME= $T --display=headless",
    "env -u DISPLAY -u WAYLAND_DISPLAY $T --drive-c=d",
    "env -u DISPLAY -u WAYLAND_DISPLAY $T --display=window --drive-c=d",
    "$T --display=terminal --drive-c=d",
    // The key file, the snapshots and the screen at the end.
    "$T --display=headless --drive-c=d --keys=keys/none",
    "$T --display=headless --drive-c=d --keys=/dev/zero",
    "$T --display=headless --drive-c=d --keys=keys/name",
    "$T --display=headless --drive-c=d --keys=keys/brace",
    "$T --display=headless --drive-c=d --keys=keys/snap",
    "$T --display=headless --drive-c=d --keys=keys/bytes",
    "$T --display=headless --drive-c=d --keys=keys/euro",
    "$T --display=headless --drive-c=d --keys=keys/end --snapshot-dir=none",
    "$T --display=headless --drive-c=d --keys=keys/end --snapshot-dir=file",
    "$T --display=headless --drive-c=d --keys=keys/logo --snapshot-dir=shots",
    "$T --display=headless --drive-c=d --keys=keys/end --screenshot=empty --text-dump=empty",
    "$T --display=headless --drive-c=d --keys=keys/wait",
    "$T --display=headless --drive-c=d --keys=keys/unused",
    // The book: the first run, its claim, a fatal error, one in UTF-8.
    "rm -rf home; HOME=$PWD/home XDG_DATA_HOME= $T --display=headless --keys=keys/end",
    "flock lock/QUIRVAL $T --display=headless --drive-c=lock --keys=keys/end",
    "$T --display=headless --drive-c=empty",
    "$T --display=headless --drive-c=bad",
    "$T --display=headless --drive-c=u --keys=keys/end",
    // The report.
    "$T report",
    "$T report --operations=150",
    "$T report --operations=150 --balance=1 extra",
    "$T report --operations=150 --balance=1 --bogus",
    "$T report --operations=150 --balance=1 --format=xml",
    "$T report --operations=150 --balance=1 --format=xlsx",
    "$T report --operations=150 --balance=1 --drive-c=d --book=x",
    "$T report --operations=0 --balance=1 --drive-c=d",
    "$T report --operations=150 --balance=5.000.000 --drive-c=d",
    "$T report --operations=1e999 --balance=1 --drive-c=d",
    "$T report --operations=2.5% --balance=1 --drive-c=d",
    "$T report --operations=150 --balance=1 --compare=molti --drive-c=d",
    "$T report --operations=150 --balance=1 --compare=1,1 --drive-c=d",
    "$T report --operations=150 --balance=1 --compare=99, --drive-c=d",
    "$T report --operations=150 --balance=1 --compare=auto:x --drive-c=d",
    "$T report --operations=150 --balance=1 --compare=1,9 --drive-c=d",
    "HOME=$PWD/nohome XDG_DATA_HOME= $T report --operations=150 --balance=1",
    "HOME= XDG_DATA_HOME= $T report --operations=150 --balance=1",
    "XDG_DATA_HOME=$PWD/xdg $T report --operations=150 --balance=1",
    "$T report --operations=150 --balance=1 --drive-c=bad",
    "$T report --operations=150 --balance=1 --book=nessuno",
    "yes | $T report --operations=150 --balance=1 --book=-",
    "$T report --operations=150 --balance=1 --drive-c=u",
    "$T report --operations=150 --balance=1 --drive-c=d --map=empty",
    "$T report --operations=150 --balance=1 --drive-c=d --output=empty",
    // Books in and out.
    "$T import",
    "$T import a b",
    "$T import a --bogus",
    "cp sample.nls d/QUIRVAL/QUIRVAL.NLS; $T import utf8.nls --drive-c=d",
    "$T import d/QUIRVAL/QUIRVAL.NLS --drive-c=d",
    "$T import euro.nls --drive-c=d",
    "$T import lettera.txt --drive-c=d",
    "$T import empty --drive-c=d",
    "$T import nessuno --drive-c=d",
    "$T import utf8.nls --drive-c=empty",
    "flock lock/QUIRVAL $T import utf8.nls --drive-c=lock",
    "HOME= XDG_DATA_HOME= $T import utf8.nls",
    "$T export",
    "$T export a b",
    "$T export a --bogus",
    "$T export copia.nls --drive-c=d",
    "$T export copia.txt --utf8 --drive-c=d",
    "$T export empty --drive-c=d",
    "$T export d/QUIRVAL/QUIRVAL.NLS --drive-c=d",
    "$T export x --drive-c=nobook",
    "XDG_DATA_HOME=$PWD/xdg $T export x",
    "HOME=$PWD/nohome XDG_DATA_HOME= $T export x",
};

TEST_F(Languages, EveryMessageARunCanPrintIsItalianUnderItalian) {
  const test::ShellResult locales = test::runShell("locale -a");
  ASSERT_NE(locales.output.find("it_IT.utf8"), std::string::npos)
      << "run scripts/setup: it makes it_IT.UTF-8";
  for (const char* run : kRuns) {
    SCOPED_TRACE(run);
    const std::string english = said(run, "C.UTF-8");
    const std::string italian = said(run, "it_IT.UTF-8");
    EXPECT_FALSE(english.empty());
    // The English is seen by the same eyes: a message with a word to translate must change, one
    // with none (the PC's error and its place) stays as it is.
    if (leftInEnglish(english).empty()) {
      EXPECT_EQ(italian, english);
    } else {
      EXPECT_NE(italian, english);
    }
    for (const std::string& word : leftInEnglish(italian))
      ADD_FAILURE() << "\"" << word << "\" in: " << italian;
  }
}

// The helps in Italian are Italian, their placeholders too, as the Italian manual writes them.
TEST_F(Languages, TheItalianHelpsAreItalianToTheirPlaceholders) {
  for (const char* command : {"$T --help", "$T report --help", "$T import --help", "$T export --help"}) {
    SCOPED_TRACE(command);
    const std::string italian = said(command, "it_IT.UTF-8", 1);
    ASSERT_EQ(italian.rfind("Uso: tesorivo", 0), 0u) << italian;
    for (const char* placeholder : {"OPTION", "WHICH", "NAME", "YYYY"}) {
      EXPECT_EQ(italian.find(placeholder), std::string::npos) << placeholder << " in:\n" << italian;
    }
    for (const std::string& word : leftInEnglish(italian))
      ADD_FAILURE() << "\"" << word << "\" in:\n" << italian;
  }
  EXPECT_NE(said("$T --help", "it_IT.UTF-8", 1).find("{SNAP:NOME}"), std::string::npos);
  EXPECT_NE(said("$T report --help", "it_IT.UTF-8", 1).find("--compare=QUALI"), std::string::npos);
}

}  // namespace
}  // namespace tesorivo
