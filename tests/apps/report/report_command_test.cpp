// `tesorivo report` run as a user runs it: the built executable on a drive or a book file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_fixture.hpp"
#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Blank lines inside the text are kept, and the table checks below rely on them to see where a
// table ends. A final newline adds no empty line after it.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Used in two ways: its bytes are copied onto test drives, and its path is handed to --book. The
// two literals are joined at compile time, so TESORIVO_SOURCE_DIR has to be a string literal.
const std::string kSample = TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS";

// The sample book's terms: credit, debit, fixed charges, free operations, cost per operation.
double netYield(double credit, double debit, double fixed, double free, double cost, double B, double O) {
  return analysis_test::netYieldOf({credit, debit, fixed, free, cost}, B, O);
}

// gtest builds a new fixture for each test, so a test may overwrite the book or leave files in
// either folder without touching another test.
class ReportCommand : public ::testing::Test {
 protected:
  void SetUp() override { drive.write("QUIRVAL/QUIRVAL.NLS", test::readFile(kSample)); }

  // Puts the command's name first and the fixture's drive last. A test of the default drive, or of
  // --book by itself, has to call runTesorivo directly, because the --drive-c added here would get
  // in its way.
  test::ProcessResult report(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "report");
    arguments.push_back("--drive-c=" + drive.path().string());
    return test::runTesorivo(arguments);
  }

  test::TempDir drive{"report-drive"};
  test::TempDir out{"report-out"};
};

// ---------------------------------------------------------------------------------------------
// The sample book

// The sample at 150 operations and L. 5000000 (scenario: 100 operations, L. 5000000), by the
// model's definitions: the automatic selection finds three winners, BANCA FERRO ON LINE (3%, 9.75%,
// L. 36000, 120 free, L. 0) best; CRED. ADIGE PENSIONATI (1.25%, 11%, L. 24000, 100 free, L. 800)
// wins near balance 0 up to 114 operations, balance factors -19 to 18 of L. 50000; POP. LIVENZA
// GIOVANI (0.75%, 15%, L. 0, 30 free, L. 2000) wins at few operations, up to 42, factors -12 to 43.
struct SampleRow {
  const char* bank;
  const char* account;
  double netYield;
  const char* region;  // the text's region columns
  const char* record;
};
// Kept in ranking order: the tests take entry rank - 1 for a rank and measure the differences from
// entry 0. The region columns are 14, 14, 9 and 9 characters wide. Their balances are the factors
// above times L. 50000, so -19 and 18 give -950000 and 900000.
const SampleRow kSampleRows[] = {
    {"BANCA FERRO", "ON LINE", netYield(3, 9.75, 36000, 120, 0, 5000000, 100),
     "     -10000000      10000000        0      250", "5"},
    {"CRED. ADIGE", "PENSIONATI", netYield(1.25, 11, 24000, 100, 800, 5000000, 100),
     "       -950000        900000        0      114", "6"},
    {"POP. LIVENZA", "GIOVANI", netYield(0.75, 15, 0, 30, 2000, 5000000, 100),
     "       -600000       2150000        0       42", "4"},
};

TEST_F(ReportCommand, TheSampleBookGivesTheRankingAndTheRegions) {
  const test::ProcessResult run = report({"--operations=150", "--balance=5000000"});
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardError, "");
  const std::vector<std::string> lines = linesOf(run.standardOutput);
  // Finds a line equal to the header and returns the one offset lines below it; offset 0 gives the
  // header line itself. gtest's ASSERT macros cannot be used in a function that returns a value,
  // so a missing header is an EXPECT failure and an empty string. The callers' substr then throws
  // on that empty string, which gtest reports as a failure of the test too.
  auto lineAfter = [&](const std::string& header, int offset) {
    const auto at = std::find(lines.begin(), lines.end(), header);
    EXPECT_NE(at, lines.end()) << header << "\n" << run.standardOutput;
    const auto index = static_cast<std::size_t>(at - lines.begin() + offset);
    return at == lines.end() || index >= lines.size() ? std::string() : lines[index];
  };
  // With offset 0 this checks that the sentence is there as a whole line of its own.
  EXPECT_EQ(lineAfter("Il migliore: BANCA FERRO ON LINE, resa netta L. 73500.", 0).empty(), false);
  const std::string rankHeader = "Pos. N. Banca        Conto         Resa netta L.  Differenza L.  Vince %";
  const std::string regionHeader = "N. Banca        Conto                   da            a       da       a";
  for (int rank = 1; rank <= 3; ++rank) {
    const SampleRow& expected = kSampleRows[rank - 1];
    SCOPED_TRACE(expected.account);
    const std::string ranked = lineAfter(rankHeader, rank);
    // The rank fills the first four characters. The bank starts at 8 and the account at 21, each
    // 12 characters wide, and the two amounts take the 29 characters from 34: 14, a space and 14.
    char start[64];
    std::snprintf(start, sizeof start, "%4d", rank);
    EXPECT_EQ(ranked.substr(0, 4), start);
    EXPECT_EQ(ranked.substr(8, 12).find(expected.bank), 0u) << ranked;
    EXPECT_EQ(ranked.substr(21, 12).find(expected.account), 0u) << ranked;
    char money[64];
    // The difference is taken from the unrounded yields and only then rounded. For the second
    // account 21625 less 73500 gives -51875; the best account's own difference is 0.
    std::snprintf(money, sizeof money, "%14.0f %14.0f", expected.netYield,
                  expected.netYield - kSampleRows[0].netYield);
    EXPECT_EQ(ranked.substr(34, 29), money) << ranked;
    const std::string region = lineAfter(regionHeader, rank);
    // Bank, space and account make 12 + 1 + 12 = 25 characters, which start at 3 here and at 8 in
    // the ranking. The same three accounts must stand in the same order in both tables.
    EXPECT_EQ(region.substr(3, 25), ranked.substr(8, 25));
    EXPECT_EQ(region.substr(28), expected.region) << region;
  }
  // Three winners give three rows, so the fourth line under the header is the blank one that
  // closes the table.
  EXPECT_EQ(lineAfter(regionHeader, 4), "");
}

