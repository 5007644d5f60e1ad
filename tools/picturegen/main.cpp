// voranthe-picturegen DIR: draws the nine embedded pictures and writes them as DIR/<Name>.pcx.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/picturegen/pcx.h"
#include "tools/picturegen/pictures.h"

namespace {

// Each picture's file name and the procedure that draws it.
struct PictureEntry {
  const char* name;
  Image (*draw)();
};

constexpr PictureEntry kPictures[] = {
    {"CaptionSheet", DrawCaptionSheet},     {"PortraitPicture", DrawPortraitPicture},
    {"SeatedPicture", DrawSeatedPicture},   {"CostumePicture", DrawCostumePicture},
    {"StagePicture", DrawStagePicture},     {"CloseUpPicture", DrawCloseUpPicture},
    {"LogoSheet", DrawLogoSheet},           {"StampPicture", DrawStampPicture},
    {"DiskPicture", DrawDiskPicture},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: voranthe-picturegen DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "voranthe-picturegen: cannot create %s: %s\n", dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  for (const PictureEntry& picture : kPictures) {
    const std::vector<uint8_t> bytes = EncodePcx(picture.draw());
    const std::filesystem::path file = dir / (std::string(picture.name) + ".pcx");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "voranthe-picturegen: cannot write %s\n", file.c_str());
      return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
      std::fprintf(stderr, "voranthe-picturegen: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
