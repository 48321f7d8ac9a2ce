#pragma once
// The host's command lines: the program's own (the program itself takes no arguments) and the
// report's.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "report/report.hpp"
#include "text/money.hpp"

namespace tesorivo {

inline constexpr int kHostError = 2;

// Far above any real key script (a key a byte or a few): a longer key file is refused.
inline constexpr std::size_t kKeyFileLimitBytes = 1 << 20;

struct HostOptions {
  std::string display;  // empty: choose
  std::optional<std::filesystem::path> driveC;
  int scale = 0;
  std::optional<std::filesystem::path> keys;
  std::optional<std::filesystem::path> snapshotDir;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> screenshotDir;  // window: where F12 and PrtSc save
  std::optional<std::filesystem::path> textDump;
  std::optional<Currency> currency;  // none: the remembered one
  bool help = false;
  bool version = false;
};

// The helps, in the user's language.
std::string hostUsage();

// Reads the options; false, with the reason written to standard error, on an option the host does
// not know or a value it cannot take.
bool parseHostOptions(int argc, char** argv, HostOptions& options);

std::string reportUsage();
// The lines the host's own help gives the report command.
std::string reportMention();

enum class ReportFormat { Text, Csv, Json, Xlsx };

struct ReportOptions {
  std::optional<std::string> operations;
  std::optional<std::string> balance;
  std::string compare;  // empty: auto:9
  ReportFormat format = ReportFormat::Text;
  std::optional<std::filesystem::path> output;  // none: standard output
  std::optional<std::filesystem::path> map;
  std::optional<std::filesystem::path> driveC;
  std::optional<std::filesystem::path> book;  // "-": standard input
  std::optional<Currency> currency;           // none: the remembered one
  bool help = false;
};

// Reads the report's arguments, argv[0] being "report"; false, with the reason said, on an argument
// the command does not take.
bool parseReportOptions(int argc, char** argv, ReportOptions& options);

// Reads the three option texts (compare may be empty: auto:9), the balance in the currency, which
// the request keeps for its forms. Empty on success; otherwise the usage error, naming the option.
// The profile takes what the usage profile takes, as one number each: a text with anything but
// blanks after the number is refused too.
std::string readReportRequest(std::string_view operations, std::string_view balance, std::string_view compare,
                              Currency currency, ReportRequest& request);

// The value of --valuta as a currency: "euro" or "lire"; none for anything else.
std::optional<Currency> currencyNamed(std::string_view name);
std::string_view currencyName(Currency currency);

// Writes "tesorivo: message" to standard error.
void complain(const std::string& message);

}  // namespace tesorivo