TEST_F(ReportCommand, TheThreeFormsReadBackWithTheSameNumbers) {
  // Each choice is written in all three forms and handed to one script, which reads them and
  // prints tab-separated rows. A non-zero status from the script fails the test with its output,
  // so the choices without expected rows here are still checked by it.
  for (const char* compare : {"auto:9", "12", "2,5,7,1"}) {
    SCOPED_TRACE(compare);
    const std::vector<std::string> profile = {"--operations=150", "--balance=5000000",
                                              std::string("--compare=") + compare};
    std::vector<std::string> files;
    for (const char* format : {"text", "csv", "json"}) {
      std::vector<std::string> arguments = profile;
      arguments.push_back(std::string("--format=") + format);
      const test::ProcessResult run = report(arguments);
      ASSERT_EQ(run.exitStatus, 0) << format << run.standardError;
      files.push_back(out.write(std::string("report.") + format, run.standardOutput).string());
    }
    const test::ShellResult read =
        test::runShell("python3 '" TESORIVO_SOURCE_DIR "/tests/report/report_formats.py' '" + files[0] +
                       "' '" + files[1] + "' '" + files[2] + "' 2>&1");
    ASSERT_EQ(read.status, 0) << read.output;
    const std::vector<std::string> rows = linesOf(read.output);
    ASSERT_FALSE(rows.empty());
    // As asked, and as the model counts it: whole hundreds.
    EXPECT_EQ(rows[0], "profile\t150\t5000000.00\t100\t5000000.00");
    // The expected accounts are known only for the automatic choice; the two others stop here,
    // after the script's own checks and the profile row.
    if (std::string(compare) != "auto:9") continue;
    // One profile row and one row for each of the three winners.
    ASSERT_EQ(rows.size(), 4u) << read.output;
    for (int rank = 1; rank <= 3; ++rank) {
      const std::vector<std::string> f = test::splitFields(rows[static_cast<std::size_t>(rank)], '\t');
      // Checked before any field is read, as the indices below go up to 11 and would run past the
      // end of a shorter row.
      ASSERT_EQ(f.size(), 16u);
      const SampleRow& expected = kSampleRows[rank - 1];
      EXPECT_EQ(f[1], expected.bank);
      EXPECT_EQ(f[2], expected.account);
      EXPECT_EQ(f[10], expected.record);  // as the main screen numbers the sample book
      EXPECT_EQ(f[11], "false");
      // Half a cent, the most that rounding to two decimals can take away from the computed yield.
      EXPECT_NEAR(std::stod(f[3]), expected.netYield, 0.005);
      EXPECT_NEAR(std::stod(f[4]), expected.netYield - kSampleRows[0].netYield, 0.005);
    }
  }
}

TEST_F(ReportCommand, ValuesAfterTheOptionOrAfterAnEqualsSignAreTheSame) {
  // The negative balance is the hard case when the value stands apart: -3000000 begins with a dash
  // like an option, and must still be taken as the value of --balance.
  const test::ProcessResult joined = report({"--operations=150", "--balance=-3000000", "--format=csv"});
  const test::ProcessResult apart =
      report({"--operations", "150", "--balance", "-3000000", "--format", "csv"});
  // Stops here if the first run failed, so that two failed runs with the same empty output cannot
  // pass as equal.
  ASSERT_EQ(joined.exitStatus, 0) << joined.standardError;
  EXPECT_EQ(apart.exitStatus, 0) << apart.standardError;
  EXPECT_EQ(apart.standardOutput, joined.standardOutput);
}

TEST_F(ReportCommand, TheDefaultDriveIsTheProgramsOwn) {
  // The book goes under tesorivo/C of the folder that XDG_DATA_HOME names. The run is started
  // directly, since report() would name a drive and the default would not come into play.
  test::TempDir home("report-home");
  home.write("data/tesorivo/C/QUIRVAL/QUIRVAL.NLS", test::readFile(kSample));
  const std::vector<std::string> arguments = {"report", "--operations=150", "--balance=5000000",
                                              "--format=csv"};
  const test::ProcessResult run = test::runTesorivo(
      arguments, {"HOME=" + home.path().string(), "XDG_DATA_HOME=" + (home.path() / "data").string()});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput,
            report({"--operations=150", "--balance=5000000", "--format=csv"}).standardOutput);
  // With --book the report needs no home folder and no drive: this run is given neither a data
  // folder nor a drive and must print the same bytes.
  const test::ProcessResult book = test::runTesorivo(
      {"report", "--operations=150", "--balance=5000000", "--format=csv", "--book=" + kSample}, {"HOME"});
  EXPECT_EQ(book.exitStatus, 0) << book.standardError;
  EXPECT_EQ(book.standardOutput, run.standardOutput);
}

// ---------------------------------------------------------------------------------------------
// Spreadsheets

// The sample book with its first bank renamed so that a spreadsheet would run it as a formula.
std::string sampleWithAFormulaName() {
  // A spreadsheet takes typed cell text that begins with an equals sign for a formula, so the name
  // shows whether it was stored as text. If the sample loses this bank, find returns npos and
  // replace throws, so the test cannot go on with an unchanged book.
  std::string bytes = test::readFile(kSample);
  const std::size_t at = bytes.find("B. ROSSINI");
  bytes.replace(at, 10, "=1+1");
  return bytes;
}

