// voranthe-picturegen DIR: draws the embedded pictures (assets/picture_list.h) and writes them as DIR/<Name>.pcx.
// voranthe-picturegen --icons DIR: draws the program's icon as DIR/voranthe-<size>.png in each
// of the icon theme's sizes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/picturegen/icon.h"
#include "tools/picturegen/pcx.h"
#include "tools/picturegen/pictures.h"

namespace {

// Each picture's file name and the procedure that draws it.
struct PictureEntry {
  const char* name;
  Image (*draw)();
};

constexpr PictureEntry kPictures[] = {
#define PICTURE(name) {#name, Draw##name},
#include "assets/picture_list.h"
#undef PICTURE
};

// Creates the folder the files go into; false (with a message) when it cannot.
bool MakeFolder(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (!error) return true;
  std::fprintf(stderr, "voranthe-picturegen: cannot create %s: %s\n", dir.c_str(),
               error.message().c_str());
  return false;
}

int WritePictures(const std::filesystem::path& dir) {
  if (!MakeFolder(dir)) return 1;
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

int WriteIcons(const std::filesystem::path& dir) {
  if (!MakeFolder(dir)) return 1;
  for (int size : kIconSizes) {
    const std::filesystem::path file = dir / ("voranthe-" + std::to_string(size) + ".png");
    if (!WriteIconPng(DrawIcon(size), file.string())) {
      std::fprintf(stderr, "voranthe-picturegen: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && argv[1][0] != '-') return WritePictures(argv[1]);
  if (argc == 3 && std::string(argv[1]) == "--icons") return WriteIcons(argv[2]);
  std::fprintf(stderr, "usage: voranthe-picturegen DIR | voranthe-picturegen --icons DIR\n");
  return 2;
}
