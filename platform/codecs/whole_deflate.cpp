#include "platform/codecs/whole_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* C) const { libdeflate_free_compressor(C); }
};

}  // namespace

std::optional<std::string> WholeZlibDeflate(std::string_view In, int Level) {
  const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(std::clamp(Level, 1, 12)));
  if (compressor == nullptr) return std::nullopt;
  std::string out(libdeflate_zlib_compress_bound(compressor.get(), In.size()), '\0');
  // The bound is what the worst input needs, so the call cannot run out of room.
  const size_t used = libdeflate_zlib_compress(compressor.get(), In.data(), In.size(), out.data(), out.size());
  if (used == 0) return std::nullopt;
  out.resize(used);
  return out;
}

}  // namespace platform
