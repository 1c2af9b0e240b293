/*
 * Checks that the usable processor count follows the calling thread's affinity mask, as inherited
 * and then narrowed to one.
 */
#include "platform/runtime/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace platform {
namespace {

TEST(Processors, APinnedRunCountsOnlyTheProcessorsItMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  EXPECT_EQ(UsableProcessors(), CPU_COUNT(&all));
  const int current = sched_getcpu();
  ASSERT_GE(current, 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(current, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(UsableProcessors(), 1);
  // A failed EXPECT above still reaches this restore, so later tests don't stay pinned.
  ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
}

}  // namespace
}  // namespace platform
