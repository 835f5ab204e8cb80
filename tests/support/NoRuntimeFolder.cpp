// The editor keeps its temporary folder in XDG_RUNTIME_DIR when the caller's
// session sets one. Test programs point TMPDIR at a folder of their own, so
// that programs run side by side never share (and clear) one folder or one
// editor lock; the caller's runtime folder would be one for all of them. Tests
// of the runtime folder set it themselves.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class NoRuntimeFolder : public ::testing::Environment
{
public:
    void SetUp() override { ::unsetenv("XDG_RUNTIME_DIR"); }
};

[[maybe_unused]] ::testing::Environment* const kNoRuntimeFolder =
    ::testing::AddGlobalTestEnvironment(new NoRuntimeFolder);

} // namespace
