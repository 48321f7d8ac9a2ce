// The currency chosen once: the settings file read and written, and both commands remembering it.
#include "hosts/settings/settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/host_support.hpp"
#include "support/test_support.hpp"

namespace tesorivo {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Settings, TheFileSaysTheCurrencyOrWhyItCannot) {
  struct Case {
    const char* text;
    std::optional<Currency> currency;
    const char* problem;  // a part of it; empty: none
  };
  const Case cases[] = {
      {"", std::nullopt, ""},
      {"valuta=euro\n", Currency::Euro, ""},
      {" valuta = lire \r\n", Currency::Lire, ""},
      {"# a note\n\nvaluta=euro", Currency::Euro, ""},
      {"colore=verde\nvaluta=euro\n", Currency::Euro, ""},  // a later version's setting is left to it
      {"valuta=dollari\n", std::nullopt, "line 1 gives valuta \"dollari\", which is neither euro nor lire"},
      {"valuta=Euro\n", std::nullopt, "line 1 gives valuta \"Euro\""},
      {"valuta=euro\nsoltanto parole\n", std::nullopt, "line 2 is not name=value"},
      {"=euro\n", std::nullopt, "line 1 is not name=value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Settings settings = parseSettings(c.text, "/home/u/.config/tesorivo/settings");
    EXPECT_EQ(settings.currency, c.currency);
    if (*c.problem == '\0') {
      EXPECT_EQ(settings.problem, "");
    } else {
      EXPECT_TRUE(contains(settings.problem, c.problem)) << settings.problem;
      EXPECT_TRUE(contains(settings.problem, "/home/u/.config/tesorivo/settings")) << settings.problem;
    }
  }
}

TEST(Settings, RememberingKeepsTheOtherLinesAndMakesTheFolders) {
  test::TempDir home("settings");
  const fs::path file = home.path() / "deep" / "config" / "tesorivo" / "settings";
  // Neither the file nor the folders above it exist yet. The new file opens with a comment line,
  // which the parser must skip when it is read back.
  ASSERT_EQ(rememberCurrency(file, Settings{}, Currency::Euro), "");
  const std::string made = test::readFile(file);
  EXPECT_TRUE(made.ends_with("\nvaluta=euro\n")) << made;
  EXPECT_EQ(made.front(), '#');
  EXPECT_EQ(parseSettings(made, file).currency, Currency::Euro);
  // Only this user's, as the settings folders should be.
  EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

  // Two valuta lines become one, written without spaces at the place of the first. The comment and
  // the unknown setting keep their text and order.
  const std::string edited = "# mine\ncolore=verde\nvaluta = euro\nvaluta=lire\n";
  test::writeFile(file, edited);
  ASSERT_EQ(rememberCurrency(file, readSettings(file), Currency::Lire), "");
  EXPECT_EQ(test::readFile(file), "# mine\ncolore=verde\nvaluta=lire\n");
  // Nothing is left beside it.
  EXPECT_EQ(test::folderNames(file.parent_path()), std::vector<std::string>{"settings"});
}

// Runs the real program as a new process each time, so the settings file is all that can carry a
// choice from one run to the next. Both folders are made anew for each test, so no test sees
// another's choice.
class RememberedCurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.write("QUIRVAL/QUIRVAL.NLS", test::readFile(TESORIVO_SOURCE_DIR "/data/QUIRVAL.NLS"));
  }

  // XDG_CONFIG_HOME points the program at the test's folder, which keeps the settings of whoever
  // runs the tests out of the result and unchanged. The extra arguments come after the fixed ones.
  test::ProcessResult report(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {
        "report",      "--operations=150", "--balance=2582.28",
        "--compare=3", "--format=csv",     "--drive-c=" + drive.path().string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return test::runTesorivo(arguments, {"XDG_CONFIG_HOME=" + config.path().string()});
  }
  // Must name the place where the program looks below XDG_CONFIG_HOME, because tests also write
  // damaged files here.
  fs::path file() const { return config.path() / "tesorivo" / "settings"; }
  // The currency is the last column, so the end of the output shows the currency of the last CSV
  // row.
  static bool inEuros(const test::ProcessResult& r) { return r.standardOutput.ends_with(",EUR\n"); }

  test::TempDir drive{"currency-drive"};
  test::TempDir config{"currency-config"};
};

