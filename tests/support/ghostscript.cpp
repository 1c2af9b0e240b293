#include "tests/support/ghostscript.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/corpus.h"

namespace testsupport {

namespace {

int Grey(platform::TColor C) {
  return (299 * platform::GetRValue(C) + 587 * platform::GetGValue(C) + 114 * platform::GetBValue(C) + 500) / 1000;
}

// The next header field of a PPM, passing over comment lines.
std::string Field(std::istringstream& In) {
  std::string field;
  while (In >> field && field[0] == '#') In.ignore(1 << 20, '\n');
  return field;
}

// A binary 8-bit PPM (P6) as a 24-bit bitmap.
bool ReadPPM(const std::string& Data, platform::Bitmap& Out) {
  std::istringstream in(Data);
  const std::string magic = Field(in);
  const int width = std::atoi(Field(in).c_str()), height = std::atoi(Field(in).c_str());
  const int maxval = std::atoi(Field(in).c_str());
  in.get();
  std::string error;
  if (magic != "P6" || maxval != 255 || !Out.SetSize(width, height, platform::TPixelFormat::pf24bit, error))
    return false;
  const size_t start = static_cast<size_t>(in.tellg());
  if (Data.size() < start + 3 * static_cast<size_t>(width) * static_cast<size_t>(height)) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(Data.data() + start);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, p += 3) Out.SetPixel(x, y, platform::RGB(p[0], p[1], p[2]));
  return true;
}

}  // namespace

bool HaveGhostscript() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

bool RenderEPS(const std::string& EPS, double DPI, platform::Bitmap& Out) {
  std::string pattern = (std::filesystem::temp_directory_path() / "docovia-gs-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return false;
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "in.eps", std::ios::binary) << EPS;
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -dTextAlphaBits=4 -dGraphicsAlphaBits=4 "
                              "-sDEVICE=ppmraw -r" + std::to_string(DPI) + " -sOutputFile='" +
                              (dir / "out.ppm").string() + "' '" + (dir / "in.eps").string() + "' >/dev/null 2>&1";
  const bool ok = std::system(command.c_str()) == 0 && std::filesystem::exists(dir / "out.ppm") &&
                  ReadPPM(ReadFileBytes(dir / "out.ppm"), Out);
  std::filesystem::remove_all(dir);
  return ok;
}

double MeanGreyDifference(const platform::Bitmap& A, const platform::Bitmap& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height() || A.Empty()) return 255;
  double sum = 0;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x) sum += std::abs(Grey(A.Pixel(x, y)) - Grey(B.Pixel(x, y)));
  return sum / (static_cast<double>(A.Width()) * A.Height());
}

}  // namespace testsupport
