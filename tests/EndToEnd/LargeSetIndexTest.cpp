// Anyone may put a file in the shared layout folder: a set index far larger
// than any camera set beside a layout is no camera set, so the layout opens,
// the index is not read, and the program goes on.
#include "App/ZAVEditorDoc.h"
#include "Core/support/BytesRead.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/LineItem.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using LargeSetIndexTest = ProgramTest;

TEST_F(LargeSetIndexTest, ALayoutBesideAGigabyteSetIndexThatNamesItOpens)
{
    if (BytesReadSoFar() == 0)
        GTEST_SKIP() << "this system does not count the bytes a process reads";
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.2, 0.3, 0.8, 0.3);
    SetLayoutInformation(*this, QStringLiteral("Title"), QStringLiteral("Kim"), QStringLiteral("note"));
    const std::string path = SaveLayout(*this, SaveTarget::SharedLayoutFolder, "BIGSET01");
    ASSERT_FALSE(path.empty());
    FinishProgram();
    const std::string index = path.substr(0, path.rfind('/') + 1) + "BIGSET_0.usm";
    std::ofstream(index, std::ios::binary)
        << "[HEADER]\r\nHdFilename=\"" << path.substr(path.rfind('/') + 1) << "\"\r\n";
    ASSERT_EQ(::truncate(index.c_str(), off_t{1} << 30), 0);

    ForgetMessages();
    const std::uint64_t before = BytesReadSoFar();
    StartProgram(path);
    EXPECT_LT(BytesReadSoFar() - before, std::uint64_t{64} << 20) << "the open read the set index";
    EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
    EXPECT_EQ(Document().GetPathName(), path);
    EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 1u);
}

} // namespace
