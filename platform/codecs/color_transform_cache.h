// The transforms of ICC profiles to sRGB, made once for the whole process
// and shared by every page, pattern cell and thread that draws with them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/codecs/color_profile.h"

namespace platform {

// Making a transform costs milliseconds (tens for a CMYK profile), and the
// pages of a document, like the documents of one run, use the same few
// profiles again and again: each distinct profile is made into a transform
// once while it stays within the bounds. A profile's bytes say everything
// its transform is made from (its space gives the input format; the output,
// 8-bit sRGB, and the intent never vary), so they are the key. Up to
// MaxTransforms transforms and MaxBytes bytes of profiles are kept; beyond
// either, those used longest ago are let go (a page that holds one keeps
// it). The count matters as much as the bytes: a transform's tables, which
// the bytes do not count, are larger than its profile. Safe from any thread.
class ColorTransformCache {
 public:
  static constexpr size_t kDefaultMaxTransforms = 32;
  static constexpr size_t kDefaultMaxBytes = size_t{32} << 20;

  explicit ColorTransformCache(size_t MaxTransforms = kDefaultMaxTransforms, size_t MaxBytes = kDefaultMaxBytes)
      : FMaxTransforms(MaxTransforms), FMaxBytes(MaxBytes) {}
  ColorTransformCache(const ColorTransformCache&) = delete;
  ColorTransformCache& operator=(const ColorTransformCache&) = delete;

  // The transform of Profile, as ColorProfile::Open makes it; null with
  // Error when it cannot be made, which is remembered too.
  std::shared_ptr<const ColorProfile> Get(std::string_view Profile, std::string& Error);

  // Transforms made since the cache was created, for the benchmarks and
  // tests that count them.
  uint64_t TransformsBuilt() const { return FBuilt.load(std::memory_order_relaxed); }
  size_t Count() const;
  size_t Bytes() const;

 private:
  struct TEntry {
    std::shared_ptr<const ColorProfile> Transform;
    std::string Error;
    uint64_t LastUse = 0;
  };

  // Lets the entries used longest ago go until the bounds leave room for
  // one more of Bytes bytes.
  void MakeRoom(size_t Bytes);

  const size_t FMaxTransforms;
  const size_t FMaxBytes;
  // Held while a transform is made, so that pages asking for the same
  // profile at once still make it only once; making is rare.
  mutable std::mutex FLock;
  std::map<std::string, TEntry, std::less<>> FEntries;
  size_t FBytes = 0;
  uint64_t FUses = 0;
  std::atomic<uint64_t> FBuilt{0};
};

// The transforms of this process.
ColorTransformCache& SharedColorTransforms();

// The profiles one page (or one pattern cell) has drawn with, their
// transforms taken from Transforms. A page with more distinct profiles than
// kMaxProfiles gets no transform for the others, so that a hostile file
// cannot spend minutes making them.
class ColorProfileCache {
 public:
  static constexpr size_t kMaxProfiles = 32;

  explicit ColorProfileCache(ColorTransformCache& Transforms = SharedColorTransforms()) : FTransforms(Transforms) {}

  // The transform of Profile; null with Error when it cannot be made or the
  // page has used up its profiles.
  std::shared_ptr<const ColorProfile> Get(std::string_view Profile, std::string& Error);

 private:
  struct Entry {
    std::shared_ptr<const ColorProfile> Transform;
    std::string Error;
  };
  ColorTransformCache& FTransforms;
  std::map<std::string, Entry, std::less<>> FProfiles;
};

}  // namespace platform
