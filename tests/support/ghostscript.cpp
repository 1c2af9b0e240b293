/*
 * Runs the gs program through the shell on a file in a fresh temporary directory, reads the
 * resulting PPM back as a bitmap, and measures how far two bitmaps differ in grey.
 */
#include "tests/support/ghostscript.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/corpus.h"
#include "tests/support/pdftoppm.h"

namespace testsupport {

namespace {

// The weights add up to 1000 and the 500 rounds to nearest, so white stays 255.
int Grey(platform::TColor C) {
  return (299 * platform::GetRValue(C) + 587 * platform::GetGValue(C) + 114 * platform::GetBValue(C) + 500) / 1000;
}

}  // namespace

bool HaveGhostscript() { return std::system("command -v gs >/dev/null 2>&1") == 0; }

bool RenderEPS(const std::string& EPS, double DPI, platform::Bitmap& Out) {
  // mkdtemp replaces the XXXXXX in place and so needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "docovia-gs-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return false;
  const std::filesystem::path dir = pattern;
  // The temporary stream closes at the end of this statement, so the file is complete before gs
  // starts.
  std::ofstream(dir / "in.eps", std::ios::binary) << EPS;
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -dTextAlphaBits=4 -dGraphicsAlphaBits=4 "
      "-sDEVICE=ppmraw -r" +
      std::to_string(DPI) + " -sOutputFile='" + (dir / "out.ppm").string() + "' '" + (dir / "in.eps").string() +
      "' >/dev/null 2>&1";
  const bool ok = std::system(command.c_str()) == 0 && std::filesystem::exists(dir / "out.ppm") &&
                  ReadPPM(ReadFileBytes(dir / "out.ppm"), Out);
  std::filesystem::remove_all(dir);
  return ok;
}

double MeanGreyDifference(const platform::Bitmap& A, const platform::Bitmap& B) {
  // Empty bitmaps also give 255, which keeps the division below from having a zero divisor.
  if (A.Width() != B.Width() || A.Height() != B.Height() || A.Empty()) return 255;
  double sum = 0;
  for (int32_t y = 0; y < A.Height(); ++y)
    for (int32_t x = 0; x < A.Width(); ++x) sum += std::abs(Grey(A.Pixel(x, y)) - Grey(B.Pixel(x, y)));
  return sum / (static_cast<double>(A.Width()) * A.Height());
}

}  // namespace testsupport
