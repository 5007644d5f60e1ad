// voranthe-compose: writes the demo's tune, voranthe.s3m, to the file named on the command line.
#include <cstdio>
#include <vector>

#include "tools/compose/modules.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: voranthe-compose OUTPUT.s3m\n");
    return 2;
  }
  const std::vector<uint8_t> module = BuildVorantheModule();
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(module.data(), 1, module.size(), f) == module.size();
  if (std::fclose(f) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
