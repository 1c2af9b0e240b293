#include "platform/codecs/color_transform_cache.h"

#include <algorithm>

namespace platform {

std::shared_ptr<const ColorProfile> ColorTransformCache::Get(std::string_view Profile, std::string& Error) {
  const std::lock_guard<std::mutex> hold(FLock);
  if (auto found = FEntries.find(Profile); found != FEntries.end()) {
    found->second.LastUse = ++FUses;
    Error = found->second.Error;
    return found->second.Transform;
  }
  TEntry entry;
  entry.Transform = ColorProfile::Open(Profile, entry.Error);
  if (entry.Transform != nullptr) FBuilt.fetch_add(1, std::memory_order_relaxed);
  Error = entry.Error;
  // A profile larger than the bound on its own serves this request alone.
  if (Profile.size() > FMaxBytes || FMaxTransforms == 0) return entry.Transform;
  MakeRoom(Profile.size());
  entry.LastUse = ++FUses;
  FBytes += Profile.size();
  return FEntries.emplace(std::string(Profile), std::move(entry)).first->second.Transform;
}

void ColorTransformCache::MakeRoom(size_t Bytes) {
  while (!FEntries.empty() && (FEntries.size() >= FMaxTransforms || FBytes + Bytes > FMaxBytes)) {
    // The bound is a few dozen entries: a scan finds the oldest at once.
    const auto oldest = std::min_element(FEntries.begin(), FEntries.end(), [](const auto& A, const auto& B) {
      return A.second.LastUse < B.second.LastUse;
    });
    FBytes -= oldest->first.size();
    FEntries.erase(oldest);
  }
}

size_t ColorTransformCache::Count() const {
  const std::lock_guard<std::mutex> hold(FLock);
  return FEntries.size();
}

size_t ColorTransformCache::Bytes() const {
  const std::lock_guard<std::mutex> hold(FLock);
  return FBytes;
}

ColorTransformCache& SharedColorTransforms() {
  // Never destroyed: its transforms are deleted through the colour library's
  // table, another static that may go first, and a thread still drawing at
  // exit may hold the cache.
  static ColorTransformCache* const transforms = new ColorTransformCache;
  return *transforms;
}

std::shared_ptr<const ColorProfile> ColorProfileCache::Get(std::string_view Profile, std::string& Error) {
  auto found = FProfiles.find(Profile);
  if (found == FProfiles.end()) {
    if (FProfiles.size() >= kMaxProfiles) {
      Error = "ICC profile: more distinct profiles than a page may open";
      return nullptr;
    }
    Entry entry;
    entry.Transform = FTransforms.Get(Profile, entry.Error);
    found = FProfiles.emplace(std::string(Profile), std::move(entry)).first;
  }
  Error = found->second.Error;
  return found->second.Transform;
}

}  // namespace platform
