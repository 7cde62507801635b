// The yardstick of the start-up and guard benchmarks: reads its standard
// input to the end, as a hook guard must, and prints one line, like
// --version.
#include <unistd.h>

#include <iostream>

int main() {
  static char buf[32768];
  while (read(0, buf, sizeof buf) > 0) {
  }
  std::cout << "trivial 0.0.0\n";
  return 0;
}
