// The report's three forms: a table in Italian for people, CSV and JSON for scripts.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cp850.hpp"
#include "machine/cp850_utf8.hpp"
#include "report/report.hpp"
#include "text/money.hpp"
#include "text/number_reading.hpp"
#include "text/number_writing.hpp"
#include "text/pictures.hpp"

namespace tesorivo {

namespace {

// ---------------------------------------------------------------------------------------------
// Plain decimals for CSV and JSON: a dot, no exponent, no negative zero; nothing for a value that is
// not a finite number.

// printf's fixed form, which is correctly rounded and, in the C locale the program keeps, writes a
// dot (the standard library of the WebAssembly build has no floating-point to_chars).
std::string fixedText(double value, int places) {
  // Room for the 309 integer digits of the largest double and 340 places.
  std::array<char, 700> text{};
  // The longest text is a sign, 309 digits, the dot and 340 places, 651 characters in all, so
  // nothing is cut. The clamp matters when snprintf fails: its negative result becomes an empty
  // string instead of a huge length.
  const int length = std::snprintf(text.data(), text.size(), "%.*f", places, value);
  return std::string(text.data(), static_cast<std::size_t>(std::clamp(length, 0, 699)));
}

std::optional<std::string> decimals(double value, int places) {
  if (!std::isfinite(value)) return std::nullopt;
  std::string out = fixedText(value, places);
  // The sign is judged on the rounded text, since rounding can create the zero: -0.004 at two
  // places prints as "-0.00" and leaves as "0.00", while "-0.01" holds a digit other than 0 and
  // keeps its sign.
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

// As few decimals as give the value back: the correctly rounded text at the fewest places that
// reads back as the value.
std::optional<std::string> shortest(double value) {
  // A NaN never equals what strtod reads back, so without this test it would run through all 340
  // places.
  if (!std::isfinite(value)) return std::nullopt;
  // Needed before the loop: -0.0 compares equal to 0.0, so the text "-0" would be accepted at zero
  // places.
  value += 0.0;  // no negative zero
  // 250 returns at once as "250"; 0.1 fails as "0" and returns as "0.1". The limit of 340 places
  // guarantees an end even if no text reads back equal.
  for (int places = 0;; ++places) {
    std::string out = fixedText(value, places);
    if (std::strtod(out.c_str(), nullptr) == value || places >= 340) return out;
  }
}

// A lire amount in the currency: euros rounded to the cent as the screens round them.
std::optional<std::string> money(double lire, Currency currency) {
  if (currency == Currency::Lire) return decimals(lire, 2);
  const std::optional<Cents> cents = centsOf(amountIn(lire, currency));
  if (!cents) return std::nullopt;
  return plainText(*cents);
}
std::optional<std::string> share(double value) { return decimals(value, 4); }

// The currency's code in CSV and JSON; lire reports carry none, as they always did.
constexpr std::string_view kEuroCode = "EUR";
constexpr std::string_view kEuroSignUtf8 = "\xE2\x82\xAC";

// The fields every account carries in CSV and JSON, in the CSV header's order. The fields after
// operations_max came later, so that a script that reads the first ten by place still finds them.
struct AccountFields {
  int rank;
  std::string bank;
  std::string account;
  // Entry k belongs to kKeys[k + 3]. An entry without a value becomes an empty CSV field or a JSON
  // null.
  std::array<std::optional<std::string>, 7> numbers;  // net yield to operations_max
  std::optional<std::string> record;                  // none for an empty slot
  bool emptySlot;
};

// The CSV header prints all of these in order, and reportCsv must write its values in the same
// order. reportJson takes only entries 3 to 9 from here, by position, and spells its other keys
// itself, so moving an entry can silently rename JSON fields.
constexpr std::array<std::string_view, 16> kKeys = {"rank",
                                                    "bank",
                                                    "account",
                                                    "net_yield",
                                                    "difference_from_best",
                                                    "share_won_percent",
                                                    "balance_min",
                                                    "balance_max",
                                                    "operations_min",
                                                    "operations_max",
                                                    "record",
                                                    "empty_slot",
                                                    "operations_asked",
                                                    "operations_counted",
                                                    "balance_asked",
                                                    "balance_counted"};

AccountFields fieldsOf(const ReportRow& row, int rank, Currency currency) {
  const bool won = row.pointsWon > 0;
  auto ifWon = [&](std::optional<std::string> text) { return won ? text : std::nullopt; };
  return {rank,
          cp850ToUtf8(row.bank),
          cp850ToUtf8(row.account),
          {money(row.netYield, currency), money(row.differenceFromBest, currency), share(row.shareWonPercent),
           ifWon(money(row.balanceMin, currency)), ifWon(money(row.balanceMax, currency)),
           ifWon(shortest(row.operationsMin)), ifWon(shortest(row.operationsMax))},
          row.inBook ? std::optional<std::string>(std::to_string(row.bookRecord + 1)) : std::nullopt,
          !row.inBook};
}

// The profile as asked and as the model counts it (whole hundreds), in the keys' order.
std::array<std::optional<std::string>, 4> profileFields(const Report& report) {
  const UsageProfile& profile = report.request.profile;
  const Currency currency = report.request.currency;
  return {shortest(profile.declaredOperations), shortest(report.scenarioOperations),
          money(profile.averageBalance, currency), money(report.scenarioBalance, currency)};
}

// A name as a spreadsheet must take it: one that starts as a formula would starts with a quote,
// which keeps it text.
std::string spreadsheetText(const std::string& given) {
  std::string text = given;
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) {
    text.insert(0, 1, '\'');
  }
  return text;
}

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The CSV's header: the keys, and in euros the currency last.
std::vector<std::string_view> csvKeys(const Report& report) {
  std::vector<std::string_view> keys(kKeys.begin(), kKeys.end());
  if (report.request.currency == Currency::Euro) keys.push_back("currency");
  return keys;
}

// The CSV's cells, a row per compared account in the header's order, before CSV quotes them.
using CsvRow = std::vector<std::string>;
std::vector<CsvRow> csvRows(const Report& report) {
  const Currency currency = report.request.currency;
  std::vector<CsvRow> rows;
  for (int rank = 0; rank < report.rowCount; ++rank) {
    const AccountFields fields = fieldsOf(report.rows[static_cast<std::size_t>(rank)], rank + 1, currency);
    CsvRow& row = rows.emplace_back();
    row.push_back(std::to_string(fields.rank));
    row.push_back(spreadsheetText(fields.bank));
    row.push_back(spreadsheetText(fields.account));
    for (const std::optional<std::string>& number : fields.numbers) row.push_back(number.value_or(""));
    row.push_back(fields.record.value_or(""));
    row.push_back(fields.emptySlot ? "true" : "false");
    for (const std::optional<std::string>& number : profileFields(report)) row.push_back(number.value_or(""));
    if (currency == Currency::Euro) row.emplace_back(kEuroCode);
  }
  return rows;
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

// ---------------------------------------------------------------------------------------------
// The text table

std::string picture(std::string_view picture, std::initializer_list<PictureValue> values) {
  // The span only views the list's array, which lives until the end of the caller's full
  // expression, so it is valid for this call but must not be kept.
  return applyPicture(picture, std::span<const PictureValue>(values.begin(), values.size()));
}

// A number as the program writes it, without the sign position of a positive one.
std::string numberText(double value) {
  std::string text = freeNumberText(value);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

// The numeric fields of the tables, which the spreadsheet's numbers are rounded by too.
constexpr std::string_view kLireField = "##############";
constexpr std::string_view kShareField = "###.####";
constexpr std::string_view kBoxLireField = "#############";
constexpr std::string_view kOperationsField = "########";

// A lire amount in a column of the table, right-aligned: whole lire rounded as the screens' fields
// round them, or euros with cents grouped as Italian writes them ("-1.234,56"); one too wide for the
// column is marked as an overflowing field is.
std::string amountField(double lire, std::size_t width, Currency currency) {
  const double amount = amountIn(lire, currency);
  const std::optional<Cents> cents = currency == Currency::Euro ? centsOf(amount) : std::nullopt;
  if (!cents) return picture(std::string(width, '#'), {amount});
  const std::string text = italianText(*cents);
  const std::size_t room = width;
  // Built up in place: GCC 12 takes a literal plus a temporary string for an overlap.
  std::string field(text.size() <= room ? room - text.size() : 0, ' ');
  if (text.size() > room) field += '%';
  field += text;
  return field;
}

// An amount in a sentence, in UTF-8, after the currency's sign: "L. 73500", "€ 1.234,56".
std::string amountWords(double lire, Currency currency) {
  std::string text = amountField(lire, kLireField.size(), currency);
  text.erase(0, text.find_first_not_of(' '));
  std::string words(currency == Currency::Euro ? kEuroSignUtf8 : "L.");
  words += ' ';
  words += text;
  return words;
}

// A heading of the tables with the currency's sign, in UTF-8, where the lire's "L." stands.
std::string withSign(std::string_view heading, Currency currency) {
  std::string out(heading);
  if (currency == Currency::Lire) return out;
  for (std::size_t at = out.find("L."); at != std::string::npos; at = out.find("L.", at))
    out.replace(at, 2, std::string(kEuroSignUtf8) + " ");
  return out;
}

constexpr std::string_view kEmptySlot = "(vuoto)";
// Used by the JSON form only. reportText says the same in Italian in its own lines, so a change of
// meaning has to be made in both.
constexpr std::string_view kNetYieldPeriod =
    "one period of the book's terms: the rates applied once to the balance, the fixed charges and the "
    "operations beyond the free ones counted once (a year, for yearly rates and charges)";
constexpr std::string_view kName = "\\          \\";  // 12 characters, as on the screens

constexpr std::string_view kRankHeader =
    "Pos. N. Banca        Conto         Resa netta L.  Differenza L.  Vince %";
constexpr std::string_view kRegionHeader1 =
    "                                   Giacenza L.               Operaz.";
constexpr std::string_view kRegionHeader2 =
    "N. Banca        Conto                   da            a       da       a";

// The rows' pictures up to their amounts, which amountField writes in the widths of their fields.
std::string rankNamesPicture() {
  std::string row = "#### \\\\ ";
  for (std::string_view field : {kName, kName}) (row += field) += ' ';
  return row;
}

std::string regionNamesPicture() {
  std::string row = "\\\\ ";
  for (std::string_view field : {kName, kName}) (row += field) += ' ';
  return row;
}

std::string shownBank(const ReportRow& row) { return row.inBook ? row.bank : std::string(kEmptySlot); }

}  // namespace

// Defined between the two unnamed namespaces because report.hpp declares it for other files. The
// view points at a constant, so it stays valid for the whole run.
std::string_view emptySlotName() { return kEmptySlot; }

namespace {

// The record's number as the main screen lists the book; none for a slot past it.
std::string shownNumber(const ReportRow& row) {
  return row.inBook ? picture("##", {double(row.bookRecord + 1)}) : std::string();
}

std::string choiceText(const Report& report) {
  const CompareChoice& choice = report.request.compare;
  switch (choice.kind) {
    case CompareChoice::Kind::Count:
      return "le prime " + choice.count + " voci";
    case CompareChoice::Kind::Records: {
      std::string text = choice.recordCount == 1 ? "la selezione del conto " : "la selezione dei conti ";
      for (int i = 0; i < choice.recordCount; ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(choice.records[static_cast<std::size_t>(i)]);
      }
      return text;
    }
    case CompareChoice::Kind::Automatic:
      return "selezione automatica di accuratezza " + std::to_string(choice.accuracy);
    case CompareChoice::Kind::Leading:
      return "i conti del grafico";
  }
  return {};
}

// The text form's sentences around its tables, in UTF-8: the profile and the comparison (the lines
// as the text form breaks them), the best account, where each wins (a sentence the text form breaks
// before its parenthesis) and, when a place past the book is compared, what that place is.
struct ReportSentences {
  std::vector<std::string> profile;
  std::string best;
  std::array<std::string, 2> whereEachWins;
  std::vector<std::string> emptySlot;  // empty when the book fills every compared place
};

// The sentences that give the profile's balance, in UTF-8: lire as typed and counted, euros to the
// cent (the counted hundreds of lire in euros).
std::array<std::string, 2> balanceSentences(const Report& report) {
  const UsageProfile& profile = report.request.profile;
  const Currency currency = report.request.currency;
  const std::string asked = cp850ToUtf8("Quale sar\x85 la giacenza media probabile? ");
  if (currency == Currency::Lire) {
    return {asked + numberText(profile.averageBalance),
            "Il confronto conta le centinaia intere: " + numberText(report.scenarioOperations) +
                " operazioni, giacenza L. " + numberText(report.scenarioBalance) + "."};
  }
  return {asked + amountWords(profile.averageBalance, currency),
          "Il confronto conta le centinaia intere di operazioni e di lire: " +
              numberText(report.scenarioOperations) + " operazioni, giacenza " +
              amountWords(report.scenarioBalance, currency) + "."};
}

ReportSentences sentencesOf(const Report& report) {
  const UsageProfile& profile = report.request.profile;
  ReportSentences sentences;
  const std::array<std::string, 2> balance = balanceSentences(report);
  sentences.profile = {
      "Quante operazioni farai mediamente sul c/c? " + numberText(profile.declaredOperations),
      balance[0],
      balance[1],
      cp850ToUtf8(
          "La resa netta \x8A quella di un periodo dei termini del libro: i tassi applicati una volta alla"),
      "giacenza, le spese fisse e le operazioni oltre le franche contate una volta (con tassi e spese",
      "annui, un anno).",
      "Confronto: " + choiceText(report) + " (" + std::to_string(report.rowCount) + " conti)."};
  const ReportRow& best = report.rows[0];
  sentences.best = cp850ToUtf8("Il migliore: " + shownBank(best) +
                               (best.inBook ? " " + best.account : std::string()) + ", resa netta ") +
                   amountWords(best.netYield, report.request.currency) + ".";
  sentences.whereEachWins = {"Dove vince ciascuno: il riquadro dei suoi scenari su una griglia di " +
                                 std::to_string(kGridBalancePoints) + " x " +
                                 std::to_string(kGridOperationsPoints) + " scenari",
                             "(giacenza dal -200% al 200%, operazioni dallo 0% al 250% del profilo)."};
  const auto rows = std::span(report.rows).first(static_cast<std::size_t>(report.rowCount));
  if (std::any_of(rows.begin(), rows.end(), [](const ReportRow& row) { return !row.inBook; })) {
    sentences.emptySlot = {
        std::string(kEmptySlot) +
            ": un posto oltre l'ultimo conto del libro, confrontato con tutti i termini a zero.",
        "La sua resa netta \x8A sempre 0: vince dove ogni conto confrontato ha una resa netta negativa,",
        "cio\x8A costa pi\x97 di quanto rende."};
  }
  // The profile's and the best's sentences are UTF-8 already (the euro sign has no CP850 code); the
  // others are converted here.
  for (std::string* text : {&sentences.whereEachWins[0], &sentences.whereEachWins[1]}) {
    *text = cp850ToUtf8(*text);
  }
  for (std::string& text : sentences.emptySlot) text = cp850ToUtf8(text);
  return sentences;
}

}  // namespace

std::string reportText(const Report& report) {
  const Currency currency = report.request.currency;
  const ReportSentences sentences = sentencesOf(report);
  std::string out;
  auto line = [&](std::string_view utf8) {
    out += utf8;
    out += '\n';
  };
  auto cp850Line = [&](std::string_view cp850) { line(cp850ToUtf8(cp850)); };
  for (const std::string& text : sentences.profile) line(text);
  line("");
  line(sentences.best);
  line("");

  static const std::string kRankNames = rankNamesPicture();
  static const std::string kRegionNames = regionNamesPicture();
  line(withSign(kRankHeader, currency));
  for (int rank = 0; rank < report.rowCount; ++rank) {
    const ReportRow& row = report.rows[static_cast<std::size_t>(rank)];
    cp850Line(picture(kRankNames, {double(rank + 1), shownNumber(row), shownBank(row), row.account}) +
              amountField(row.netYield, kLireField.size(), currency) + " " +
              amountField(row.differenceFromBest, kLireField.size(), currency) + " " +
              picture(kShareField, {row.shareWonPercent}));
  }
  line("");
  for (const std::string& text : sentences.whereEachWins) line(text);
  line(withSign(kRegionHeader1, currency));
  cp850Line(kRegionHeader2);
  for (int rank = 0; rank < report.rowCount; ++rank) {
    const ReportRow& row = report.rows[static_cast<std::size_t>(rank)];
    if (row.pointsWon > 0) {
      cp850Line(picture(kRegionNames, {shownNumber(row), shownBank(row), row.account}) +
                amountField(row.balanceMin, kBoxLireField.size(), currency) + " " +
                amountField(row.balanceMax, kBoxLireField.size(), currency) + " " +
                picture(kOperationsField, {row.operationsMin}) + " " +
                picture(kOperationsField, {row.operationsMax}));
    } else {
      cp850Line(picture("\\\\ ", {shownNumber(row)}) + picture(kName, {shownBank(row)}) + " " +
                picture(kName, {row.account}) + " in nessuno scenario");
    }
  }
  if (!sentences.emptySlot.empty()) {
    line("");
    for (const std::string& text : sentences.emptySlot) line(text);
  }
  return out;
}

namespace {

// A value as a field of the table shows it, read back: rounded as the field rounds, and a field too
// narrow for it in the exponent form it then takes.
double asShown(std::string_view field, double value) {
  if (!std::isfinite(value)) return value;
  std::string text = picture(field, {value});
  if (const std::size_t mark = text.find('%'); mark != std::string::npos) text.erase(mark, 1);
  return readNumber(text);
}

// A lire amount as the table shows it, read back: whole lire as its field rounds them, or euros to
// the cent.
double amountAsShown(std::string_view field, double lire, Currency currency) {
  return currency == Currency::Lire ? asShown(field, lire) : roundedToCents(amountIn(lire, currency));
}

}  // namespace

ShownRow shownNumbers(const ReportRow& row, Currency currency) {
  return {amountAsShown(kLireField, row.netYield, currency),
          amountAsShown(kLireField, row.differenceFromBest, currency),
          asShown(kShareField, row.shareWonPercent),
          amountAsShown(kBoxLireField, row.balanceMin, currency),
          amountAsShown(kBoxLireField, row.balanceMax, currency),
          asShown(kOperationsField, row.operationsMin),
          asShown(kOperationsField, row.operationsMax)};
}

ShownProfile shownProfile(const Report& report) {
  const UsageProfile& profile = report.request.profile;
  const Currency currency = report.request.currency;
  const auto free = [](double value) { return std::isfinite(value) ? readNumber(numberText(value)) : value; };
  // Lire as they were typed and counted; euros to the cent, as the text gives them.
  const auto balance = [&](double lire) {
    return currency == Currency::Lire ? free(lire) : roundedToCents(amountIn(lire, currency));
  };
  return {free(profile.declaredOperations), balance(profile.averageBalance), free(report.scenarioOperations),
          balance(report.scenarioBalance)};
}

std::string reportCsv(const Report& report) {
  std::string out;
  const std::vector<std::string_view> keys = csvKeys(report);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k > 0) out += ',';
    out += keys[k];
  }
  out += '\n';
  for (const CsvRow& row : csvRows(report)) {
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k > 0) out += ',';
      out += csvField(row[k]);
    }
    out += '\n';
  }
  return out;
}

