/*
 * Turns the command lines of the program and of its report into option structs, and holds the help
 * texts of both. Each parser hands readArguments its tables of names and a lambda: readArguments
 * splits the arguments and checks the names, the lambda checks the value and stores it. The
 * outcome of a reading step is a string, empty for success and otherwise the finished usage error,
 * which the parsers print with complain before they return false. The report's operations, balance
 * and comparison stay plain text there; readReportRequest, which needs a settled currency, turns
 * them into a ReportRequest.
 */
#include "hosts/options.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "analysis/usage_profile.hpp"
#include "hosts/texts.hpp"
#include "text/number_reading.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

// The adjacent literals join into one, so tr gets the whole help as a single text. The options
// listed here are kept in step by hand with kHostValueOptions, kHostFlags and the checks in
// parseHostOptions.
std::string hostUsage() {
  return tr(
      "Usage: tesorivo [OPTION]...\n"
      "Runs Tesorivo on an emulated PC. The program itself takes no arguments; these options are the "
      "host's.\n"
      "An option's value follows an '=' or comes as the next argument (--scale=2, --scale 2).\n"
      "\n"
      "  --display=headless|window|terminal  where the screen goes; without it, a window on a desktop,\n"
      "                              else the terminal\n"
      "  --drive-c=DIR               the host folder that stands for C:\\ (default\n"
      "                              $XDG_DATA_HOME/tesorivo/C, else ~/.local/share/tesorivo/C)\n"
      "  --scale=N                   window: the starting size, N times the PC screen (at most what\n"
      "                              the display has room for)\n"
      "  --screenshot-dir=DIR        window: where F12 and PrtSc save the screen (default the\n"
      "                              pictures folder's tesorivo/, e.g. ~/Pictures/tesorivo)\n"
      "  --keys=FILE                 headless: the keys to type (UTF-8; {ENTER}, {ESC}, {F1}, {CTRL+A}...,\n"
      "                              {{ for a brace; barriers {IDLE} and {SNAP:NAME}); at most 1 MiB,\n"
      "                              from a file, a pipe or a device\n"
      "  --snapshot-dir=DIR          headless: where {SNAP:NAME} writes NAME.png and NAME.txt (default .)\n"
      "  --screenshot=FILE.png       write a PNG of the screen when the run ends\n"
      "  --text-dump=FILE            write the screen's text and colours when the run ends\n"
      "  --valuta=euro|lire          show and ask amounts in euros or in lire (the default), and remember\n"
      "                              the choice for the next runs, of both commands, in\n"
      "                              $XDG_CONFIG_HOME/tesorivo/settings (else ~/.config/tesorivo/settings);\n"
      "                              the account book stays in lire, euros at 1936.27 lire\n"
      "  -h, --help                  show this help\n"
      "  -V, --version               show the version\n"
      "\n"
      "The terminal needs 80 columns and 25, 43 or 60 rows as the screen changes; the working screens\n"
      "need 80x60, so make it 80x60. ESCDELAY sets how many milliseconds a lone Esc waits (default 50).\n"
      "\n"
      "Exit status: 0 the program ended itself; 1 the fatal error report or *Break*; 2 a host error;\n"
      "3 headless keys ran out at a key wait; 4 ended by the host (closed window, SIGTERM, SIGHUP).\n");
}

