// Writes the filter catalogue of the API reference into a folder: filters.md
// and, with --pictures, the test picture and one picture per filter of its
// effect at its middle settings (made by running the engine).
//   morlith_filter_catalogue <folder> [--pictures]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "morlith.h"
#include "tools/filter_catalogue.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kSide = catalogue::kPictureSide;
constexpr int32_t kScratchSlot = 255;

// The first of the engine's own effect files of a path control's kind, from
// the folder of the row's family word (" Nature", " Utility", ...).
std::string effect_file(const mrl::FilterRow& row, const char* label) {
  const std::string l = label;
  const char* kind = l == "Texture" ? "Textures" : l == "Displacement Map" ? "Displacement"
                     : l == "Background" || l == "Pattern"                  ? "Backgrounds"
                                                                            : nullptr;
  if (!kind) return "";
  std::string word = row.name;
  word = word.substr(word.rfind(' ') + 1);
  fs::path dir = fs::path(MORLITH_EFFECTS_DIR) / kind / word;
  if (!fs::is_directory(dir)) dir = fs::path(MORLITH_EFFECTS_DIR) / kind / "Utility";
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files.empty() ? "" : files.front();
}

bool write_png(const std::vector<uint8_t>& px, const fs::path& path) {
  return MRL_WriteToFileRGBA32(px.data(), kSide, kSide, path.string().c_str(), ".png", 96) != 0;
}

bool make_pictures(const fs::path& folder) {
  const std::vector<uint8_t> picture = catalogue::test_picture();
  if (!write_png(picture, folder / catalogue::kTestPictureName)) return false;
  MRL_IPLInit("");
  MRL_CreateImage(nullptr, kSide, kSide, 64, 0);
  MRL_CreateLayer(kScratchSlot, kSide, kSide);
  MRL_LoadRGBA32Layer(picture.data(), kSide * 4, kScratchSlot, 0, 0, kSide, kSide, 0);
  MRL_CreateLayer(1, kSide, kSide);
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  MRL_SetLayer(1);
  std::vector<uint8_t> out(picture.size());
  bool ok = true;
  for (int32_t n = 1; n <= mrl::kFilterNameCount; ++n) {
    const mrl::FilterRow& row = mrl::kFilterTable[n - 1];
    const catalogue::MiddleSettings m = catalogue::middle_settings(row);
    std::string path;
    for (int32_t i = 0; i < row.about.count; ++i)
      if (row.about.controls[i].control == mrl::Control::path)
        path = effect_file(row, row.about.controls[i].label);
    MRL_LoadRGBA32(picture.data(), kSide * 4, 0);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    MRL_SetColor(230, 120, 30);
    MRL_IPLImageProcess(0, row.name, 1, m.slider[0], m.slider[1], m.slider[2], m.slider[3], m.slider[4],
                        m.slider[5], m.style1, m.style2, m.flag[0], m.flag[1], m.flag[2], m.flag[3],
                        m.flag[4], m.flag[5], 230, 120, 30, path.c_str());
    MRL_GetRGBA32Layer(out.data(), kSide * 4, 1);
    if (!write_png(out, folder / catalogue::picture_name(n))) {
      std::fprintf(stderr, "cannot write the picture of \"%s\"\n", row.name);
      ok = false;
    }
  }
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();
  MRL_DeleteImage();
  MRL_IPLExit();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [--pictures]\n", argv[0]);
    return 2;
  }
  const fs::path folder = argv[1];
  const bool pictures = argc > 2 && std::strcmp(argv[2], "--pictures") == 0;
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::ofstream md(folder / "filters.md", std::ios::binary);
  md << catalogue::markdown(pictures);
  md.close();
  if (!md) {
    std::fprintf(stderr, "cannot write %s\n", (folder / "filters.md").string().c_str());
    return 1;
  }
  if (pictures && !make_pictures(folder)) return 1;
  // The count of rows, for the checks that every one has its entry.
  std::printf("%d filters\n", mrl::kFilterNameCount);
  return 0;
}
