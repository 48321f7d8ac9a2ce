/*
 * Turns the arguments of the report command into a ReportOptions and holds the command's help
 * texts. parseReportOptions hands the argument list to readArguments, which passes each name and
 * value to takeReportOption; that stores them or returns a usage error. Once all have been read
 * without error, unusableTogether checks the options against each other. Errors travel as strings,
 * empty meaning none, and parseReportOptions alone writes them out. Amounts stay text here, to be
 * read later by the command.
 */
#include "apps/report/report_options.hpp"

#include <array>
#include <string_view>

#include "hosts/common/texts.hpp"
#include "hosts/options/arguments.hpp"
#include "hosts/options/currency.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

namespace {

// Each name here needs its own branch in takeReportOption, except --book, which the last branch
// takes. The array's size is written out: a name added without raising 9 does not compile, and a
// size above the number of names leaves empty names at the end.
constexpr std::array<std::string_view, 9> kReportValueOptions = {"--operations", "--balance", "--compare",
                                                                 "--format",     "--output",  "--map",
                                                                 "--drive-c",    "--book",    "--valuta"};
constexpr std::array<std::string_view, 2> kReportFlags = {"--help", "-h"};

}  // namespace

// The defaults and exit statuses told here are set elsewhere, in ReportOptions and
// runReportCommand, so a change there has to be made in this text too.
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

// Starts with an empty line, which sets the paragraph apart from the text it follows.
std::string reportMention() {
  return tr(
      "\n"
      "The report ranks the accounts of the book at a usage profile, without a screen:\n"
      "  tesorivo report --operations=N --balance=L [OPTION]...   (see 'tesorivo report --help')\n");
}

namespace {

// One flag or option into the options: the usage error, or nothing.
std::string takeReportOption(ReportOptions& options, std::string_view name, std::string value) {
  if (name == "--help" || name == "-h") {
    options.help = true;
  } else if (name == "--operations") {
    // Kept as text, like the balance: reading the request needs the currency, and --valuta may
    // come after them, as in --balance=1000 --valuta=euro.
    options.operations = value;
  } else if (name == "--balance") {
    options.balance = value;
  } else if (name == "--compare") {
    options.compare = value;
  } else if (name == "--format") {
    // The names match exactly, so "CSV" is refused, and a refused name leaves the format as it
    // was.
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
    // A "-" is stored as an ordinary path; writesAFile later takes it to mean standard output.
    options.output = fs::path(value);
  } else if (name == "--map") {
    options.map = fs::path(value);
  } else if (name == "--drive-c") {
    options.driveC = fs::path(value);
  } else if (name == "--valuta") {
    return readCurrencyOption(value, options.currency);
  } else {
    // No test of the name: this is --book only because every other listed option has a branch
    // above. An option added to the list without a branch would end up here and replace the book's
    // path.
    options.book = fs::path(value);
  }
  return {};
}

// What the options lack or hold together that the command cannot take: the usage error, or nothing.
std::string unusableTogether(const ReportOptions& options) {
  // Help comes before the required options, so that --help alone is accepted. runReportCommand
  // likewise answers it before it uses the operations and balance, which may then be unset.
  if (options.help) return {};
  // This check and the next are what let runReportCommand dereference both values without testing
  // them.
  if (!options.operations) return fill(tr("report needs {1}"), {"--operations=N"});
  if (!options.balance) return fill(tr("report needs {1}"), {"--balance=L"});
  // readTheBook looks at the book first, so with both given the drive would be ignored without a
  // word.
  if (options.driveC && options.book) return tr("report reads either --drive-c or --book, not both");
  // writesAFile is false without an output too, so the next check would also catch this case;
  // coming first, this one gives the message for a missing --output, and the next is left with
  // --output=-.
  if (options.format == ReportFormat::Xlsx && !options.output)
    return tr("--format=xlsx writes a file: give it with --output=FILE.xlsx");
  if (options.format == ReportFormat::Xlsx && !writesAFile(options))
    return tr("--format=xlsx writes a file, not standard output: give it with --output=FILE.xlsx");
  return {};
}

}  // namespace

bool parseReportOptions(int argc, char** argv, ReportOptions& options) {
  std::string error =
      readArguments(argc, argv, kReportFlags, kReportValueOptions, marked("report takes no arguments: {1}"),
                    marked("unknown option {1} of report"), [&](std::string_view name, std::string value) {
                      return takeReportOption(options, name, std::move(value));
                    });
  // The combined checks run only on arguments that were all accepted, so a mistyped option is not
  // reported as a missing one, and at most one error is said. After a failure the options may be
  // partly filled.
  if (error.empty()) error = unusableTogether(options);
  if (!error.empty()) complain(error);
  return error.empty();
}

}  // namespace tesorivo
