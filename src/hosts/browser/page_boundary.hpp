#pragma once
// What the page (web/page/) and the wasm tell each other in numbers and names, declared once: the
// C++ uses these constants, and the build writes the table below as the page's module boundary.js
// (web/tools/boundary_module.cpp), so neither side holds a bare copy of the other's codes. Results
// with more in them than a number cross as JSON.
#include <string_view>

#include "hosts/browser/browser_keys.hpp"
#include "machine/device.hpp"
#include "machine/exit_status.hpp"

namespace tesorivo::page {

// The modifier keys held with a key press (tesorivo_key_down), as bits.
enum Modifier : int {
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
  kAltGraph = 8,
  kMeta = 16,
  kComposing = 32,  // a dead key or an input method is at work
};

// An account file's bytes as the book's conversion finds them (tesorivo_convert_book).
enum class BookBytes : int { AsIs, Converted, Refused };

// The report's forms the page can have of the last report (tesorivo_report_form).
enum class ReportForm : int { Text, Csv, Json };

// The page's answer to whether it holds the book's Web Lock (Module.page.holdsBook).
enum class BookLock : int { NoLocks = -1, HeldByOther = 0, Held = 1 };

// The names of the profile's two values in the page's address (#operazioni=…&giacenza=…) and in
// the panel's messages about them.
inline constexpr std::string_view kOperationsName = "operazioni";
inline constexpr std::string_view kBalanceName = "giacenza";
// The currency's name in the address (#…&valuta=euro), and its values as --valuta names them.
inline constexpr std::string_view kCurrencyName = "valuta";
inline constexpr std::string_view kEuroName = "euro";
inline constexpr std::string_view kLireName = "lire";

// What the page hears of the running program's session (Module.page.session's "event"): the
// profile taken, a chart opening, a chart ending ("finished", or left by ESC).
inline constexpr std::string_view kProfileEvent = "profile";
inline constexpr std::string_view kChartOpensEvent = "chartOpens";
inline constexpr std::string_view kChartEndsEvent = "chartEnds";

// The table the page's module is written from: each group an object of frozen names.
struct BoundaryCode {
  std::string_view group;
  std::string_view name;
  int value;
};
inline constexpr BoundaryCode kBoundaryCodes[] = {
    {"Modifier", "shift", kShift},
    {"Modifier", "ctrl", kCtrl},
    {"Modifier", "alt", kAlt},
    {"Modifier", "altGraph", kAltGraph},
    {"Modifier", "meta", kMeta},
    {"Modifier", "composing", kComposing},
    {"KeyAction", "pass", BrowserKeyPress::Pass},
    {"KeyAction", "pushKey", BrowserKeyPress::PushKey},
    {"KeyAction", "toggleFullscreen", BrowserKeyPress::ToggleFullscreen},
    {"WaitKind", "key", static_cast<int>(WaitKind::Key)},
    {"WaitKind", "pause", static_cast<int>(WaitKind::Pause)},
    {"WaitKind", "reportKey", static_cast<int>(WaitKind::ReportKey)},
    {"BookBytes", "asIs", static_cast<int>(BookBytes::AsIs)},
    {"BookBytes", "converted", static_cast<int>(BookBytes::Converted)},
    {"BookBytes", "refused", static_cast<int>(BookBytes::Refused)},
    {"ReportForm", "text", static_cast<int>(ReportForm::Text)},
    {"ReportForm", "csv", static_cast<int>(ReportForm::Csv)},
    {"ReportForm", "json", static_cast<int>(ReportForm::Json)},
    {"BookLock", "noLocks", static_cast<int>(BookLock::NoLocks)},
    {"BookLock", "heldByOther", static_cast<int>(BookLock::HeldByOther)},
    {"BookLock", "held", static_cast<int>(BookLock::Held)},
    // A run's end (tesorivo_run).
    {"ExitStatus", "done", exitCode(ExitStatus::Done)},
    {"ExitStatus", "fatal", exitCode(ExitStatus::Fatal)},
    {"ExitStatus", "hostError", exitCode(ExitStatus::HostError)},
    {"ExitStatus", "keysRanOut", exitCode(ExitStatus::KeysRanOut)},
    {"ExitStatus", "stopped", exitCode(ExitStatus::Stopped)},
};

struct BoundaryName {
  std::string_view group;
  std::string_view name;
  std::string_view text;
};
inline constexpr BoundaryName kBoundaryNames[] = {
    {"ProfileName", "operations", kOperationsName},
    {"ProfileName", "balance", kBalanceName},
    {"ProfileName", "currency", kCurrencyName},
    {"CurrencyName", "euro", kEuroName},
    {"CurrencyName", "lire", kLireName},
    {"SessionEvent", "profile", kProfileEvent},
    {"SessionEvent", "chartOpens", kChartOpensEvent},
    {"SessionEvent", "chartEnds", kChartEndsEvent},
};

}  // namespace tesorivo::page
