// The layering held: every quoted #include of the tree is one that layers.txt allows.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The table of layers.txt.
struct LayerTable {
  // Each layer and the layers it names after its colon ("*" for anything).
  std::map<std::string, std::vector<std::string>> uses;
  // Each PATH = LAYER line: the path and the layer its files belong to.
  std::map<std::string, std::string> placedIn;
};

// One line of the table that cannot be read, or one include that it does not allow.
using Problems = std::vector<std::string>;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

LayerTable ReadTable(const std::string& text, Problems& problems) {
  LayerTable table;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    const size_t equals = line.find('=');
    if (colon != std::string::npos && equals == std::string::npos) {
      table.uses[Trimmed(line.substr(0, colon))] = Words(line.substr(colon + 1));
    } else if (equals != std::string::npos && colon == std::string::npos) {
      table.placedIn[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
    } else {
      problems.push_back("layers.txt:" + std::to_string(number) + ": neither LAYER: LAYERS nor PATH = LAYER");
    }
  }
  for (const auto& [path, layer] : table.placedIn)
    if (!table.uses.count(layer)) problems.push_back("layers.txt: " + path + " is placed in no layer: " + layer);
  for (const auto& [layer, used] : table.uses)
    for (const std::string& other : used)
      if (other != "*" && !table.uses.count(other))
        problems.push_back("layers.txt: " + layer + " uses no layer: " + other);
  return table;
}

// True when key names path: the path itself, a folder above it, or the file without its extension.
bool Names(const std::string& key, const std::string& path) {
  if (path.size() < key.size() || path.compare(0, key.size(), key) != 0) return false;
  if (path.size() == key.size()) return true;
  const char next = path[key.size()];
  return next == '/' || (next == '.' && path.find('/', key.size()) == std::string::npos);
}

// The layer a file belongs to (the longest key that names it); empty when none does.
std::string LayerOf(const LayerTable& table, const std::string& path) {
  std::string best, layer;
  for (const auto& [key, used] : table.uses)
    if (Names(key, path) && key.size() > best.size()) best = layer = key;
  for (const auto& [key, placed] : table.placedIn)
    if (Names(key, path) && key.size() > best.size()) {
      best = key;
      layer = placed;
    }
  return layer;
}

// True when a file of layer from may include one of layer to, directly or through the layers it uses.
bool MayInclude(const LayerTable& table, const std::string& from, const std::string& to) {
  std::set<std::string> seen;
  std::vector<std::string> pending = {from};
  while (!pending.empty()) {
    const std::string layer = pending.back();
    pending.pop_back();
    if (layer == to) return true;
    if (!seen.insert(layer).second) continue;
    for (const std::string& used : table.uses.at(layer)) {
      if (used == "*") return true;
      pending.push_back(used);
    }
  }
  return false;
}

// The quoted includes of a source file, with their line numbers.
std::vector<std::pair<int, std::string>> QuotedIncludes(const std::string& text) {
  std::vector<std::pair<int, std::string>> includes;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = Trimmed(line);
    if (line.empty() || line[0] != '#') continue;
    line = Trimmed(line.substr(1));
    if (line.rfind("include", 0) != 0) continue;
    line = Trimmed(line.substr(7));
    if (line.size() < 2 || line[0] != '"') continue;
    const size_t end = line.find('"', 1);
    if (end != std::string::npos) includes.push_back({number, line.substr(1, end - 1)});
  }
  return includes;
}

// Checks every file of the tree (path relative to the source folder -> text) against the table.
Problems Check(const std::string& tableText, const std::map<std::string, std::string>& files) {
  Problems problems;
  const LayerTable table = ReadTable(tableText, problems);
  if (!problems.empty()) return problems;
  // A PATH = LAYER line outlives the move of its files: it goes with them.
  for (const auto& [key, placed] : table.placedIn)
    if (std::none_of(files.begin(), files.end(), [&](const auto& file) { return Names(key, file.first); }))
      problems.push_back("layers.txt: " + key + " = " + placed + " names no file (its files have moved)");
  for (const auto& [path, text] : files) {
    const std::string from = LayerOf(table, path);
    if (from.empty()) {
      problems.push_back(path + ": in no layer of layers.txt");
      continue;
    }
    const std::string folder = fs::path(path).parent_path().generic_string();
    for (const auto& [number, include] : QuotedIncludes(text)) {
      std::string target =
          fs::path(folder.empty() ? include : folder + "/" + include).lexically_normal().generic_string();
      if (!files.count(target)) target = fs::path(include).lexically_normal().generic_string();
      if (!files.count(target)) continue;  // generated
      const std::string to = LayerOf(table, target);
      if (to.empty() || !MayInclude(table, from, to))
        problems.push_back(path + ":" + std::to_string(number) + ": " + from + " includes " + include + " of " +
                           (to.empty() ? "no layer" : to));
    }
  }
  return problems;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The C and C++ files of the source tree, relative to it; build folders (those with a CMakeCache.txt),
// hidden folders and installed packages are not the tree's.
std::map<std::string, std::string> SourceFiles(const fs::path& root) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".in"};
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name[0] == '.' || name == "node_modules" || fs::exists(it->path() / "CMakeCache.txt"))) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && kExtensions.count(it->path().extension().string()) &&
        it->path().filename() != "CMakeLists.txt")
      files[fs::relative(it->path(), root).generic_string()] = Slurp(it->path());
  }
  return files;
}