std::string reportJson(const Report& report) {
  auto value = [](const std::optional<std::string>& number) {
    return number ? *number : std::string("null");
  };
  const Currency currency = report.request.currency;
  const std::array<std::optional<std::string>, 4> asked = profileFields(report);
  std::string out = currency == Currency::Euro ? "{\"currency\": " + jsonString(kEuroCode) + ", " : "{";
  out += "\"profile\": {\"operations\": " + value(asked[0]) + ", \"balance\": " + value(asked[2]) +
         ", \"operations_counted\": " + value(asked[1]) + ", \"balance_counted\": " + value(asked[3]) +
         "}, \"net_yield_period\": " + jsonString(kNetYieldPeriod) +
         ", \"grid\": {\"balance_points\": " + std::to_string(kGridBalancePoints) +
         ", \"operations_points\": " + std::to_string(kGridOperationsPoints) + "}, \"accounts\": [";
  for (int rank = 0; rank < report.rowCount; ++rank) {
    const AccountFields fields = fieldsOf(report.rows[static_cast<std::size_t>(rank)], rank + 1, currency);
    out += rank == 0 ? "\n  {" : ",\n  {";
    out += "\"rank\": " + std::to_string(fields.rank);
    out += ", \"bank\": " + jsonString(fields.bank);
    out += ", \"account\": " + jsonString(fields.account);
    for (std::size_t k = 0; k < fields.numbers.size(); ++k) {
      out += ", \"" + std::string(kKeys[k + 3]) + "\": " + value(fields.numbers[k]);
    }
    out += ", \"record\": " + value(fields.record);
    out += std::string(", \"empty_slot\": ") + (fields.emptySlot ? "true" : "false");
    out += "}";
  }
  out += "\n]}\n";
  return out;
}