// The order of the runs matters, as each starts from the file the one before left: no file, then
// euro chosen by the report, read by a second report and by the program, then lire chosen by the
// program and read by the report.
TEST_F(RememberedCurrency, BothCommandsRememberTheChoiceForTheNextRuns) {
  test::ProcessResult first = report();
  ASSERT_EQ(first.exitStatus, 0) << first.standardError;
  EXPECT_FALSE(inEuros(first));      // lire, the default
  EXPECT_FALSE(fs::exists(file()));  // nothing chosen, nothing written

  const test::ProcessResult chosen = report({"--valuta=euro"});
  ASSERT_EQ(chosen.exitStatus, 0) << chosen.standardError;
  EXPECT_EQ(chosen.standardError, "");
  EXPECT_TRUE(inEuros(chosen)) << chosen.standardOutput;
  EXPECT_TRUE(inEuros(report())) << "the report remembers";

  // The program remembers the report's choice, and its own.
  const test::HeadlessRun euro = test::runHeadless(drive.path(), "x{IDLE}150{ENTER}{IDLE}2582.28{ENTER}", {},
                                                   {"XDG_CONFIG_HOME=" + config.path().string()});
  // Status 3 is the expected end here: the script has run out of keys while the program waits for
  // one.
  EXPECT_EQ(euro.exitStatus, 3) << euro.standardError;
  // The same figures as in the lire run below, at the fixed rate of 1936.27 lire to the euro:
  // 120000 lire are 61.97 euros and 1500 lire are 0.77. The opening amounts match too, 2582.28
  // euros for 5000000 lire.
  EXPECT_TRUE(contains(test::dumpRow(euro.textDump, 4), "%  €   61.97 €   0.77 n.   50")) << euro.textDump;
  const test::HeadlessRun lire =
      test::runHeadless(drive.path(), "x{IDLE}150{ENTER}{IDLE}5000000{ENTER}", {"--valuta=lire"},
                        {"XDG_CONFIG_HOME=" + config.path().string()});
  EXPECT_TRUE(contains(test::dumpRow(lire.textDump, 4), "%  L. 120000 L.  1500 n.   50")) << lire.textDump;
  EXPECT_TRUE(test::readFile(file()).ends_with("\nvaluta=lire\n"));
  EXPECT_FALSE(inEuros(report()));
  // An option that names no currency changes nothing.
  const test::ProcessResult wrong = report({"--valuta=dollari"});
  EXPECT_EQ(wrong.exitStatus, 2);
  EXPECT_TRUE(contains(wrong.standardError, "--valuta takes euro or lire, not dollari"))
      << wrong.standardError;
  EXPECT_TRUE(test::readFile(file()).ends_with("\nvaluta=lire\n"));
}

// Trouble with the settings file is a warning: the runs still end with status 0 and print their
// amounts.
TEST_F(RememberedCurrency, ADamagedOrUnreadableFileIsSaidAndTheAmountsAreInLire) {
  test::writeFile(file(), "valuta=dollari\n");
  const test::ProcessResult damaged = report();
  ASSERT_EQ(damaged.exitStatus, 0) << damaged.standardError;
  EXPECT_FALSE(inEuros(damaged));
  // The whole of stderr is compared, so a second message would fail the test as well.
  EXPECT_EQ(damaged.standardError,
            "tesorivo: the settings file " + file().string() +
                " is damaged: line 1 gives valuta \"dollari\", which is neither euro nor "
                "lire; the amounts are in lire\n");
  EXPECT_EQ(test::readFile(file()), "valuta=dollari\n");  // left as it is

  // A choice made now mends it.
  const test::ProcessResult mended = report({"--valuta=euro"});
  // The choice counts for this very run, and the message about the damaged file is still given.
  EXPECT_TRUE(inEuros(mended));
  EXPECT_TRUE(contains(mended.standardError, "it is made anew with valuta=euro")) << mended.standardError;
  EXPECT_EQ(parseSettings(test::readFile(file()), file()).currency, Currency::Euro);

  // A folder where the file should be: said, lire, and a choice that cannot be kept is said too.
  fs::remove(file());
  // A folder cannot be read as a file even by root, whom permission bits would not stop, so the
  // failure is the same for every user.
  fs::create_directory(file());
  const test::ProcessResult unreadable = report();
  EXPECT_EQ(unreadable.exitStatus, 0);
  EXPECT_FALSE(inEuros(unreadable));
  EXPECT_TRUE(contains(unreadable.standardError, "cannot read the settings file " + file().string()))
      << unreadable.standardError;
  const test::ProcessResult unkept = report({"--valuta=euro"});
  EXPECT_EQ(unkept.exitStatus, 0);
  // The chosen currency is used for this run although it could not be saved.
  EXPECT_TRUE(inEuros(unkept));
  EXPECT_TRUE(contains(unkept.standardError, "cannot remember the currency in " + file().string()))
      << unkept.standardError;
  // The attempt to save must not have removed or replaced the folder.
  EXPECT_TRUE(fs::is_directory(file()));
}

}  // namespace
}  // namespace tesorivo
