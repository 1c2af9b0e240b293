/*
 * Renders a PDF by running the pdftoppm program in a temporary directory of its own and reading
 * the PPM it leaves there into a bitmap. The parser works on bytes in memory, so it also serves
 * PPM data from elsewhere.
 */
#include "tests/support/pdftoppm.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/corpus.h"

namespace testsupport {

namespace {

// The next header field of a PPM, passing over comment lines.
std::string Field(std::istringstream& In) {
  std::string field;
  while (In >> field && field[0] == '#') In.ignore(1 << 20, '\n');
  return field;
}

}  // namespace

bool ReadPPM(const std::string& Data, platform::Bitmap& Out) {
  std::istringstream in(Data);
  const std::string magic = Field(in);
  const int width = std::atoi(Field(in).c_str()), height = std::atoi(Field(in).c_str());
  const int maxval = std::atoi(Field(in).c_str());
  // Exactly one whitespace byte ends the header. Skipping more could swallow samples that happen
  // to have a whitespace value.
  in.get();
  std::string error;
  // The bitmap is sized last, so data with another magic or depth leaves Out untouched.
  if (magic != "P6" || maxval != 255 || !Out.SetSize(width, height, platform::TPixelFormat::pf24bit, error))
    return false;
  const size_t start = static_cast<size_t>(in.tellg());
  // Three bytes per pixel must follow the header: a 2 x 2 picture needs 12.
  if (Data.size() < start + 3 * static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(Data.data() + start);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, p += 3) Out.SetPixel(x, y, platform::RGB(p[0], p[1], p[2]));
  return true;
}

bool HavePdftoppm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

bool RenderWithPdftoppm(const std::string& PDF, int DPI, platform::Bitmap& Out) {
  std::string pattern = (std::filesystem::temp_directory_path() / "docovia-ppm-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return false;
  const std::filesystem::path dir = pattern;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program opens it.
  std::ofstream(dir / "in.pdf", std::ios::binary) << PDF;
  // With -singlefile the output name gets no page number, hence the fixed "out.ppm" below.
  const std::string command = "pdftoppm -r " + std::to_string(DPI) + " -singlefile '" + (dir / "in.pdf").string() +
                              "' '" + (dir / "out").string() + "' >/dev/null 2>&1";
  const bool ok = std::system(command.c_str()) == 0 && std::filesystem::exists(dir / "out.ppm") &&
                  ReadPPM(ReadFileBytes(dir / "out.ppm"), Out);
  std::filesystem::remove_all(dir);
  return ok;
}

}  // namespace testsupport
