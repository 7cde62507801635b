// The yardstick of the start-up benchmark: prints one line, like --version.
#include <iostream>

int main() {
  std::cout << "trivial 0.0.0\n";
  return 0;
}
