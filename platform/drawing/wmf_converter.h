// Windows metafiles made enhanced: each record of a Windows metafile becomes
// the enhanced-metafile record that draws the same, in the same logical
// units, so that whatever reads enhanced metafiles reads both kinds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The enhanced metafile of the Windows metafile Wmf (with or without its
// placeable header), on a reference device of 96 pixels per inch. The
// picture's size in pixels comes from the placeable header, else from
// Width and Height, else from the window extent the file sets. Records the
// conversion does not know are left out; an object they create keeps its
// place in the object table. Empty when Wmf is no Windows metafile.
std::string WmfToEmf(std::string_view Wmf, int32_t Width = 0, int32_t Height = 0);

}  // namespace platform
