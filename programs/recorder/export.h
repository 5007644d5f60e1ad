// --export-pictures: the embedded pictures as PCX files.
#pragma once

#include <string>

// Writes the embedded pictures into dir (made when missing); 0, or 1 after the first failed
// write (whose file is removed), 2 when the folder cannot be made; the cause on standard error.
int ExportPictures(const std::string& dir);
