// The transforms of ICC profiles kept for the process: each distinct profile
// made once for every page and thread, within bounds of count and bytes, and
// a page's own bound on the profiles it may open.
#include "platform/codecs/color_transform_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/color_profiles.h"

using namespace platform;

namespace {

// Profile with another creation date (bytes 24 to 35, which no transform
// reads): a distinct profile of the same colours.
std::string Variant(const std::string& Profile, size_t I) {
  std::string other = Profile;
  other[24] = static_cast<char>(Profile[24] ^ 0x40);
  other[25] = static_cast<char>(I);
  other[26] = static_cast<char>(I >> 8);
  return other;
}

TEST(ColorTransformCache, MakesEachProfileOnceForEveryPageAndThread) {
  const std::string grey = testsupport::InstalledProfile("GRAY");
  if (grey.empty()) GTEST_SKIP() << "no grey profile is installed";
  const std::string other = Variant(grey, 1);
  ColorTransformCache transforms;
  std::string error;
  ColorProfileCache page1(transforms), page2(transforms);
  const std::shared_ptr<const ColorProfile> first = page1.Get(grey, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(page2.Get(grey, error), first);
  EXPECT_EQ(transforms.TransformsBuilt(), 1u);
  // Pages drawn at once on several threads, each asking for both profiles.
  std::vector<std::shared_ptr<const ColorProfile>> seen(16);
  {
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&, i] {
        ColorProfileCache page(transforms);
        std::string threadError;
        seen[i] = page.Get(i % 2 == 0 ? grey : other, threadError);
      });
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    ASSERT_NE(seen[i], nullptr) << i;
    EXPECT_EQ(seen[i] == first, i % 2 == 0) << i;
    EXPECT_EQ(seen[i], seen[i % 2]) << i;
  }
  EXPECT_EQ(transforms.TransformsBuilt(), 2u);
  EXPECT_EQ(transforms.Count(), 2u);
  EXPECT_EQ(transforms.Bytes(), grey.size() + other.size());
}

TEST(ColorTransformCache, LetsTheProfilesUsedLongestAgoGo) {
  const std::string grey = testsupport::InstalledProfile("GRAY");
  if (grey.empty()) GTEST_SKIP() << "no grey profile is installed";
  const std::string a = Variant(grey, 1), b = Variant(grey, 2), c = Variant(grey, 3);
  std::string error;
  struct Case {
    const char* Name;
    size_t MaxTransforms, MaxBytes;
  } cases[] = {{"by count", 2, size_t{1} << 30}, {"by bytes", 100, 2 * grey.size() + grey.size() / 2}};
  for (const Case& bound : cases) {
    SCOPED_TRACE(bound.Name);
    ColorTransformCache transforms(bound.MaxTransforms, bound.MaxBytes);
    const std::shared_ptr<const ColorProfile> kept = transforms.Get(a, error);
    ASSERT_NE(kept, nullptr) << error;
    ASSERT_NE(transforms.Get(b, error), nullptr) << error;
    EXPECT_EQ(transforms.Get(a, error), kept);
    ASSERT_NE(transforms.Get(c, error), nullptr) << error;
    EXPECT_EQ(transforms.Count(), 2u);
    EXPECT_EQ(transforms.Bytes(), 2 * grey.size());
    // a was used after b: b went, a stayed.
    EXPECT_EQ(transforms.Get(a, error), kept);
    EXPECT_EQ(transforms.TransformsBuilt(), 3u);
    ASSERT_NE(transforms.Get(b, error), nullptr) << error;
    EXPECT_EQ(transforms.TransformsBuilt(), 4u);
  }
  // A profile larger than the bound on its own serves its request and is not kept.
  ColorTransformCache small(10, grey.size() - 1);
  EXPECT_NE(small.Get(grey, error), nullptr) << error;
  EXPECT_NE(small.Get(grey, error), nullptr) << error;
  EXPECT_EQ(small.Count(), 0u);
  EXPECT_EQ(small.TransformsBuilt(), 2u);
}

TEST(ColorTransformCache, RemembersAProfileThatMakesNoTransform) {
  ColorTransformCache transforms;
  std::string error;
  for (int i = 0; i < 2; ++i) {
    error.clear();
    EXPECT_EQ(transforms.Get("broken", error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(transforms.Count(), 1u);
  EXPECT_EQ(transforms.TransformsBuilt(), 0u);
}

TEST(ColorProfileCache, OpensEachProfileOnceAndOnlySoMany) {
  const std::string grey = testsupport::InstalledProfile("GRAY");
  if (grey.empty()) GTEST_SKIP() << "no grey profile is installed";
  ColorProfileCache cache;
  std::string error;
  const std::shared_ptr<const ColorProfile> first = cache.Get(grey, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(cache.Get(grey, error), first);
  // A broken profile is remembered as broken, with its reason.
  EXPECT_EQ(cache.Get("broken", error), nullptr);
  EXPECT_FALSE(error.empty());
  // Distinct profiles: the creation date (bytes 24 to 35) is not read.
  for (size_t i = 2; i < ColorProfileCache::kMaxProfiles; ++i) {
    std::string other = grey;
    other[24] = static_cast<char>(grey[24] ^ 0x40);
    other[25] = static_cast<char>(i);
    ASSERT_NE(cache.Get(other, error), nullptr) << i << ": " << error;
  }
  std::string beyond = grey;
  beyond[24] = static_cast<char>(grey[24] ^ 0x20);
  EXPECT_EQ(cache.Get(beyond, error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(cache.Get(grey, error), first);
}

}  // namespace