namespace {

// A name listed here passes readArguments and reaches the lambda of parseHostOptions, whose last
// branch has no test of its own. A name added here therefore needs its own branch there too, or
// its value lands in textDump.
constexpr std::array<std::string_view, 9> kHostValueOptions = {
    "--display",    "--drive-c",        "--scale",     "--keys",  "--snapshot-dir",
    "--screenshot", "--screenshot-dir", "--text-dump", "--valuta"};
// The same bond ties this table to parseReportOptions, where a name without its own branch ends up
// as the book.
constexpr std::array<std::string_view, 9> kReportValueOptions = {"--operations", "--balance", "--compare",
                                                                 "--format",     "--output",  "--map",
                                                                 "--drive-c",    "--book",    "--valuta"};

// --valuta of either command.
std::string readCurrency(const std::string& value, std::optional<Currency>& currency) {
  // The result is stored before it is tested, so a refused value leaves the currency at none, even
  // if an earlier --valuta had set it.
  currency = currencyNamed(value);
  return currency ? std::string() : fill(tr("--valuta takes euro or lire, not {1}"), {value});
}

// Compares whole names, so "--screenshot" and "--screenshot-dir" stay apart and an abbreviation
// such as "--disp" counts as unknown.
bool contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// An argument that is an option itself, so never an option's value; "-5" can be a balance.
bool looksLikeOption(std::string_view arg) { return arg.substr(0, 2) == "--" || arg == "-h" || arg == "-V"; }

// The command line of a command: its flags (without a value) and options (each with its value, after
// "=" or as the next argument), each handed to `take`, which gives the usage error or nothing. The
// usage error of the first argument that cannot be taken, or nothing. `noArguments` and `unknown`
// are the errors of an argument that is no option and of an option the command does not know.
template <class Take>
std::string readArguments(int argc, char** argv, std::span<const std::string_view> flags,
                          std::span<const std::string_view> valued, const char* noArguments,
                          const char* unknown, Take&& take) {
  // Starts at 1 because argv[0] is the command's own name. The loop goes on after --help, so a bad
  // argument behind it is still an error, and an option given twice reaches `take` twice.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Flags come before the test for "--", which would otherwise turn "-h" away as a plain
    // argument. A flag with a value, such as "--help=1", does not match here and ends as an
    // unknown option.
    if (contains(flags, arg)) {
      if (std::string error = take(arg, std::string()); !error.empty()) return error;
      continue;
    }
    // Catches single-dash words as well: "-V" given to the report is no flag of that command, so
    // it gets the `noArguments` error.
    if (arg.substr(0, 2) != "--") return fill(tr(noArguments), {arg});
    // The first '=' splits the argument, so a value may hold more of them: "--output=a=b" gives
    // the name "--output" and the value "a=b". Without a '=', find gives npos and substr keeps the
    // whole argument as the name.
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (!contains(valued, name)) return fill(tr(unknown), {name});
    std::string value;
    if (equals != std::string_view::npos) {
      // A value after '=' is taken as it stands, even one that looks like an option:
      // "--keys=--help" names a file called "--help".
      value = std::string(arg.substr(equals + 1));
    } else if (i + 1 < argc && !looksLikeOption(argv[i + 1])) {
      // Moves i onto the value so that the loop does not read it again as an argument. With
      // "--scale 2 --display window", i goes from 1 to 2 here and the next round starts at 3, on
      // "--display".
      value = argv[++i];
    }
    // One test covers "--scale=", an option at the end of the line, an option followed by another
    // option, and an empty next argument. It also means that `take` can count on a value with at
    // least one character for these options.
    if (value.empty()) return fill(tr("{1} needs a value"), {name});
    if (std::string error = take(name, std::move(value)); !error.empty()) return error;
  }
  return {};
}

// "-h" and "-V" have to stay in step with looksLikeOption, which keeps them from being swallowed
// as the value of the option before them.
constexpr std::array<std::string_view, 4> kHostFlags = {"--help", "-h", "--version", "-V"};
constexpr std::array<std::string_view, 2> kReportFlags = {"--help", "-h"};

}  // namespace