// The net yields of the text's ranking added up: a whole number of lire, or euros to the cent (the
// text's "1.234,56" read as cents).
std::string sumOfTheTextsNetYields(const std::string& text, bool euro = false) {
  // Adds up the printed digits as whole numbers, so the total carries the text's own rounding and
  // no error from binary fractions.
  long long total = 0;
  bool inTable = false;
  for (const std::string& line : linesOf(text)) {
    // Only the start of the header is compared, as the column titles after it name the currency.
    if (line.rfind("Pos. N. Banca", 0) == 0) {
      inTable = true;
    } else if (inTable && line.empty()) {
      break;
    } else if (inTable) {
      // The same 14 characters from 34 that the ranking test reads. stoll skips the blanks that
      // pad the number on the left.
      std::string column = line.substr(34, 14);  // the net yield's column
      // Without its dots and comma the amount is a count of cents: "1.234,56" becomes 123456.
      if (euro)
        column.erase(
            std::remove_if(column.begin(), column.end(), [](char c) { return c == '.' || c == ','; }),
            column.end());
      total += std::stoll(column);
    }
  }
  if (!euro) return std::to_string(total);
  // The sign is set apart because whole division would lose it on small sums: -5 cents divided by
  // 100 is 0, yet the text has to be -0.05.
  const long long cents = total < 0 ? -total : total;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%s%lld.%02lld", total < 0 ? "-" : "", cents / 100, cents % 100);
  return digits;
}

// LibreOffice opens the workbook: the sheets in the locale's language and order, every number the
// one the text table shows (the sample's best net yield is 73499.998... lire, shown as 73500), so a
// column sums to the text's total; the names as text (the formula-like one too), the map's very PNG
// on a sheet of its own; in euros every amount to the cent as the text shows it, in a euro format.
TEST_F(ReportCommand, LibreOfficeReadsTheSpreadsheetWithTheJsonsNumbers) {
  // Written over the book from SetUp, so all three cases below read the renamed bank.
  drive.write("QUIRVAL/QUIRVAL.NLS", sampleWithAFormulaName());
  const test::TempDir config("report-config");
  // The sheet names are passed to the script in the order listed. The map's sheet is expected only
  // in the case that asks for a map.
  const struct {
    const char* language;
    std::vector<std::string> sheets;
    bool map;
    bool euro;
  } cases[] = {
      {"LANG=C.UTF-8", {"Ranking", "Regions", "Profile", "Map"}, true, false},
      {"LANG=it_IT.UTF-8", {"Classifica", "Dove vince", "Profilo"}, false, false},
      {"LANG=it_IT.UTF-8", {"Classifica", "Dove vince", "Profilo"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.euro ? " in euros" : ""));
    // L. 5000000 at the fixed rate of 1936.27 lire to the euro is 2582.28 euros, so the euro case
    // asks about nearly the same balance. The currency is always given, and XDG_CONFIG_HOME below
    // points to an empty folder, so the settings of whoever runs the tests have no say.
    const std::vector<std::string> profile = {"report",
                                              "--operations=150",
                                              c.euro ? "--balance=2582.28" : "--balance=5000000",
                                              "--compare=12",
                                              "--drive-c=" + drive.path().string(),
                                              c.euro ? "--valuta=euro" : "--valuta=lire"};
    const std::vector<std::string> environment = {c.language, "XDG_CONFIG_HOME=" + config.path().string()};
    std::vector<std::string> arguments = profile;
    const fs::path xlsx = out.path() / "report.xlsx";
    const fs::path map = out.path() / "map.png";
    arguments.insert(arguments.end(), {"--format=xlsx", "--output=" + xlsx.string()});
    if (c.map) arguments.push_back("--map=" + map.string());
    const test::ProcessResult made = test::runTesorivo(arguments, environment);
    ASSERT_EQ(made.exitStatus, 0) << made.standardError;
    EXPECT_EQ(made.standardOutput, "");
    // Starts again from the profile to drop --output and --map: the JSON and the text are to come
    // on standard output, for the same question as the workbook.
    arguments = profile;
    arguments.push_back("--format=json");
    const test::ProcessResult json = test::runTesorivo(arguments, environment);
    ASSERT_EQ(json.exitStatus, 0) << json.standardError;
    const fs::path jsonFile = out.write("report.json", json.standardOutput);
    // The last argument is the --format just added, so only the form changes between these two
    // runs.
    arguments.back() = "--format=text";
    const test::ProcessResult text = test::runTesorivo(arguments, environment);
    ASSERT_EQ(text.exitStatus, 0) << text.standardError;
    const fs::path textFile = out.write("report.txt", text.standardOutput);

    test::TempDir work("xlsx-read");
    // The script gets the workbook, the JSON, the text and a folder to work in, in that order,
    // then the sheet names. The paths stand in single quotes because the command goes through a
    // shell.
    std::string command = "python3 '" TESORIVO_SOURCE_DIR "/tests/report/xlsx_readback.py' '" +
                          xlsx.string() + "' '" + jsonFile.string() + "' '" + textFile.string() + "' '" +
                          work.path().string() + "'";
    for (const std::string& sheet : c.sheets) command += " '" + sheet + "'";
    if (c.map) command += " '--map=" + map.string() + "'";
    if (c.euro) command += " --euro";
    const test::ShellResult read = test::runShell(command + " 2>&1");
    ASSERT_EQ(read.status, 0) << read.output;
    const std::vector<std::string> lines = linesOf(read.output);
    // The "ok", the sum and twelve lines more, among which the formula-like name is looked for
    // below.
    ASSERT_EQ(lines.size(), 14u) << read.output;
    EXPECT_EQ(lines[0], "ok");
    // The text's net yields in whole lire, which LibreOffice sums to the lira: 73500 + 21625 -
    // 112625 for the sample's three winners, the rest of the twelve as the table shows them; in
    // euros, to the cent.
    EXPECT_EQ(lines[1], sumOfTheTextsNetYields(text.standardOutput, c.euro)) << text.standardOutput;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "=1+1"), lines.end()) << read.output;
    // Removed so that the next case cannot be judged on this case's workbook.
    fs::remove(xlsx);
  }
}

