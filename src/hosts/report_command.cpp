#include "hosts/report_command.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/report.hpp"
#include "book/account_file.hpp"
#include "console/errors.hpp"
#include "hosts/options.hpp"
#include "hosts/png.hpp"
#include "machine/frame.hpp"

namespace tesorivo {

namespace fs = std::filesystem;

const std::string_view kReportUsage =
    "Usage: tesorivo report --operations=N --balance=L [OPTION]...\n"
    "Ranks the accounts of the book by their net yield at a usage profile of N operations and an\n"
    "average balance of L lire, and tells where on the chart's grid of scenarios each one is the best,\n"
    "without a screen or a keyboard. The book is only read.\n"
    "\n"
    "  --operations=N          the operations you expect to make, as the program's first question takes "
    "them\n"
    "  --balance=L             the probable average balance in lire, as its second question takes it\n"
    "  --compare=WHICH         the compared accounts, chosen as the comparison menu chooses them:\n"
    "                            auto[:D]  the automatic selection at accuracy D, 0 to 9 (default auto:9)\n"
    "                            N         the first N accounts of the book (fewer than 3 compare 3,\n"
    "                                      more than 12 compare 12)\n"
    "                            1,4,6     those records, numbered as on the main screen (one record: 4,)\n"
    "  --format=text|csv|json  the form of the report (default text, in Italian)\n"
    "  --map=FILE.png          also write the chart of the same accounts after its ninth pass\n"
    "  --drive-c=DIR           read C:\\QUIRVAL\\QUIRVAL.NLS on the drive C: of DIR (default as the\n"
    "                          program's: $XDG_DATA_HOME/tesorivo/C, else ~/.local/share/tesorivo/C)\n"
    "  --book=FILE             read the account file FILE instead\n"
    "  -h, --help              show this help\n"
    "\n"
    "Options take their value after '=' or as the next argument.\n"
    "\n"
    "Exit status: 0 done; 1 the book could not be read; 2 a usage error, or an output that cannot be\n"
    "written.\n";

const std::string_view kReportMention =
    "\n"
    "The report ranks the accounts of the book at a usage profile, without a screen:\n"
    "  tesorivo report --operations=N --balance=L [OPTION]...   (see 'tesorivo report --help')\n";

namespace {

enum class Format { Text, Csv, Json };

struct ReportOptions {
  std::optional<std::string> operations;
  std::optional<std::string> balance;
  std::string compare;  // empty: auto:9
  Format format = Format::Text;
  std::optional<fs::path> map;
  std::optional<fs::path> driveC;
  std::optional<fs::path> book;
  bool help = false;
};

bool usageError(const std::string& message) {
  complain(message);
  return false;
}

// False, with the reason said, on an argument the command does not take.
bool parseReportOptions(int argc, char** argv, ReportOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg.substr(0, 2) != "--") return usageError("report takes no arguments: " + std::string(arg));
    const std::size_t equals = arg.find('=');
    const std::string name(arg.substr(0, equals));
    if (name != "--operations" && name != "--balance" && name != "--compare" && name != "--format" &&
        name != "--map" && name != "--drive-c" && name != "--book") {
      return usageError("unknown option " + name + " of report");
    }
    const std::string value = optionValue(arg, argc, argv, i);
    if (value.empty()) return usageError(name + " needs a value");
    if (name == "--operations") {
      options.operations = value;
    } else if (name == "--balance") {
      options.balance = value;
    } else if (name == "--compare") {
      options.compare = value;
    } else if (name == "--format") {
      if (value == "text") {
        options.format = Format::Text;
      } else if (value == "csv") {
        options.format = Format::Csv;
      } else if (value == "json") {
        options.format = Format::Json;
      } else {
        return usageError("--format takes text, csv or json, not " + value);
      }
    } else if (name == "--map") {
      options.map = fs::path(value);
    } else if (name == "--drive-c") {
      options.driveC = fs::path(value);
    } else {
      options.book = fs::path(value);
    }
  }
  if (options.help) return true;
  if (!options.operations) return usageError("report needs --operations=N");
  if (!options.balance) return usageError("report needs --balance=L");
  if (options.driveC && options.book) return usageError("report reads either --drive-c or --book, not both");
  return true;
}

bool writeOut(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace

int runReportCommand(int argc, char** argv, std::FILE* out, const std::optional<fs::path>& defaultDrive) {
  ReportOptions options;
  ReportRequest request;
  std::string error;
  if (!parseReportOptions(argc, argv, options)) {
    std::fputs("Try 'tesorivo report --help'.\n", stderr);
    return kReportUsageError;
  }
  if (options.help) {
    return writeOut(out, std::string(kReportUsage)) ? kReportDone : kReportUsageError;
  }
  error = readReportRequest(*options.operations, *options.balance, options.compare, request);
  if (!error.empty()) {
    complain(error);
    std::fputs("Try 'tesorivo report --help'.\n", stderr);
    return kReportUsageError;
  }

  const std::optional<fs::path> driveRoot = options.driveC ? options.driveC : defaultDrive;
  if (!options.book && !driveRoot) {
    complain("no home folder to find drive C: in; give --drive-c=DIR or --book=FILE");
    return kReportUsageError;
  }
  // The book the options name, read as the program reads it.
  auto book = std::make_unique<AccountBook>();
  try {
    if (options.book) {
      loadHostAccountFile(*options.book, *book);
    } else {
      loadAccountFile(DriveC(*driveRoot), kDataPath, *book);
    }
  } catch (const FatalError& fatal) {
    complain(fatalErrorLine(fatal));
    return kReportBookUnreadable;
  }

  auto report = std::make_unique<Report>();
  auto screen = options.map ? std::make_unique<ScreenMemory>() : nullptr;
  error = computeReport(*book, request, *report, screen.get());
  if (!error.empty()) {
    complain(error);
    return kReportUsageError;
  }
  if (options.map) {
    IndexedFrame frame;
    renderFrame(*screen, frame);
    if (!writePng(*options.map, frame)) {
      complain("cannot write the map " + options.map->string());
      return kReportUsageError;
    }
  }
  const std::string text = options.format == Format::Csv    ? reportCsv(*report)
                           : options.format == Format::Json ? reportJson(*report)
                                                            : reportText(*report);
  if (!writeOut(out, text)) {
    complain("cannot write the report to its output");
    return kReportUsageError;
  }
  return kReportDone;
}

}  // namespace tesorivo
