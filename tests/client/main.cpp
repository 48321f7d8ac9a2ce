#include <cstdio>

#include "console/number_text.hpp"

int main() {
  const bool ok = tesorivo::freeNumberText(0.27) == " .27";
  std::puts(ok ? "client ok" : "client wrong");
  return ok ? 0 : 1;
}
