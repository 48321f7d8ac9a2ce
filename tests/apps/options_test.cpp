/*
 * Checks how the arguments of the two commands, the host's and the report's, become option
 * structs, and how the report's values, still text, become a ReportRequest. The command-line tests
 * go through parseWith, which builds an argv, calls the parser it is given and captures what that
 * writes to standard error. The later ReportOptions tests skip argv and hand strings to
 * readReportRequest, which answers with an error text that is empty on success. The table-driven
 * tests give each row a fresh options or request object, so no row can pass on what an earlier one
 * left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/program/program_options.hpp"
#include "apps/report/report_options.hpp"
#include "hosts/options/report_request.hpp"

namespace tesorivo {
namespace {

// Parses the arguments with one of the parsers; what it said on standard error goes to `said`.
template <class Options>
bool parseWith(bool (*parser)(int, char**, Options&), const char* command, std::vector<std::string> args,
               Options& options, std::string* said = nullptr) {
  // The list is a copy, so the caller's stays as it was. The command must go in before any pointer
  // is taken: inserting moves the strings and may reallocate them.
  args.insert(args.begin(), command);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay alive and unchanged until the
  // parser returns.
  for (std::string& arg : args) argv.push_back(arg.data());
  // As in main, a null follows the last argument but is not counted: {"--scale", "2"} gives an
  // argc of 3 and an argv of four entries.
  argv.push_back(nullptr);
  // GoogleTest allows one capture of standard error at a time, so it is ended right after the
  // call, before any expectation can fail and print.
  testing::internal::CaptureStderr();
  const bool ok = parser(static_cast<int>(args.size()), argv.data(), options);
  const std::string error = testing::internal::GetCapturedStderr();
  // Assigned on success too, replacing the old text, so a string reused over several calls holds
  // only the last one's output.
  if (said != nullptr) *said = error;
  return ok;
}

// Shorthand for the host parser; Options is deduced as HostOptions.
bool parse(std::vector<std::string> args, HostOptions& options, std::string* said = nullptr) {
  return parseWith(parseHostOptions, "tesorivo", std::move(args), options, said);
}

TEST(HostOptions, EveryValueComesAfterAnEqualsSignOrAsTheNextArgument) {
  // The same eight options twice: joined to their values by "=", then with each value as an
  // argument of its own. Both rows must give the same struct.
  const std::vector<std::vector<std::string>> forms = {
      {"--scale=2", "--drive-c=/d", "--display=window", "--screenshot-dir=shots", "--keys=k",
       "--snapshot-dir=s", "--screenshot=a.png", "--text-dump=t"},
      {"--scale", "2", "--drive-c", "/d", "--display", "window", "--screenshot-dir", "shots", "--keys", "k",
       "--snapshot-dir", "s", "--screenshot", "a.png", "--text-dump", "t"},
  };
  for (const auto& args : forms) {
    HostOptions options;
    // The size printed on failure tells the forms apart: 8 arguments with "=", 16 without.
    ASSERT_TRUE(parse(args, options)) << args.size();
    EXPECT_EQ(options.scale, 2);
    EXPECT_EQ(options.driveC, std::filesystem::path("/d"));
    EXPECT_EQ(options.display, "window");
    EXPECT_EQ(options.screenshotDir, std::filesystem::path("shots"));
    EXPECT_EQ(options.keys, std::filesystem::path("k"));
    EXPECT_EQ(options.snapshotDir, std::filesystem::path("s"));
    EXPECT_EQ(options.screenshot, std::filesystem::path("a.png"));
    EXPECT_EQ(options.textDump, std::filesystem::path("t"));
  }
  // A value that looks like an option is given after "=".
  HostOptions odd;
  ASSERT_TRUE(parse({"--drive-c=--help"}, odd));
  EXPECT_EQ(odd.driveC, std::filesystem::path("--help"));
  // Had the text after "=" been read a second time as an option, help would be set here.
  EXPECT_FALSE(odd.help);
}

// An option whose value is missing says so, naming it, whether the line ends there or goes on with
// another option; the option after it is never taken for its value.
TEST(CommandLines, AnOptionWithoutItsValueIsNamed) {
  // In the third row the line ends after the option; in the others a long or a short option
  // follows where the value should be.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } host[] = {
      {{"--drive-c", "--help"}, "tesorivo: --drive-c needs a value\n"},
      {{"--keys", "-h"}, "tesorivo: --keys needs a value\n"},
      {{"--display=headless", "--keys"}, "tesorivo: --keys needs a value\n"},
      {{"--scale", "--display=window"}, "tesorivo: --scale needs a value\n"},
  };
  for (const auto& c : host) {
    HostOptions options;
    std::string said;
    EXPECT_FALSE(parse(c.args, options, &said)) << c.args.front();
    // The whole output is compared, so a second message or a usage text after this one would fail
    // the test.
    EXPECT_EQ(said, c.error);
  }
  // The report's messages begin with "tesorivo:" as well, although its argv[0] is "report" here.
  const struct {
    std::vector<std::string> args;
    const char* error;
  } report[] = {
      {{"--operations", "--balance=5"}, "tesorivo: --operations needs a value\n"},
      {{"--balance=5", "--operations"}, "tesorivo: --operations needs a value\n"},
      {{"--operations=150", "--balance", "--compare=3"}, "tesorivo: --balance needs a value\n"},
      {{"--operations=150", "--balance", "-h"}, "tesorivo: --balance needs a value\n"},
      {{"--operations=150", "--map", "--balance=1"}, "tesorivo: --map needs a value\n"},
  };
  for (const auto& c : report) {
    ReportOptions options;
    std::string said;
    EXPECT_FALSE(parseWith(parseReportOptions, "report", c.args, options, &said)) << c.args.front();
    EXPECT_EQ(said, c.error);
  }
  // A negative number is a value, not an option.
  ReportOptions negative;
  // A leading dash alone does not decide: "-5000" is taken as the balance, while "-h" in the same
  // place is refused in the table above. The parser keeps the balance as text.
  ASSERT_TRUE(
      parseWith(parseReportOptions, "report", {"--operations", "150", "--balance", "-5000"}, negative));
  EXPECT_EQ(negative.balance, "-5000");
}

// Help and version are successful parses that only set a flag, so the caller has to look at the
// flags after a true result.
TEST(HostOptions, ShortHelpAndVersion) {
  HostOptions options;
  ASSERT_TRUE(parse({"-h"}, options));
  EXPECT_TRUE(options.help);
  HostOptions version;
  ASSERT_TRUE(parse({"-V"}, version));
  EXPECT_TRUE(version.version);
}

TEST(HostOptions, RefusesWhatItCannotTake) {
  // The scale is refused when missing, empty, 0, 17, followed by other characters, or too long for
  // an integer. Names of the terminal's ways of drawing must match whole and in lower case, so
  // "sixels" and "SIXEL" both fail. A flag given a value, an unknown option and a bare file name
  // are errors too.
  const std::vector<std::vector<std::string>> bad = {
      {"--scale"},
      {"--scale="},
      {"--scale", "0"},
      {"--scale=17"},
      {"--scale=2x"},
      {"--scale=99999999999999999999"},
      {"--display=tty"},
      {"--drive-c"},
      {"--unknown"},
      {"--unknown=1"},
      {"-x"},
      {"file.nls"},
      {"--help=1"},
      {"--terminal-pixels=sixels"},
      {"--terminal-pixels=SIXEL"},
      {"--terminal-pixels"},
  };
  for (const auto& args : bad) {
    HostOptions options;
    // Only the refusal is checked here, not its wording. The first argument identifies the row,
    // though "--scale" stands at the head of two of them.
    EXPECT_FALSE(parse(args, options)) << args.front();
  }
}

TEST(HostOptions, TheTerminalsWayOfDrawingIsAutoUnlessOneIsNamed) {
  HostOptions none;
  ASSERT_TRUE(parse({}, none));
  EXPECT_EQ(none.terminalPixels, TerminalPixels::Auto);
  // Each name is checked in both directions, from text to value by the parser and back by
  // terminalPixelsName, so the two mappings cannot drift apart.
  for (const auto& [name, pixels] :
       {std::pair{"auto", TerminalPixels::Auto}, std::pair{"sixel", TerminalPixels::Sixel},
        std::pair{"kitty", TerminalPixels::Kitty}, std::pair{"iterm", TerminalPixels::Iterm},
        std::pair{"symbols", TerminalPixels::Symbols}}) {
    HostOptions options;
    ASSERT_TRUE(parse({std::string("--terminal-pixels=") + name}, options)) << name;
    EXPECT_EQ(options.terminalPixels, pixels) << name;
    EXPECT_EQ(terminalPixelsName(pixels), name);
  }
  std::string said;
  HostOptions refused;
  EXPECT_FALSE(parse({"--terminal-pixels", "vt340"}, refused, &said));
  // The message lists every accepted name and quotes the refused one, so a new way of drawing has
  // to be added to this text as well as to the pairs above.
  EXPECT_EQ(said, "tesorivo: --terminal-pixels takes auto, sixel, kitty, iterm or symbols, not vt340\n");
}

// --valuta of both commands: euro or lire, and nothing else.
TEST(CommandLines, TheCurrencyIsEuroOrLire) {
  for (const char* command : {"tesorivo", "report"}) {
    SCOPED_TRACE(command);
    // Goes along with every report line, so that the result turns on --valuta and not on a profile
    // left out.
    const std::vector<std::string> profile = {"--operations=1", "--balance=1"};
    // Hides the two option types behind one call. The currency is copied out after a refusal too,
    // so after a failed parse it holds whatever the parser left there.
    auto parseIt = [&](std::vector<std::string> args, std::optional<Currency>& currency, std::string* said) {
      if (std::string_view(command) == "report") {
        // Appended at the end, so "--valuta" and a value given as the next argument stay side by
        // side.
        args.insert(args.end(), profile.begin(), profile.end());
        ReportOptions options;
        const bool ok = parseWith(parseReportOptions, command, args, options, said);
        currency = options.currency;
        return ok;
      }
      HostOptions options;
      const bool ok = parse(args, options, said);
      currency = options.currency;
      return ok;
    };
    std::optional<Currency> currency;
    ASSERT_TRUE(parseIt({}, currency, nullptr));
    EXPECT_EQ(currency, std::nullopt);  // the remembered one
    ASSERT_TRUE(parseIt({"--valuta=euro"}, currency, nullptr));
    EXPECT_EQ(currency, Currency::Euro);
    ASSERT_TRUE(parseIt({"--valuta", "lire"}, currency, nullptr));
    EXPECT_EQ(currency, Currency::Lire);
    std::string said;
    // Upper case, an abbreviation, an empty value and a list of both are all refused: the word
    // must match exactly.
    for (const char* bad : {"--valuta=EURO", "--valuta=eur", "--valuta=", "--valuta=euro,lire"}) {
      EXPECT_FALSE(parseIt({bad}, currency, &said)) << bad;
      // Only the option's name is required in the message; the rest of its wording is free for
      // either command.
      EXPECT_NE(said.find("--valuta"), std::string::npos) << said;
    }
  }
}

// The balance in euros is kept in lire and counted in whole hundreds of lire.
TEST(ReportOptions, TheBalanceIsTakenInTheCurrency) {
  // One request serves all the calls below, so each successful read has to overwrite the values of
  // the one before.
  ReportRequest r;
  ASSERT_EQ(readReportRequest("150", "8550", "", Currency::Euro, r), "");
  EXPECT_EQ(r.currency, Currency::Euro);
  EXPECT_EQ(r.profile.averageBalance, 8550 * 1936.27);
  // 8550 euros at 1936.27 make 16555108.5 lire, that is 165551.085 hundreds, of which 165551 are
  // whole.
  EXPECT_EQ(r.profile.balanceHundreds, 165551);
  ASSERT_EQ(readReportRequest("150", "-0.05", "", Currency::Euro, r), "");
  // Five cents below zero are -96.8135 lire. Hundreds are rounded down, not towards zero, so the
  // result is -1 and not 0.
  EXPECT_EQ(r.profile.balanceHundreds, -1);
  // Euros whose lire lie beyond a number are refused, naming the option.
  EXPECT_EQ(readReportRequest("150", "1e306", "", Currency::Euro, r).rfind("--balance: ", 0), 0u);
  ASSERT_EQ(readReportRequest("150", "1e306", "", Currency::Lire, r), "");
}

TEST(ReportOptions, TheProfileFollowsTheUsageProfilesRules) {
  // Both hundreds are rounded down after the sign is settled: operations of -250 become 250 and
  // give 2, while a balance of -150 keeps its sign and gives -2. A balance of -100 is exactly -1,
  // and -99 also falls to -1.
  const struct {
    const char* operations;
    const char* balance;
    double declared, average, operationsHundreds, balanceHundreds;
  } cases[] = {
      {"150", "5000000", 150, 5000000, 1, 50000},
      {"-250", "250", 250, 250, 2, 2},  // operations lose their sign
      {"40", "0", 40, 0, 0, 0},         // under 100: no operations in any scenario
      {"150", "-150", 150, -150, 1, -2},
      {"150", "-99", 150, -99, 1, -1},
      {"150", "99", 150, 99, 1, 0},
      {"150", "-100", 150, -100, 1, -1},
      {" 1.5e2 ", "5 000 000", 150, 5000000, 1, 50000},  // the reading rule skips blanks
      {"150%", "&H10", 150, 16, 1, 0},                   // a type mark that fits, a based number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operations) + " / " + c.balance);
    ReportRequest r;
    ASSERT_EQ(readReportRequest(c.operations, c.balance, "", Currency::Lire, r), "");
    EXPECT_EQ(r.profile.declaredOperations, c.declared);
    EXPECT_EQ(r.profile.averageBalance, c.average);
    EXPECT_EQ(r.profile.operationsHundreds, c.operationsHundreds);
    EXPECT_EQ(r.profile.balanceHundreds, c.balanceHundreds);
  }
}

TEST(ReportOptions, ARefusedValueIsAUsageErrorNamingItsOption) {
  // An empty value gets "needs a value"; other text is quoted back, with an example that suits its
  // option. Zero is refused after the number is read, so "-0.0" counts as zero too. Commas and
  // points are not accepted as thousands separators, though the blanks in "5 000 000" are. In
  // "-1d400" the d marks an exponent, as e does, which is why it is out of range and not
  // unreadable.
  const struct {
    const char* operations;
    const char* balance;
    const char* compare;
    const char* error;
  } cases[] = {
      {"0", "1000", "", "--operations: the usage profile takes no zero operations"},
      {"-0.0", "1000", "", "--operations: the usage profile takes no zero operations"},
      {"", "1000", "", "--operations needs a value"},
      {"abc", "1000", "",
       "--operations: cannot read \"abc\" as a number: write the digits without separators, for example 150"},
      {"15O", "1000", "",
       "--operations: cannot read \"15O\" as a number: write the digits without separators, for example 150"},
      {"2.5%", "1000", "", "--operations: \"2.5%\" has a type mark that does not fit the number"},
      {"1e999", "1000", "", "--operations: \"1e999\" lies beyond the range of a number"},
      {"150", "", "", "--balance needs a value"},
      {"150", "ciao", "",
       "--balance: cannot read \"ciao\" as a number: write the digits without separators, for example "
       "5000000"},
      {"150", "1,000", "",
       "--balance: cannot read \"1,000\" as a number: write the digits without separators, for example "
       "5000000"},
      {"150", "5.000.000", "",
       "--balance: cannot read \"5.000.000\" as a number: write the digits without separators, for example "
       "5000000"},
      {"150", "-1d400", "", "--balance: \"-1d400\" lies beyond the range of a number"},
  };
  for (const auto& c : cases) {
    ReportRequest r;
    EXPECT_EQ(readReportRequest(c.operations, c.balance, c.compare, Currency::Lire, r), c.error);
  }
}

// The page names the profile's values as its address does, and marks the value refused.
TEST(ReportOptions, ACallerNamesTheProfilesValuesItsOwnWay) {
  using Value = RequestRefusal::Value;
  // In the third row both operations and balance are bad, and operations is the one blamed: the
  // first refusal ends the reading. The compare row keeps its option name, because ProfileNames
  // replaces only the two profile names. Value::None with an empty text means success.
  const struct {
    const char* operations;
    const char* balance;
    const char* compare;
    Value value;
    const char* error;
  } cases[] = {
      {"0", "1000", "", Value::Operations, "operazioni: the usage profile takes no zero operations"},
      {"", "1000", "", Value::Operations, "operazioni needs a value"},
      {"abc", "", "", Value::Operations,
       "operazioni: cannot read \"abc\" as a number: write the digits without separators, for example 150"},
      {"150", "", "", Value::Balance, "giacenza needs a value"},
      {"150", "1,000", "", Value::Balance,
       "giacenza: cannot read \"1,000\" as a number: write the digits without separators, for example "
       "5000000"},
      {"150", "1000", "auto:10", Value::Compare,
       "--compare: the accuracy of auto is a digit from 0 to 9, not \"10\""},
      {"150", "1000", "", Value::None, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operations) + " / " + c.balance + " / " + c.compare);
    ReportRequest r;
    // This overload returns which value was refused along with the text; the one without
    // ProfileNames returns the text alone.
    const RequestRefusal refusal = readReportRequest(c.operations, c.balance, c.compare, Currency::Lire,
                                                     ProfileNames{"operazioni", "giacenza"}, r);
    EXPECT_EQ(refusal.value, c.value);
    EXPECT_EQ(refusal.text, c.error);
  }
}

TEST(ReportOptions, TheThreeFormsOfTheComparedAccounts) {
  using Kind = CompareChoice::Kind;
  // A comma makes the text a list of records: "4" would be a count, "4," is record 4. A count
  // stays text, so "4.5" is kept as written. Records keep the order given, and "06" reads as 6.
  // Accuracy is 9 unless auto names another, even for the kinds that list no accuracy.
  const struct {
    const char* text;
    Kind kind;
    int accuracy;
    std::string count;
    std::vector<int> records;
  } cases[] = {
      {"", Kind::Automatic, 9, "", {}},
      {"auto", Kind::Automatic, 9, "", {}},
      {"auto:0", Kind::Automatic, 0, "", {}},
      {"auto:7", Kind::Automatic, 7, "", {}},
      {"5", Kind::Count, 9, "5", {}},
      {"4.5", Kind::Count, 9, "4.5", {}},
      {"1", Kind::Count, 9, "1", {}},  // a count, which the chart raises to 3
      {"40", Kind::Count, 9, "40", {}},
      {"1,4,6", Kind::Records, 9, "", {1, 4, 6}},
      {"06,4", Kind::Records, 9, "", {6, 4}},
      {"4,", Kind::Records, 9, "", {4}},  // one record, not a count
      {"51,50", Kind::Records, 9, "", {51, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ReportRequest r;
    ASSERT_EQ(readReportRequest("150", "1000", c.text, Currency::Lire, r), "");
    EXPECT_EQ(r.compare.kind, c.kind);
    EXPECT_EQ(r.compare.accuracy, c.accuracy);
    EXPECT_EQ(r.compare.count, c.count);
    // Only the first recordCount entries are meaningful, so only those are compared. For the
    // automatic and count rows the empty list demands a recordCount of 0.
    EXPECT_EQ(std::vector<int>(r.compare.records.begin(), r.compare.records.begin() + r.compare.recordCount),
              c.records);
  }
  // The general refusal, used for text that fits none of the three forms; the rows below add the
  // quoted input.
  const char* forms =
      "--compare takes a count, record numbers such as 1,4,6 (one record: 4,), or auto[:D] with D from 0 to "
      "9";
  // Text that begins with "auto:" gets the message about accuracy, while "automatic" gets the
  // general one. A well-formed list is then checked for numbers from 1 to 51 and for repeats, and
  // the message names the record at fault: 0 in "0,1", 52 in "1,52".
  const struct {
    const char* text;
    std::string error;
  } refused[] = {
      {"auto:", "--compare: the accuracy of auto is a digit from 0 to 9, not \"\""},
      {"auto:10", "--compare: the accuracy of auto is a digit from 0 to 9, not \"10\""},
      {"automatic", std::string(forms) + ", not \"automatic\""},
      {"tutti", std::string(forms) + ", not \"tutti\""},
      {"1,,4", std::string(forms) + ", not \"1,,4\""},
      {",", std::string(forms) + ", not \",\""},
      {"1, 4", std::string(forms) + ", not \"1, 4\""},
      {"1,-4", std::string(forms) + ", not \"1,-4\""},
      {"1e999", std::string(forms) + ", not \"1e999\""},
      {"0,1", "--compare: record number 0 is out of range (1 to 51)"},
      {"1,52", "--compare: record number 52 is out of range (1 to 51)"},
      {"1,4,1", "--compare: record 1 is listed twice"},
  };
  for (const auto& c : refused) {
    ReportRequest r;
    EXPECT_EQ(readReportRequest("150", "1000", c.text, Currency::Lire, r), c.error);
  }
}

}  // namespace
}  // namespace tesorivo
