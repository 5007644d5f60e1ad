// Helpers of the video tests: shell commands, PNG frames, ffprobe's answers, decoded pictures and sound.
#include "tests/video_testing.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <png.h>

#include "tools/recorder/video.h"

// Runs a shell command; its standard output.
Shell Sh(const std::string& command) {
  // The code starts at -1, which no exit status can equal, so a pipe that cannot be opened reads
  // as a failed command.
  Shell result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  // pclose waits for the command to end, so it comes after the loop has read to end of file;
  // closing earlier could cut off a command still writing.
  const int status = pclose(pipe);
  // The wait status is unpacked here: a normal exit gives 0 to 255, an end by signal gives -1.
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Inside single quotes the shell takes spaces, $ and * literally. The text must hold no single
// quote itself.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Only the exit code matters, so both outputs go to /dev/null.
bool HaveTool(const std::string& name) { return Sh("command -v " + name + " >/dev/null 2>&1").code == 0; }

bool ReadPng(const std::string& path, Png& png) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(read);
  // With no handlers given, libpng reports an error by jumping back here from whichever call below
  // failed. The caller's png may then be partly filled.
  if (setjmp(png_jmpbuf(read))) {
    png_destroy_read_struct(&read, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(read, file);
  png_read_info(read, info);
  png.width = int(png_get_image_width(read, info));
  png.height = int(png_get_image_height(read, info));
  png_colorp palette = nullptr;
  int count = 0;
  png_get_PLTE(read, info, &palette, &count);
  // 256 entries of three bytes; those beyond the file's palette stay black.
  png.dac.assign(768, 0);
  for (int i = 0; i < count && i < 256; ++i) {
    // Dropping two bits takes 8-bit levels to the DAC's 0 to 63: 255 becomes 63 and 130 becomes
    // 32.
    png.dac[size_t(i) * 3] = palette[i].red >> 2;
    png.dac[size_t(i) * 3 + 1] = palette[i].green >> 2;
    png.dac[size_t(i) * 3 + 2] = palette[i].blue >> 2;
  }
  png.pixels.resize(size_t(png.width) * png.height);
  // No conversion is requested, so the image must be 8-bit palette and not interlaced: each row
  // then fills exactly width bytes of indices.
  for (int y = 0; y < png.height; ++y) png_read_row(read, png.pixels.data() + size_t(y) * png.width, nullptr);
  png_destroy_read_struct(&read, &info, nullptr);
  std::fclose(file);
  return true;
}

// A captured frame as the video should show it: scaled sharp, 8-bit RGB.
std::vector<uint8_t> ScaledRgb(const Png& png, int width, int height) {
  SharpScaler scaler(width, height);
  std::vector<uint8_t> bgr0(size_t(width) * height * 4);
  scaler.Scale(png.pixels.data(), png.width, png.height, png.dac.data(), bgr0.data(), ptrdiff_t(width) * 4);
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  // Reverses the byte order and drops the fourth byte: for pixel 1, rgb[3] comes from bgr0[6] and
  // rgb[5] from bgr0[4].
  for (size_t i = 0; i < size_t(width) * height; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + size_t(c)] = bgr0[i * 4 + size_t(2 - c)];
  return rgb;
}

// Peak signal-to-noise ratio in dB. An empty picture, such as a failed decode, scores 0, the same
// as all black against all white. A mean squared error of 1 gives about 48.1.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * double(a[i] - b[i]);
  // Identical pictures would divide by zero below; infinity passes any minimum.
  if (sum == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

std::vector<FrameRow> FrameTable(const std::string& dir) {
  std::vector<FrameRow> rows;
  std::ifstream in(dir + "/frames.tsv");
  std::string line;
  // Drops the heading. If the file did not open, this read and the loop's both fail and the table
  // is empty.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    FrameRow row;
    std::string mode;
    int height;
    // Fields end at white space, so a scene must be one word. The mode is read only to reach the
    // width, and the height is dropped.
    fields >> row.frame >> row.ms >> row.scene >> mode >> row.width >> height;
    rows.push_back(row);
  }
  return rows;
}

// Frame 42 gives "/000042.png" after the directory; numbers above six digits simply run longer.
std::string PngPath(const std::string& dir, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(frame));
  return dir + name;
}

// ffprobe's fields of one stream ("v" or "a"), with the frames counted by decoding.
std::map<std::string, std::string> Probe(const std::string& file, const std::string& stream) {
  const Shell probe = Sh("ffprobe -v error -count_frames -select_streams " + stream +
                         " -show_entries stream=codec_name,width,height,pix_fmt,time_base,r_frame_rate,"
                         "nb_read_frames,duration,start_time,sample_rate,channels,color_space,color_range,profile,"
                         "color_primaries,color_transfer,chroma_location,avg_frame_rate "
                         "-of default=noprint_wrappers=1 " +
                         Quote(file));
  std::map<std::string, std::string> fields;
  std::istringstream lines(probe.out);
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the first '=', so a value may contain more of them. If ffprobe fails, the map
    // stays empty and Number answers NAN for every key.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

double Number(const std::map<std::string, std::string>& fields, const std::string& key) {
  const auto it = fields.find(key);
  if (it == fields.end()) return NAN;
  // A fraction ("35043/500") as its value.
  const size_t slash = it->second.find('/');
  if (slash == std::string::npos) return std::atof(it->second.c_str());
  // "30000/1001" gives about 29.97. ffprobe's "N/A" also has a slash and becomes 0/0, which is NAN
  // too.
  return std::atof(it->second.c_str()) / std::atof(it->second.c_str() + slash + 1);
}

// The first frame whose time is at or after seconds, decoded by ffmpeg to 8-bit RGB.
std::vector<uint8_t> DecodeFrameAt(const std::string& file, double seconds, int width, int height) {
  // Seeks to a second before (keeping the file's own times), then takes the frame.
  char options[160];
  // For 5 seconds it seeks to 4 and selects t >= 5. Without -copyts times would restart at the
  // seek point, and the frame taken would lie near 9. The backslash keeps the comma from ending
  // the filter.
  std::snprintf(options, sizeof options, "-ss %.6f -copyts -i %s -vf 'select=gte(t\\,%.6f)'",
                std::max(0.0, seconds - 1), Quote(file).c_str(), seconds);
  const Shell decoded = Sh(std::string("ffmpeg -v error ") + options + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
  std::vector<uint8_t> rgb(decoded.out.begin(), decoded.out.end());
  // Any other byte count means no frame or another picture size; the caller gets an empty vector.
  if (rgb.size() != size_t(width) * height * 3) rgb.clear();
  return rgb;
}

// A file's sound decoded to 48 kHz 16-bit stereo, from the video's time 0.
std::vector<int16_t> DecodeSound(const std::string& file, bool resample) {
  const Shell decoded = Sh("ffmpeg -v error -i " + Quote(file) + " -map 0:a " +
                           (resample ? "-af aresample=48000:resampler=soxr " : "") + "-f s16le -ac 2 -ar 48000 -");
  // Two bytes a sample, left and right interleaved: one second is 192000 bytes and 96000 values.
  // The bytes are copied as they are, which relies on a little-endian host.
  std::vector<int16_t> samples(decoded.out.size() / 2);
  std::memcpy(samples.data(), decoded.out.data(), samples.size() * 2);
  return samples;
}

// Where a stretch of reference (left channel, from sample `from`, `length` long) lies in track,
// searched within `reach` samples of `around`: the lag with the best normalised correlation.
int64_t FindLag(const std::vector<int16_t>& track, const std::vector<int16_t>& reference, int64_t from, int64_t length,
                int64_t around, int64_t reach) {
  int64_t best = INT64_MIN;
  // Below the lowest possible score, -1, so the first lag tried is taken even in silence.
  double bestScore = -2;
  for (int64_t lag = around - reach; lag <= around + reach; ++lag) {
    double dot = 0, a2 = 0, b2 = 0;
    for (int64_t i = from; i < from + length; ++i) {
      const int64_t j = i + lag;
      // Index times 2 picks the left channel. Pairs beyond either end are left out of all three
      // sums, so a partial overlap is scored on what it has.
      if (j < 0 || size_t(j) * 2 >= track.size() || size_t(i) * 2 >= reference.size()) continue;
      const double a = track[size_t(j) * 2], b = reference[size_t(i) * 2];
      dot += a * b, a2 += a * a, b2 += b * b;
    }
    // Dividing by both energies keeps loud passages from winning by level alone; silence, which
    // would divide by zero, scores -1.
    const double score = a2 > 0 && b2 > 0 ? dot / std::sqrt(a2 * b2) : -1;
    // On a tie the smallest lag stays. A positive lag means the track runs later than the
    // reference.
    if (score > bestScore) bestScore = score, best = lag;
  }
  return best;
}

// Counts newlines, so "a\nb" gives 1.
size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

std::vector<Chapter> Chapters(const std::string& file) {
  const Shell probe = Sh("ffprobe -v error -show_entries chapter=start_time,end_time:chapter_tags=title -of csv=p=0 " +
                         Quote(file));
  std::vector<Chapter> chapters;
  std::istringstream lines(probe.out);
  std::string line;
  while (std::getline(lines, line)) {
    Chapter chapter;
    std::istringstream fields(line);
    std::string start, end;
    std::getline(fields, start, ',');
    std::getline(fields, end, ',');
    // The title comes last and is read to the line's end, so a comma within it does not cut it.
    std::getline(fields, chapter.name);
    chapter.start = std::atof(start.c_str());
    chapter.end = std::atof(end.c_str());
    chapters.push_back(chapter);
  }
  return chapters;
}

std::vector<std::vector<uint8_t>> DecodeFrames(const std::string& file, int width, int height) {
  std::vector<std::vector<uint8_t>> frames;
  FILE* pipe = popen(("ffmpeg -v error -i " + Quote(file) + " -f rawvideo -pix_fmt rgb24 -").c_str(), "r");
  if (!pipe) return frames;
  // Raw video has no frame marks, so width and height must match the file's or the pictures shift.
  // They must also be positive: a zero-size read would always match and the loop would never end.
  // An incomplete last frame is dropped.
  std::vector<uint8_t> frame(size_t(width) * height * 3);
  while (std::fread(frame.data(), 1, frame.size(), pipe) == frame.size()) frames.push_back(frame);
  pclose(pipe);
  return frames;
}
