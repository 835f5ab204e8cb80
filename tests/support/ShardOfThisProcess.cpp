// A test program run as one shard of several (GTEST_TOTAL_SHARDS and
// GTEST_SHARD_INDEX, set by CTest) has chosen its tests by the time the
// environments are set up. Some tests start this program again for one test
// of their own choosing; left in the environment, the shard's numbers would
// deal that child's single test out to another shard and it would run none.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ShardOfThisProcess : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
    }
};

[[maybe_unused]] ::testing::Environment* const kShardOfThisProcess =
    ::testing::AddGlobalTestEnvironment(new ShardOfThisProcess);

} // namespace
