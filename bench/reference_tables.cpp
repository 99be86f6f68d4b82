// The smallest program that does the file work of `zeld design`: read the four
// table files of the directory given and print one line.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::size_t bytes = 0;
  for (const char* name : {"1RESARY.DAT", "5RESARY.DAT", "10RESARY.DAT", "CAPTRARY.DAT"}) {
    std::ifstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    const std::vector<char> content{std::istreambuf_iterator<char>(file), {}};
    bytes += content.size();
  }
  std::cout << bytes << " bytes of tables\n";
}