TEST(Layers, EveryIncludeOfTheTreeIsOneTheTableAllows) {
  const fs::path root = VORANTHE_SOURCE_DIR;
  const std::map<std::string, std::string> files = SourceFiles(root);
  ASSERT_TRUE(files.count("machine/machine.h"));
  std::string report;
  for (const std::string& problem : Check(Slurp(root / "layers.txt"), files)) report += problem + "\n";
  EXPECT_EQ(report, "");
}

// A small tree and table with the faults that the check must find.
const char* const kTable =
    "machine:\n"
    "runtime: machine\n"
    "driver: runtime\n"
    "hosts/common: driver\n"
    "hosts/sdl: hosts/common\n"
    "hosts/web: hosts/common\n"
    "tools/embed:\n"
    "tests: *\n"
    "hosts/keyscript = hosts/common\n";

TEST(Layers, AnIncludeIsAllowedDownwardsAndThroughTheLayersBelow) {
  const std::map<std::string, std::string> files = {
      {"machine/vga.h", "#include <cstdint>\n"},
      {"machine/vga.cpp", "#include \"machine/vga.h\"\n#include \"vga.h\"\n"},
      {"runtime/pc.h", "#include \"machine/vga.h\"\n"},
      {"driver/program.cpp", "#include \"runtime/pc.h\"\n#include \"machine/vga.h\"\n#include \"version.h\"\n"},
      {"hosts/common/keys.h", ""},
      {"hosts/keyscript.h", "#include \"driver/program.cpp\"\n"},
      {"hosts/sdl/window.cpp", "#include \"hosts/common/keys.h\"\n#include \"hosts/keyscript.h\"\n"},
      {"tests/any.cpp", "#include \"hosts/sdl/window.cpp\"\n#include \"tools/embed/embed.cpp\"\n"},
      {"tools/embed/embed.cpp", "#include <vector>\n"},
  };
  EXPECT_EQ(Check(kTable, files), Problems{});
}

TEST(Layers, AnUpwardOrSidewaysIncludeOrAFileOutsideTheTableIsReported) {
  const std::map<std::string, std::string> files = {
      {"machine/vga.cpp", "// The VGA.\n#include \"runtime/pc.h\"\n"},
      {"runtime/pc.h", "#  include \"hosts/sdl/window.h\"\n"},
      {"hosts/sdl/window.h", "#include \"../web/page.h\"\n"},
      {"hosts/web/page.h", ""},
      {"tools/embed/embed.cpp", "#include \"hosts/keyscript.h\"\n"},
      {"hosts/keyscript.h", ""},
      {"stray/file.cpp", ""},
  };
  EXPECT_EQ(Check(kTable, files), (Problems{
                                      "hosts/sdl/window.h:1: hosts/sdl includes ../web/page.h of hosts/web",
                                      "machine/vga.cpp:2: machine includes runtime/pc.h of runtime",
                                      "runtime/pc.h:1: runtime includes hosts/sdl/window.h of hosts/sdl",
                                      "stray/file.cpp: in no layer of layers.txt",
                                      "tools/embed/embed.cpp:1: tools/embed includes hosts/keyscript.h of hosts/common",
                                  }));
}

TEST(Layers, APlaceWhoseFilesHaveMovedIsReported) {
  EXPECT_EQ(Check(kTable, {{"hosts/common/keyscript.h", ""}}),
            Problems{"layers.txt: hosts/keyscript = hosts/common names no file (its files have moved)"});
}

TEST(Layers, ATableLineThatNamesNoLayerIsReported) {
  EXPECT_EQ(
      Check("machine:\nruntime: machin\nhosts/x = hosts\nnonsense\n", {}),
      (Problems{"layers.txt:4: neither LAYER: LAYERS nor PATH = LAYER",
                "layers.txt: hosts/x is placed in no layer: hosts", "layers.txt: runtime uses no layer: machin"}));
}

}  // namespace