// The match is exact, so "Euro" or "EUR" gives none. currencyName is the inverse and has to use
// the same two words.
std::optional<Currency> currencyNamed(std::string_view name) {
  if (name == "euro") return Currency::Euro;
  if (name == "lire") return Currency::Lire;
  return std::nullopt;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view currencyName(Currency currency) { return currency == Currency::Euro ? "euro" : "lire"; }

// The message goes through "%s" and is not the format itself, because it can quote what the user
// typed and a '%' in it must print as it is.
void complain(const std::string& message) { std::fprintf(stderr, "tesorivo: %s\n", message.c_str()); }

// Fields are written as the arguments are read, so after a false return `options` can hold the
// values that came before the bad one. A repeated option overwrites the earlier value.
bool parseHostOptions(int argc, char** argv, HostOptions& options) {
  // The two error texts are passed untranslated; readArguments runs tr on the one it needs.
  const std::string error =
      readArguments(argc, argv, kHostFlags, kHostValueOptions, marked("the program takes no arguments: {1}"),
                    marked("unknown option {1}"), [&](std::string_view name, std::string value) {
                      if (name == "--help" || name == "-h") {
                        options.help = true;
                      } else if (name == "--version" || name == "-V") {
                        options.version = true;
                      } else if (name == "--display") {
                        // Checked here because the field is a plain string; an empty one keeps
                        // meaning that no display was asked for.
                        if (value != "headless" && value != "window" && value != "terminal")
                          return fill(tr("--display takes headless, window or terminal, not {1}"), {value});
                        options.display = value;
                      } else if (name == "--drive-c") {
                        options.driveC = fs::path(value);
                      } else if (name == "--scale") {
                        char* end = nullptr;
                        // strtol sets errno on a range error but does not clear it on success, so
                        // a value left by an earlier call would make a good number look bad.
                        errno = 0;
                        const long scale = std::strtol(value.c_str(), &end, 10);
                        // `end` must have reached the terminator: "2x" stops at 'x', and "abc"
                        // stops at its first character with the result 0. The bounds also make the
                        // cast to int below lossless, and since 0 is refused, a scale of 0 in the
                        // options means that none was given.
                        if (*end != '\0' || errno != 0 || scale < 1 || scale > 16)
                          return fill(tr("--scale takes a whole number from 1 to 16, not {1}"), {value});
                        options.scale = static_cast<int>(scale);
                      } else if (name == "--keys") {
                        options.keys = fs::path(value);
                      } else if (name == "--snapshot-dir") {
                        options.snapshotDir = fs::path(value);
                      } else if (name == "--screenshot") {
                        options.screenshot = fs::path(value);
                      } else if (name == "--screenshot-dir") {
                        options.screenshotDir = fs::path(value);
                      } else if (name == "--valuta") {
                        return readCurrency(value, options.currency);
                      } else {
                        // What is left is --text-dump, since readArguments lets through just the
                        // names in the two host tables.
                        options.textDump = fs::path(value);
                      }
                      return std::string();
                    });
  if (!error.empty()) complain(error);
  return error.empty();
}

// The rules told here are kept by code elsewhere in this file: readCompare for the forms of
// --compare, parseReportOptions for the file that xlsx needs. A change to one needs a change to
// the other.
std::string reportUsage() {
  return tr(
      "Usage: tesorivo report --operations=N --balance=L [OPTION]...\n"
      "Ranks the accounts of the book by their net yield at a usage profile of N operations and an\n"
      "average balance of L (lire, or euros with --valuta=euro), and tells where on the chart's grid of\n"
      "scenarios each one is the best, without a screen or a keyboard. The book is only read.\n"
      "\n"
      "  --operations=N          the operations you expect to make, as the program's first question\n"
      "                          takes them (the model counts them in whole hundreds)\n"
      "  --balance=L             the probable average balance in the currency, as its second question\n"
      "                          takes it (counted in whole hundreds of lire too)\n"
      "  --compare=WHICH         the compared accounts, chosen as the comparison menu chooses them:\n"
      "                            auto[:D]  the automatic selection at accuracy D, 0 to 9 (default auto:9)\n"
      "                            N         the first N accounts of the book (fewer than 3 compare 3,\n"
      "                                      more than 12 compare 12)\n"
      "                            1,4,6     those records, numbered as on the main screen (one record: 4,)\n"
      "  --format=text|csv|json|xlsx  the form of the report:\n"
      "                            text  a table in Italian, for people (the default)\n"
      "                            csv   for scripts: UTF-8, a dot for the decimals, quoted as RFC 4180\n"
      "                                  says; a name that a spreadsheet would run as a formula starts\n"
      "                                  with a quote (')\n"
      "                            json  for scripts: UTF-8, numbers with a dot for the decimals\n"
      "                            xlsx  a spreadsheet, with the map on a sheet of its own when --map\n"
      "                                  is given; needs --output\n"
      "                          The field names of csv and json are the same in every language.\n"
      "  --output=FILE           write the report to FILE, put in place whole, instead of to standard\n"
      "                          output\n"
      "  --map=FILE.png          also write the chart of the same accounts after its ninth pass\n"
      "  --drive-c=DIR           read C:\\QUIRVAL\\QUIRVAL.NLS on the drive C: of DIR (default as the\n"
      "                          program's: $XDG_DATA_HOME/tesorivo/C, else ~/.local/share/tesorivo/C)\n"
      "  --book=FILE             read the account file FILE instead; - reads it from standard input\n"
      "  --valuta=euro|lire      amounts in euros with cents or in lire (the default), remembered for\n"
      "                          the next runs of both commands in $XDG_CONFIG_HOME/tesorivo/settings\n"
      "                          (else ~/.config/tesorivo/settings); euros at 1936.27 lire, and csv and\n"
      "                          json then carry a currency field, EUR\n"
      "  -h, --help              show this help\n"
      "\n"
      "Options take their value after '=' or as the next argument.\n"
      "\n"
      "Exit status: 0 done; 1 the book could not be read; 2 a usage error, or an output that cannot be\n"
      "written.\n");
}

// Starts with an empty line and hostUsage ends with a newline, so the two printed in turn are
// parted by one blank line.
std::string reportMention() {
  return tr(
      "\n"
      "The report ranks the accounts of the book at a usage profile, without a screen:\n"
      "  tesorivo report --operations=N --balance=L [OPTION]...   (see 'tesorivo report --help')\n");
}

namespace {

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Built up in place: GCC 12 misreads a literal plus a temporary string as overlapping (-Wrestrict).
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

// Empty when the text is one number the reading rule takes whole, else why not.
std::string wholeNumberProblem(std::string_view text) {
  // The checks run from form to value: a text that is no whole number is reported as unreadable,
  // whatever the status says, and range and type mark are looked at after that.
  const NumberReading reading = readNumberChecked(text);
  // reading.end is where the number stopped. Blanks behind it are allowed: for "12  " with an end
  // of 2, rest moves on to 4, the size of the text, and the text passes. Anything else there
  // leaves rest short of the size.
  std::size_t rest = reading.end;
  while (rest < text.size() && isSpaceOrTab(text[rest])) ++rest;
  if (!reading.hasDigits || rest != text.size())
    return fill(tr("cannot read {1} as a number"), {quoted(text)});
  if (reading.status == NumberStatus::Overflow) {
    return fill(tr("{1} lies beyond the range of a number"), {quoted(text)});
  }
  if (reading.status == NumberStatus::TypeMismatch) {
    return fill(tr("{1} has a type mark that does not fit the number"), {quoted(text)});
  }
  return {};
}

// Operations come before the balance, so when both are bad the error is about the operations. On
// an error the profile may be half filled and is not to be used.
std::string readProfile(std::string_view operations, std::string_view balance, Currency currency,
                        UsageProfile& profile) {
  // The command line cannot bring an empty text this far, but readReportRequest takes its texts
  // from any caller.
  if (operations.empty()) return fill(tr("{1} needs a value"), {"--operations"});
  if (std::string problem = wholeNumberProblem(operations); !problem.empty())
    return "--operations: " + problem;
  // The text is known to be one readable number by now, so a refusal concerns its value, and the
  // message can say so.
  if (!takeOperationsAnswer(operations, profile)) {
    return tr("--operations: the usage profile takes no zero operations");
  }
  if (balance.empty()) return fill(tr("{1} needs a value"), {"--balance"});
  if (std::string problem = wholeNumberProblem(balance); !problem.empty()) return "--balance: " + problem;
  if (!takeBalanceAnswer(balance, profile, currency)) {
    return fill(tr("--balance: the usage profile does not take {1}"), {quoted(balance)});
  }
  // Comes after both answers are stored, as it works on the profile they fill.
  setWholeHundreds(profile);
  return {};
}

std::string notACompareForm(std::string_view given) {
  return fill(tr("--compare takes a count, record numbers such as 1,4,6 (one record: 4,), or auto[:D] with D "
                 "from 0 to 9, not {1}"),
              {quoted(given)});
}

// An empty text is refused explicitly, because all_of is true for an empty range. That is how the
// gap in "1,,2" is caught.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects a text with a comma in it, which readCompare makes sure of, so back() has a character to
// read. It appends at choice.recordCount and so relies on the fresh choice that readCompare made.
std::string readRecordList(std::string_view given, CompareChoice& choice) {
  choice.kind = CompareChoice::Kind::Records;
  // One record is written with a closing comma, so that it is not read as a count.
  std::string_view text = given;
  // Drops one comma at most: "4," becomes "4" and "1,4," becomes "1,4", while "4,," keeps an empty
  // last item and is refused. A lone "," leaves an empty text, refused as well.
  if (text.back() == ',') text.remove_suffix(1);
  std::size_t start = 0;
  // For "1,4,6" the commas are at 1 and 3, so the items start at 0, 2 and 4. The last one finds no
  // further comma, runs to the end of the text and ends the loop.
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item =
        text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (!allDigits(item)) return notACompareForm(given);
    int number = 0;
    // The running value is capped at one above the capacity, so a long row of digits cannot
    // overflow the int and still fails the range test below. Leading zeros change nothing: "04"
    // gives 0, then 4.
    for (char c : item) number = std::min(number * 10 + (c - '0'), kBookCapacity + 1);
    if (number < 1 || number > kBookCapacity) {
      // Shows the text as typed, because `number` may be the capped value.
      return fill(tr("--compare: record number {1} is out of range (1 to {2})"),
                  {item, std::to_string(kBookCapacity)});
    }
    // Compares numbers and not texts, so "4,04" is a repeat. Being distinct and in range, the
    // records can number kBookCapacity at most.
    for (int i = 0; i < choice.recordCount; ++i) {
      if (choice.records[static_cast<std::size_t>(i)] == number) {
        return fill(tr("--compare: record {1} is listed twice"), {std::to_string(number)});
      }
    }
    choice.records[static_cast<std::size_t>(choice.recordCount++)] = number;
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
}

// The order of the tests decides the meaning: auto first, then a comma for records, and what
// remains must be a number and is a count. So "5" compares the first five accounts and "5," the
// account with number 5.
std::string readCompare(std::string_view text, CompareChoice& choice) {
  choice = CompareChoice{};
  // The fresh choice already stands for the automatic selection, so no field needs setting.
  if (text.empty() || text == "auto") return {};
  if (text.substr(0, 5) == "auto:") {
    const std::string_view digit = text.substr(5);
    // Exactly one digit: "auto:7" gives 7, while "auto:" and "auto:10" are refused.
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9') {
      return fill(tr("--compare: the accuracy of auto is a digit from 0 to 9, not {1}"), {quoted(digit)});
    }
    choice.accuracy = digit[0] - '0';
    return {};
  }
  if (text.find(',') != std::string_view::npos) return readRecordList(text, choice);
  if (!wholeNumberProblem(text).empty()) return notACompareForm(text);
  choice.kind = CompareChoice::Kind::Count;
  // The count is kept as text; here it has just been checked to read as a number.
  choice.count = std::string(text);
  return {};
}

}  // namespace