TEST_F(ReportCommand, TheSpreadsheetNeedsAFileAndIsPutInPlaceLikeEveryOutput) {
  // A workbook is binary, so it is refused on standard output instead of being sent to a terminal;
  // the message names the option that is needed.
  const test::ProcessResult noFile = report({"--operations=150", "--balance=5000000", "--format=xlsx"});
  EXPECT_EQ(noFile.exitStatus, 2);
  EXPECT_TRUE(contains(noFile.standardError, "--output=FILE.xlsx")) << noFile.standardError;
  const test::ProcessResult device =
      report({"--operations=150", "--balance=5000000", "--format=xlsx", "--output=/dev/full"});
  EXPECT_EQ(device.exitStatus, 2);
  EXPECT_EQ(device.standardError, "tesorivo: cannot write the report /dev/full: it is not a regular file\n");
  // --output serves the other forms too, with the same bytes as standard output.
  for (const char* format : {"text", "csv", "json"}) {
    // The file already exists with other content, which shows that --output replaces what is
    // there. The comparison below would find any of the old bytes left in it.
    const fs::path file = out.write(std::string("old.") + format, "old");
    const std::vector<std::string> asked = {"--operations=150", "--balance=5000000",
                                            std::string("--format=") + format};
    std::vector<std::string> toFile = asked;
    toFile.push_back("--output=" + file.string());
    const test::ProcessResult written = report(toFile);
    EXPECT_EQ(written.exitStatus, 0) << written.standardError;
    EXPECT_EQ(written.standardOutput, "");
    EXPECT_EQ(test::readFile(file), report(asked).standardOutput) << format;
  }
}

// ---------------------------------------------------------------------------------------------
// Where the book comes from

