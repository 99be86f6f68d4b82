// The smallest C++ program that does what `zeld --version` does: print one line.
#include <iostream>

int main() {
  std::cout << "zeld 1.0.0\n";
}
