// JPEG 2000 data for the decoder tests, coded losslessly by the codec
// library's own encoder so that every decoded sample is known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct J2KComponent {
  // Samples of the component's own grid: ceil(Width / Dx) x ceil(Height / Dy).
  std::vector<int32_t> Samples;
  int32_t Precision = 8;
  bool Signed = false;
  int32_t Dx = 1;
  int32_t Dy = 1;
  bool Opacity = false;  // written as an opacity channel in the JP2 channel definitions
};

enum class J2KColour { Unspecified, sRGB, Grey, sYCC, CMYK };

// A JP2 file, or with Codestream a bare codestream, of the components.
std::string WriteJPEG2000(int32_t Width, int32_t Height, const std::vector<J2KComponent>& Components, J2KColour Colour,
                          bool Codestream = false);

// A Width x Height component of one value.
J2KComponent FlatComponent(int32_t Width, int32_t Height, int32_t Value, int32_t Precision = 8);

// A JP2 file whose one 8-bit component indexes a palette of RGB entries
// (three bytes each), applied through the file's palette and component
// mapping boxes.
std::string WritePaletteJP2(int32_t Width, int32_t Height, const std::vector<int32_t>& Indexes,
                            const std::string& PaletteRGB);

}  // namespace testsupport
