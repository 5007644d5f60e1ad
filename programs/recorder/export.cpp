// Writing the embedded pictures as PCX files for --export-pictures.
#include "programs/recorder/export.h"

#include <cerrno>
#include <filesystem>

#include "assets/pictures.h"
#include "programs/recorder/report.h"
#include "tools/recorder/capture.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

int ExportPictures(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(platform::FsPath(dir), ec);
  if (ec || !fs::is_directory(platform::FsPath(dir))) {
    // When ec is clear but the path is still no folder, there is no system error to quote, so
    // ENOTDIR stands in as the cause.
    Report(CannotWrite(dir, ec ? ec.value() : ENOTDIR));
    return 2;
  }
  for (const EmbeddedPicture* picture : kEmbeddedPictures) {
    OutputFile file;
    std::string error;
    if (file.Open(dir + "/" + picture->name + ".pcx", error)) file.Write(picture->data, picture->length);
    // The result of Write is not looked at here: a failed Open shows in IsOpen, anything later in
    // Close, and either way error holds the text to report. The first failure ends the export,
    // leaving the pictures already written in place.
    if (!file.IsOpen() || !file.Close(error)) {
      Report(error);
      return 1;
    }
  }
  return 0;
}