TEST_F(ReportCommand, TheBookCanComeFromStandardInputUpToALimit) {
  // The reference comes from the same book given by name. It must not be empty, or a piped run
  // that printed nothing would match it.
  const std::string expected = test::runTesorivo({"report", "--operations=150", "--balance=5000000",
                                                  "--format=csv", "--book=" + kSample})
                                   .standardOutput;
  ASSERT_FALSE(expected.empty());
  const std::string command =
      "'" TESORIVO_EXE "' report --operations=150 --balance=5000000 --format=csv --book=-";
  // Standard error is joined to the output, so the equality below also shows that nothing was said
  // there.
  const test::ShellResult piped = test::runShell("cat '" + kSample + "' | " + command + " 2>&1");
  EXPECT_EQ(piped.status, 0) << piped.output;
  EXPECT_EQ(piped.output, expected);
  // A file given as standard input, the book's errors named after it.
  const fs::path bad =
      out.write("bad.nls", " 1 \r\n 1 \r\n 0 \r\nA\r\nB\r\nX\r\nY\r\n 0 \r\n 0 \r\n 1.5% \r\n");
  // The tenth line holds 1.5%, a fraction with the mark of a whole number. Line numbers count from
  // 1 and take in the lines of text, so the four names are part of the ten.
  const test::ShellResult refused = test::runShell(command + " <'" + bad.string() + "' 2>&1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "tesorivo: Type mismatch in standard input, line 10\n");
  // Past four mebibytes no account file goes: a stream that never ends is refused, not read to the end.
  const test::ShellResult endless = test::runShell("yes | " + command + " 2>&1");
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(
      endless.output,
      "tesorivo: the book on standard input is longer than 4194304 bytes, far more than any account file "
      "holds: it is not read\n");
  // Exactly at the limit it is read (and found wanting as a book, not as a length).
  const fs::path full = out.write("full.nls", std::string(4 * 1024 * 1024, ' '));
  const test::ShellResult atLimit = test::runShell(command + " <'" + full.string() + "' 2>&1");
  EXPECT_EQ(atLimit.status, 1);
  EXPECT_FALSE(contains(atLimit.output, "longer than")) << atLimit.output;
}

TEST_F(ReportCommand, AMissingDefaultBookSaysHowToGetOne) {
  test::TempDir home("report-home");
  // This local name hides the fixture's drive. The folder is not made yet: the first run has to
  // find it missing, the second one finds it empty.
  const fs::path drive = home.path() / "data" / "tesorivo" / "C";
  const std::vector<std::string> arguments = {"report", "--operations=150", "--balance=5000000"};
  const std::vector<std::string> environment = {"HOME=" + home.path().string(),
                                                "XDG_DATA_HOME=" + (home.path() / "data").string()};
  const test::ProcessResult none = test::runTesorivo(arguments, environment);
  EXPECT_EQ(none.exitStatus, 1);
  // Two lines are expected: the error as any unreadable book gives it, then the advice. The whole
  // text is compared, so the advice must name the very folder that was looked for.
  EXPECT_EQ(
      none.standardError,
      "tesorivo: Path not found in C:\\QUIRVAL\\QUIRVAL.NLS [" +
          (drive / "QUIRVAL" / "QUIRVAL.NLS").string() +
          "]\n"
          "tesorivo: there is no drive C: folder " +
          drive.string() +
          " yet: run tesorivo once to make it with the sample book, or give --book=FILE or --drive-c=DIR\n");
  // A drive folder that exists is never filled by a first run: only the options help then.
  fs::create_directories(drive);
  const test::ProcessResult empty = test::runTesorivo(arguments, environment);
  EXPECT_EQ(empty.exitStatus, 1);
  EXPECT_TRUE(contains(empty.standardError, "tesorivo: there is no account book in the drive C: folder " +
                                                drive.string() + ": give --book=FILE or --drive-c=DIR\n"))
      << empty.standardError;
  // A folder the user named is reported as it is.
  const test::ProcessResult named = test::runTesorivo(
      {"report", "--operations=150", "--balance=5000000", "--drive-c=" + (home.path() / "none").string()});
  // The status is the same as for the default drive; what differs is the advice, since running the
  // program once would not fill a folder given by --drive-c.
  EXPECT_EQ(named.exitStatus, 1);
  EXPECT_FALSE(contains(named.standardError, "run tesorivo once")) << named.standardError;
}

// ---------------------------------------------------------------------------------------------
// The user's language

// The locale chooses the host's language; the report's own forms stay as they are, numbers with a
// dot in every locale.
TEST_F(ReportCommand, TheHostSpeaksTheLocalesLanguage) {
  // The Italian cases depend on a locale that must be installed on the machine. Checking it first
  // turns a missing one into a message about the set-up, not a row of failed translations. The C
  // library lists it as it_IT.utf8, though it is asked for as it_IT.UTF-8.
  const test::ShellResult locales = test::runShell("locale -a");
  ASSERT_TRUE(contains(locales.output, "it_IT.utf8")) << "run scripts/setup: it makes the it_IT.UTF-8 locale";
  // The last two cases keep LANG at C.UTF-8 and set the language through another variable,
  // LANGUAGE or LC_ALL, which must win over it.
  const struct {
    std::vector<std::string> environment;
    bool italian;
  } cases[] = {
      {{"LANG=C"}, false},
      {{"LANG=C.UTF-8"}, false},
      {{"LANG=it_IT.UTF-8"}, true},
      {{"LANGUAGE=it", "LANG=C.UTF-8"}, true},
      {{"LC_ALL=it_IT.UTF-8", "LANG=C.UTF-8"}, true},
  };
  // Both values have decimals on purpose: a number printed or read with the locale's comma would
  // show up as a difference in the outputs.
  const std::vector<std::string> profile = {"--operations=150.5", "--balance=5000000.25",
                                            "--drive-c=" + drive.path().string()};
  // The profile is added at the end, so that "report" stays the first argument.
  auto run = [&](std::vector<std::string> arguments, const std::vector<std::string>& environment) {
    arguments.insert(arguments.end(), profile.begin(), profile.end());
    return test::runTesorivo(arguments, environment);
  };
  // The three reference outputs are made once, with no variables added; each locale's output must
  // be the same bytes.
  const std::string csv = run({"report", "--format=csv"}, {}).standardOutput;
  const std::string json = run({"report", "--format=json"}, {}).standardOutput;
  const std::string text = run({"report"}, {}).standardOutput;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.front());
    const test::ProcessResult help = test::runTesorivo({"report", "--help"}, c.environment);
    // rfind with position 0 finds the text only at the very start, so this asks whether the help
    // begins with the word in the right language.
    EXPECT_EQ(help.standardOutput.rfind(c.italian ? "Uso: tesorivo report" : "Usage: tesorivo report", 0), 0u)
        << help.standardOutput;
    const test::ProcessResult host = test::runTesorivo({"--help"}, c.environment);
    EXPECT_EQ(
        host.standardOutput.rfind(c.italian ? "Uso: tesorivo [OPZIONE]" : "Usage: tesorivo [OPTION]", 0), 0u);
    EXPECT_TRUE(contains(host.standardOutput, c.italian ? "Il rapporto ordina i conti" : "The report ranks"));
    const test::ProcessResult bad = run({"report", "--format=xml"}, c.environment);
    EXPECT_EQ(bad.exitStatus, 2);
    // An error in how an option is written is followed by a line that points to the help. A record
    // number that the book does not hold, below, gets one line only.
    EXPECT_EQ(bad.standardError, c.italian ? "tesorivo: --format accetta text, csv, json o xlsx, non xml\n"
                                             "Prova 'tesorivo report --help'.\n"
                                           : "tesorivo: --format takes text, csv, json or xlsx, not xml\n"
                                             "Try 'tesorivo report --help'.\n");
    const test::ProcessResult missing = run({"report", "--compare=1,9"}, c.environment);
    EXPECT_EQ(missing.standardError,
              c.italian ? "tesorivo: --compare: il record numero 9 non è nel libro, che contiene 8 record\n"
                        : "tesorivo: --compare: record number 9 is not in the book, which holds 8 records\n");
    const test::ProcessResult hostError = test::runTesorivo({"--scale=0"}, c.environment);
    EXPECT_EQ(hostError.standardError, c.italian
                                           ? "tesorivo: --scale accetta un numero intero da 1 a 16, non 0\n"
                                             "Prova 'tesorivo --help'.\n"
                                           : "tesorivo: --scale takes a whole number from 1 to 16, not 0\n"
                                             "Try 'tesorivo --help'.\n");
    EXPECT_EQ(run({"report", "--format=csv"}, c.environment).standardOutput, csv);
    EXPECT_EQ(run({"report", "--format=json"}, c.environment).standardOutput, json);
    EXPECT_EQ(run({"report"}, c.environment).standardOutput, text);
  }
  // Request and model stand side by side: 150.5 operations count as 100, and a balance of
  // 5000000.25 as 5000000.00.
  EXPECT_TRUE(contains(csv, ",150.5,100,5000000.25,5000000.00\n")) << csv;
}

// ---------------------------------------------------------------------------------------------
// The map

