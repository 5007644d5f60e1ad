// Placeholder picture generator: nine black pictures in the embedded format.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static std::vector<unsigned char> BlackPcx() {
  std::vector<unsigned char> f(128, 0);
  f[0] = 10; f[1] = 5; f[2] = 1; f[3] = 8;
  f[8] = 319 & 255; f[9] = 1; f[10] = 199;
  f[12] = 320 & 255; f[13] = 1; f[14] = 200;
  f[65] = 1; f[66] = 320 & 255; f[67] = 1;
  for (int row = 0; row < 200; ++row)
    for (int run = 0; run < 320; run += 64) { f.push_back(0xC0 | 63); f.push_back(0); }
  // 320 = 5 runs of 63 plus 5 singles
  f.clear();
  f.assign(128, 0);
  f[0] = 10; f[1] = 5; f[2] = 1; f[3] = 8;
  f[8] = 319 & 255; f[9] = 1; f[10] = 199;
  f[12] = 320 & 255; f[13] = 1; f[14] = 200;
  f[65] = 1; f[66] = 320 & 255; f[67] = 1;
  for (int row = 0; row < 200; ++row) {
    for (int k = 0; k < 5; ++k) { f.push_back(0xC0 | 63); f.push_back(0); }
    for (int k = 0; k < 5; ++k) f.push_back(0);
  }
  f.push_back(12);
  f.resize(f.size() + 768, 0);
  return f;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string dir = argv[1];
  std::string cmd = "mkdir -p '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) return 1;
  const char* names[] = {"CaptionSheet", "PortraitPicture", "SeatedPicture", "CostumePicture",
                         "StagePicture", "CloseUpPicture", "LogoSheet", "StampPicture", "DiskPicture"};
  auto bytes = BlackPcx();
  for (const char* n : names) {
    FILE* f = std::fopen((dir + "/" + n + ".pcx").c_str(), "wb");
    if (!f) return 1;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return 0;
}