// The request is cleared first, so nothing of an earlier one stays in it. The comparison is read
// after the profile has been accepted, and a request that came back with an error may be partly
// filled.
std::string readReportRequest(std::string_view operations, std::string_view balance, std::string_view compare,
                              Currency currency, ReportRequest& request) {
  request = ReportRequest{};
  request.currency = currency;
  if (std::string error = readProfile(operations, balance, currency, request.profile); !error.empty())
    return error;
  return readCompare(compare, request.compare);
}

// Reads the arguments in any order and then checks what must hold between them. Whether
// operations, balance and comparison make sense is left to readReportRequest.
bool parseReportOptions(int argc, char** argv, ReportOptions& options) {
  std::string error =
      readArguments(argc, argv, kReportFlags, kReportValueOptions, marked("report takes no arguments: {1}"),
                    marked("unknown option {1} of report"), [&](std::string_view name, std::string value) {
                      if (name == "--help" || name == "-h") {
                        options.help = true;
                      } else if (name == "--operations") {
                        options.operations = value;
                      } else if (name == "--balance") {
                        options.balance = value;
                      } else if (name == "--compare") {
                        options.compare = value;
                      } else if (name == "--format") {
                        if (value == "text") {
                          options.format = ReportFormat::Text;
                        } else if (value == "csv") {
                          options.format = ReportFormat::Csv;
                        } else if (value == "json") {
                          options.format = ReportFormat::Json;
                        } else if (value == "xlsx") {
                          options.format = ReportFormat::Xlsx;
                        } else {
                          return fill(tr("--format takes text, csv, json or xlsx, not {1}"), {value});
                        }
                      } else if (name == "--output") {
                        options.output = fs::path(value);
                      } else if (name == "--map") {
                        options.map = fs::path(value);
                      } else if (name == "--drive-c") {
                        options.driveC = fs::path(value);
                      } else if (name == "--valuta") {
                        return readCurrency(value, options.currency);
                      } else {
                        // The one name left is --book. A "-" is stored like any other path.
                        options.book = fs::path(value);
                      }
                      return std::string();
                    });
  // These checks wait for the end of the loop because the options they compare may come in any
  // order. They are skipped for help, so that "report --help" works without the two required
  // options; the first one that fails gives the only message.
  if (error.empty() && !options.help) {
    if (!options.operations) {
      error = fill(tr("report needs {1}"), {"--operations=N"});
    } else if (!options.balance) {
      error = fill(tr("report needs {1}"), {"--balance=L"});
    } else if (options.driveC && options.book) {
      error = tr("report reads either --drive-c or --book, not both");
    } else if (options.format == ReportFormat::Xlsx && !options.output) {
      error = tr("--format=xlsx writes a file: give it with --output=FILE.xlsx");
    }
  }
  if (!error.empty()) complain(error);
  return error.empty();
}

}  // namespace tesorivo