struct MapCase {
  const char* operations;
  const char* balance;
  const char* compare;  // empty: the default
  const char* keys;     // on the main screen, to the chart
};

TEST_F(ReportCommand, TheMapIsTheHeadlessSnapshotOfTheSameChoice) {
  // In each row, compare and keys have to make the same choice, one on the command line and one on
  // the main screen. Change one and the other must follow, or the two pictures will rightly
  // differ.
  const MapCase cases[] = {
      {"150", "5000000", "", "OK{ENTER}59"},
      {"150", "5000000", "auto:3", "OK{ENTER}53"},
      {"150", "5000000", "12", "OK{ENTER}4"},
      {"150", "5000000", "4.5", "OK{ENTER}24.5{ENTER}"},
      {"150", "5000000", "1,4,6", "01S{ENTER}04S{ENTER}06S{ENTER}OK{ENTER}1"},
      {"1200", "-3000000", "3", "OK{ENTER}3"},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(std::string(c.compare) + " at " + c.balance);
    const fs::path map = out.path() / "map.png";
    std::vector<std::string> arguments = {std::string("--operations=") + c.operations,
                                          std::string("--balance=") + c.balance, "--map=" + map.string()};
    // An empty choice leaves the option out, so the first case tests the default and not an empty
    // value.
    if (*c.compare) arguments.push_back(std::string("--compare=") + c.compare);
    const test::ProcessResult run = report(arguments);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;

    // The script answers the title screen with x, enters the same operations and balance, makes
    // the choice and takes the picture. The x, {ESC} and S after it leave the chart and end the
    // program.
    const test::HeadlessRun session =
        test::runHeadless(drive.path(), std::string("x") + c.operations + "{ENTER}" + c.balance + "{ENTER}" +
                                            c.keys + "{SNAP:chart}x{ESC}S");
    // Status 0 means that the program ended by its own exit question. Had the keys gone astray and
    // run out, the status would not be 0 and the picture might show another screen.
    ASSERT_EQ(session.exitStatus, 0) << session.standardError;
    const test::PngImage expected = test::readPng(session.snapshotPng("chart"));
    const test::PngImage got = test::readPng(map);
    ASSERT_TRUE(expected.ok) << expected.error;
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.width, 640);
    EXPECT_EQ(got.height, 480);
    // Size, palette and pixels come before the comparison of whole files, so a failure tells which
    // of them differs. The large comparisons use EXPECT_TRUE to keep gtest from printing whole
    // pictures.
    EXPECT_EQ(got.palette, expected.palette);
    EXPECT_TRUE(got.indices == expected.indices);
    EXPECT_TRUE(test::readFile(map) == test::readFile(session.snapshotPng("chart")));
    // The chart's map shows several accounts' colours, so the comparison is not between blanks.
    std::set<int> colours;
    // Reads one pixel column, x = 280, from y 200 to 450; two different colours on it are enough.
    for (int y = 200; y <= 450; ++y) colours.insert(got.at(280, y));
    EXPECT_GE(colours.size(), 2u);
  }
}

// ---------------------------------------------------------------------------------------------
// The book is only read

std::vector<std::string> folderListing(const fs::path& folder) {
  // The iterator gives the entries in no fixed order, so the names are sorted before two listings
  // can be compared. Only names are listed: a change in a file's content has to be checked apart.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ReportCommand, TheBookIsOnlyReadEvenWhileTheProgramHoldsTheDrive) {
  // A copy that a save cut short left beside the book: the program removes it when it reads the
  // book, a report leaves it.
  drive.write("QUIRVAL/QUIRVAL.NLS.tesorivo-123-ABCDEF.tmp", "half");
  const fs::path book = drive.path() / "QUIRVAL" / "QUIRVAL.NLS";
  // Bytes, times and inode are all kept from before, because each shows something the others miss:
  // a rewrite with equal bytes changes the time, and a new file moved into place has another
  // inode.
  const std::string bytes = test::readFile(book);
  struct stat before {};
  ASSERT_EQ(::stat(book.c_str(), &before), 0);
  // While this process holds the drive, a second run of the program itself is refused. The reports
  // below must still succeed.
  test::DriveHolder program(drive.path());
  ASSERT_TRUE(program.claimed());
  // Taken after the claim, so that anything the holder put in the folder is already in the list
  // and only the reports can change it.
  const std::vector<std::string> listing = folderListing(drive.path());
  for (const char* format : {"text", "csv", "json"}) {
    const test::ProcessResult run =
        report({"--operations=150", "--balance=5000000", std::string("--format=") + format,
                "--map=" + (out.path() / "map.png").string()});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  }
  EXPECT_TRUE(test::readFile(book) == bytes);
  struct stat after {};
  ASSERT_EQ(::stat(book.c_str(), &after), 0);
  // Seconds alone would miss a rewrite within the same second, so the nanoseconds are compared
  // too.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(folderListing(drive.path()), listing);
}

// ---------------------------------------------------------------------------------------------
// Errors

