// The chart screen: the chart drawn pass by pass while ESC may leave, then a key.
#include "charts/chart.hpp"
#include "screens/screens.hpp"

namespace tesorivo {

namespace {

// Takes one waiting key, if any, at every column; only ESC matters, every other key is dropped.
class EscapeGate final : public ChartPassGate {
 public:
  explicit EscapeGate(Console& console) : console_(console) {}
  bool goOn() override {
    const KeyText key = console_.pollKey();
    return !(key.size() == 1 && key[0] == key::kEsc);
  }

 private:
  Console& console_;
};

}  // namespace

NextScreen showChartScreen(Program& program) {
  EscapeGate gate(program.console);
  SessionWatcher* watcher = program.watcher;
  if (watcher != nullptr) watcher->chartOpens(program);
  const bool finished = drawChart(program.console, *program.chartDrawings, program.comparison, program.book,
                                  program.profile, program.currency, gate);
  if (watcher != nullptr) watcher->chartEnds(program, finished);
  if (finished) program.console.waitAnyKey();
  return NextScreen{ScreenId::MainScreen};
}

}  // namespace tesorivo