namespace {

std::string jsonStrings(std::span<const std::string> texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += jsonString(texts[i]);
  }
  return out + "]";
}

}  // namespace

std::string reportViewJson(const Report& report) {
  const ReportSentences sentences = sentencesOf(report);
  std::vector<std::vector<std::string>> paragraphs = {
      sentences.profile, {sentences.best}, {sentences.whereEachWins[0] + " " + sentences.whereEachWins[1]}};
  if (!sentences.emptySlot.empty()) paragraphs.push_back(sentences.emptySlot);
  std::string json = reportJson(report);
  while (!json.empty() && json.back() == '\n') json.pop_back();
  std::string out = "{\"report\": " + json + ",\n\"sentences\": [";
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    out += (i > 0 ? ",\n  " : "\n  ") + jsonStrings(paragraphs[i]);
  }
  out += "\n],\n\"table\": {\"fields\": [";
  const std::vector<std::string_view> keys = csvKeys(report);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    out += (k > 0 ? ", \"" : "\"") + std::string(keys[k]) + "\"";
  }
  out += "], \"rows\": [";
  const std::vector<CsvRow> rows = csvRows(report);
  for (std::size_t i = 0; i < rows.size(); ++i) out += (i > 0 ? ",\n  " : "\n  ") + jsonStrings(rows[i]);
  out += "\n]}}\n";
  return out;
}

}  // namespace tesorivo