// The line of the fatal error report in a text dump: from the row it starts on up to the row of
// "Hit any key to return to system", the rows' 80 characters joined.
std::string fatalReportLine(const std::string& dump, const std::string& start) {
  // The closing line is looked for before a row is added, so it never becomes part of the result.
  // A long path makes the message run over several rows, which is why they are joined without a
  // separator.
  const std::vector<std::string> rows = linesOf(dump);
  std::string line;
  bool inside = false;
  for (const std::string& row : rows) {
    if (row.rfind("Hit any key to return to system", 0) == 0) break;
    if (row.rfind(start, 0) == 0) inside = true;
    if (inside) line += row;
  }
  // If the start was never found, the line is empty: find_last_not_of gives npos, adding 1 makes
  // 0, and the result is an empty string.
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST_F(ReportCommand, AnUnreadableBookIsStatusOneWithTheFatalErrorReportsLine) {
  struct Case {
    const char* name;
    std::string bytes;  // of QUIRVAL.NLS; none for no QUIRVAL folder
    std::string text;
  };
  // The second entry is used again below for --book, by its index. It differs from the third in a
  // single character: with the % the last number is a type mismatch, without it the file ends
  // before the record does.
  const Case cases[] = {
      {"no folder", "", "Path not found"},
      {"a type mark that does not fit", " 1 \r\n 1 \r\n 0 \r\nA\r\nB\r\nX\r\nY\r\n 0 \r\n 0 \r\n 1.5% \r\n",
       "Type mismatch"},
      {"cut short", " 1 \r\n 1 \r\n 0 \r\nA\r\nB\r\nX\r\nY\r\n 0 \r\n 0 \r\n 1.5 \r\n",
       "Input past end of file"},
      {"an index past the tables", " 51 \r\n", "Subscript out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir bad("report-bad");
    // Without bytes nothing is written, so the drive has no QUIRVAL folder at all.
    if (!c.bytes.empty()) bad.write("QUIRVAL/QUIRVAL.NLS", c.bytes);
    const test::ProcessResult run = test::runTesorivo(
        {"report", "--operations=150", "--balance=5000000", "--drive-c=" + bad.path().string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardOutput, "");
    // The program itself on the same drive.
    const test::HeadlessRun session = test::runHeadless(bad.path(), "");
    ASSERT_EQ(session.exitStatus, 1) << session.standardError;
    const std::string line = fatalReportLine(session.textDump, c.text);
    // Checked first so that an empty or wrongly cut line from the screen is seen as such; the next
    // check then asks the report for exactly this line.
    EXPECT_EQ(line.rfind(c.text + " in C:\\QUIRVAL\\QUIRVAL.NLS [" + bad.path().string(), 0), 0u) << line;
    EXPECT_EQ(run.standardError, "tesorivo: " + line + "\n");
  }

  // Any file with --book: the same texts, where naming the file.
  const fs::path badBook = out.write("bad.nls", cases[1].bytes);
  // A file missing from a folder that exists, a missing folder, and a folder given in place of a
  // file each have their own text. No C: path comes before the name here, since the book is not on
  // a drive.
  const struct {
    fs::path book;
    std::string error;
  } books[] = {
      {badBook, "Type mismatch in " + badBook.string() + ", line 10"},
      {out.path() / "none.nls", "File not found in " + (out.path() / "none.nls").string()},
      {out.path() / "none" / "x.nls", "Path not found in " + (out.path() / "none" / "x.nls").string()},
      {out.path(), "Path/File access error in " + out.path().string()},
  };
  for (const auto& b : books) {
    const test::ProcessResult run =
        test::runTesorivo({"report", "--operations=150", "--balance=5000000", "--book=" + b.book.string()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "tesorivo: " + b.error + "\n");
    EXPECT_EQ(run.standardOutput, "");
  }
}

// A book an editor saved as UTF-8 is read as the PC reads it, its bytes as they are, with a word of
// how to bring it in converted; from every source the report reads.
TEST_F(ReportCommand, AUtf8BookIsReadAsItIsWithAWordOfHowToImportIt) {
  std::string book = test::readFile(kSample);
  // Eleven bytes give way to twelve, as Ì takes two bytes in UTF-8, C3 and 8C. The length may
  // change because each name stands on a line of its own.
  book.replace(book.find("BANCA FERRO"), 11, "BANCA FORL\xC3\x8C");
  const fs::path file = drive.write("QUIRVAL/QUIRVAL.NLS", book);
  // The blank in the name is there for the advice: the command it prints has to quote this path,
  // while the path on the drive is printed without quotes.
  const fs::path named = out.write("libro mio.nls", book);
  const std::string said =
      " looks like UTF-8 text, as editors save it today, not like the PC's CP850: its accented letters show "
      "as "
      "other characters. To bring it in converted, run: tesorivo import ";
  // Each warning ends with the command fitted to its source: the drive's book with its --drive-c,
  // a named book with its path alone, and standard input with the word FILE, as there is no name
  // to give.
  const struct {
    std::string source;
    std::string input;  // for --book=-
    std::string warning;
  } cases[] = {
      {"--drive-c=" + drive.path().string(), "",
       "the account book " + file.string() + said + file.string() + " --drive-c=" + drive.path().string()},
      {"--book=" + named.string(), "",
       "the account book " + named.string() + said + "'" + named.string() + "'"},
      {"--book=-", named.string(), "the account book on standard input" + said + "FILE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The language variables are cleared and LANG set, so the expected English text does not
    // depend on who runs the tests.
    std::string command = "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 '" TESORIVO_EXE
                          "' report --operations=150 --balance=5000000 '" +
                          c.source + "'";
    if (!c.input.empty()) command += " <'" + c.input + "'";
    // The order of the two redirections matters: standard error first goes to the captured output,
    // and only then is standard output thrown away. The other way round both would be lost.
    const test::ShellResult run = test::runShell(command + " 2>&1 >/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "tesorivo: " + c.warning + "\n");
  }
  // The names as the PC shows those bytes.
  const test::ProcessResult text = report({"--operations=150", "--balance=5000000"});
  // The same two bytes read as CP850 are ├ and î, which the report writes as the UTF-8 bytes E2 94
  // 9C and C3 AE.
  EXPECT_TRUE(contains(text.standardOutput, "BANCA FORL\xE2\x94\x9C\xC3\xAE")) << text.standardOutput;
  EXPECT_EQ(
      report({"--operations=150", "--balance=5000000"}).standardError.find("tesorivo: the account book"), 0u);
  // A book in CP850 says nothing.
  drive.write("QUIRVAL/QUIRVAL.NLS", test::readFile(kSample));
  // The same command that warned a moment ago is now silent, so the warning depends on the book's
  // bytes and not on the options.
  EXPECT_EQ(report({"--operations=150", "--balance=5000000"}).standardError, "");
}

TEST_F(ReportCommand, BadOptionsAreUsageErrorsNamingThem) {
  // The second field is the word that the message must hold. 1e999 is beyond the range of a
  // double. auto:10 is one past auto:9, which another test accepts.
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {
      {{"--balance=5000000"}, "--operations"},
      {{"--operations=150"}, "--balance"},
      {{"--operations=0", "--balance=5000000"}, "--operations"},
      {{"--operations=tante", "--balance=5000000"}, "--operations"},
      {{"--operations=150", "--balance=molta"}, "--balance"},
      {{"--operations=150", "--balance=1e999"}, "--balance"},
      {{"--operations=150", "--balance"}, "--balance"},
      {{"--operations=", "--balance=5000000"}, "--operations"},
      {{"--operations=150", "--balance=5000000", "--compare=auto:10"}, "--compare"},
      {{"--operations=150", "--balance=5000000", "--compare=tutti"}, "--compare"},
      {{"--operations=150", "--balance=5000000", "--compare=0,1"}, "--compare"},
      {{"--operations=150", "--balance=5000000", "--compare=1,52"}, "--compare"},
      {{"--operations=150", "--balance=5000000", "--compare=1,9"}, "--compare"},  // the sample has 8
      {{"--operations=150", "--balance=5000000", "--format=xml"}, "--format"},
      {{"--operations=150", "--balance=5000000", "--colour=1"}, "--colour"},
      {{"--operations=150", "--balance=5000000", "--display=headless"}, "--display"},
      {{"--operations=150", "--balance=5000000", "ciao"}, "ciao"},
      {{"--operations=150", "--balance=5000000", "--map="}, "--map"},
      {{"--operations=150", "--balance=5000000", "--book=x.nls"}, "--book"},  // and --drive-c
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    // report() adds --drive-c after these arguments. That is what makes --book=x.nls a conflict,
    // and it puts another option, not a value, after the bare --balance.
    const test::ProcessResult run = report(c.arguments);
    // Usage errors are status 2, apart from the status 1 of a book that cannot be read. A script
    // can tell the two by the number.
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_TRUE(contains(run.standardError, c.named)) << run.standardError;
  }
}

TEST_F(ReportCommand, AMapOrAReportThatCannotBeWrittenIsNotDone) {
  const test::ProcessResult map = report(
      {"--operations=150", "--balance=5000000", "--map=" + (out.path() / "none" / "map.png").string()});
  EXPECT_EQ(map.exitStatus, 2);
  EXPECT_TRUE(contains(map.standardError, "cannot write the map")) << map.standardError;
  // The report could have been printed, yet nothing is: when the map fails, the output stays
  // empty, so a script never takes half of what it asked for as the whole.
  EXPECT_EQ(map.standardOutput, "");
  // A device or a pipe at the map's path is refused at once and stays what it was.
  const std::string fifo = (out.path() / "pipe.png").string();
  // Nobody reads from this pipe, and a plain open for writing would wait for a reader. The test
  // can only finish if the path is refused without such a wait.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {std::string("/dev/full"), fifo}) {
    const test::ProcessResult refused = report({"--operations=150", "--balance=5000000", "--map=" + path});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.standardError,
              "tesorivo: cannot write the map " + path + ": it is not a regular file\n");
  }
  // The types are read again after the refusals: a picture moved into place over the path would
  // have left a regular file there.
  struct stat device {};
  ASSERT_EQ(::stat("/dev/full", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  struct stat pipe {};
  ASSERT_EQ(::stat(fifo.c_str(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
  // Every write to /dev/full fails for want of space. Standard error is turned to the captured
  // output before standard output goes to the device, so the message is kept. The status is
  // printed by echo because the shell's own status would be that of echo.
  const test::ShellResult full = test::runShell(
      "'" TESORIVO_EXE "' report --operations=150 --balance=5000000 '--drive-c=" + drive.path().string() +
      "' 2>&1 >/dev/full; echo $?");
  EXPECT_EQ(full.output, "tesorivo: cannot write the report to its output\n2\n");
}

TEST_F(ReportCommand, TheHelpsNameTheCommandAndItsOptions) {
  const test::ProcessResult host = test::runTesorivo({"--help"});
  EXPECT_EQ(host.exitStatus, 0);
  // The program's own help has to lead to the report, with its two required options, and to the
  // report's longer help.
  EXPECT_TRUE(contains(host.standardOutput, "tesorivo report --operations=N --balance=L"))
      << host.standardOutput;
  EXPECT_TRUE(contains(host.standardOutput, "tesorivo report --help"));
  const test::ProcessResult help = test::runTesorivo({"report", "--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.standardError, "");
  // The CSV's promises to scripts are in the help too.
  for (const char* option :
       {"--operations=N", "--balance=L", "--compare=WHICH", "--format=text|csv|json|xlsx", "xlsx",
        "--output=FILE", "--map=FILE.png", "--drive-c=DIR", "--book=FILE", "auto[:D]",
        "UTF-8, a dot for the decimals, quoted as RFC 4180", "Exit status"}) {
    // The option is added to the failure message, as one help text is searched for all of them and
    // the text alone would not tell which is absent.
    EXPECT_TRUE(contains(help.standardOutput, option)) << option;
  }
}

}  // namespace
}  // namespace tesorivo
