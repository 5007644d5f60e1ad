// Placeholder font converter: an empty 8x16 font.
#include <cstdio>
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* f = std::fopen(argv[2], "w");
  if (!f) return 1;
  std::fprintf(f, "#include \"platform/fonts.h\"\nconst uint8_t kTextFont8x16[256 * 16] = {};\n");
  std::fclose(f);
  return 0;
}
