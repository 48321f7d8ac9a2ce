// The host's entry point; the headless display and the option parsing follow shortly.
#include <cstdio>

int main() {
  std::fputs("tesorivo: no display is available yet\n", stderr);
  return 2;
}
