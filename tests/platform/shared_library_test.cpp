/*
 * Checks that binding by name sets a pointer or nulls it, and that the error text keeps the first
 * failure, whether of loading or of lookup.
 */
#include "platform/runtime/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

TEST(SharedLibrary, BindsEntryPointsAndTellsTheFirstFault) {
  TSharedLibrary libc("libc.so.6", "the C library");
  decltype(&::strlen) length = nullptr;
  libc.Bind("strlen", length);
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("four"), 4U);
  EXPECT_TRUE(libc.Error().empty());

  // Starts non-null, so the null check below shows that Bind cleared it.
  void* missing = &libc;
  libc.Bind("docovia_no_such_entry", missing);
  libc.Bind("docovia_another_missing_entry", missing);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(libc.Error(), "the C library lacks docovia_no_such_entry");
}

TEST(SharedLibrary, AMissingLibraryBindsNothing) {
  TSharedLibrary absent("libdocovia-absent.so.0", "the absent library");
  // rfind from position 0 tests the prefix alone, leaving the reason after it free to vary.
  EXPECT_EQ(absent.Error().rfind("cannot load the absent library: ", 0), 0U) << absent.Error();
  void* entry = &absent;
  absent.Bind("strlen", entry);
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(absent.Error().rfind("cannot load the absent library: ", 0), 0U);
}

}  // namespace
}  // namespace platform
