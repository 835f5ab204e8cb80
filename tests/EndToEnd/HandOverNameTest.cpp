// A file whose name is not UTF-8 (Shift-JIS names from a card or an old
// archive) handed to the running editor opens: the name travels as its bytes.
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Scenario.h"
#include "Platform/ShiftJis.h"

#include <QTest>

#include <cstdio>

namespace {

class HandOverNameTest : public ProgramTest
{
};

TEST_F(HandOverNameTest, AShiftJisNamedFileHandedToTheRunningEditorOpens)
{
    const std::string saved = SavedLinesLayout(*this, "sjis", 2);
    const std::string folder = saved.substr(0, saved.rfind('/') + 1);
    const std::string renamed = folder + Utf8ToShiftJis("写真.zvd").value();
    ASSERT_FALSE(IsValidUtf8(renamed));
    ASSERT_EQ(std::rename(saved.c_str(), renamed.c_str()), 0);

    StartProgram();
    HandOver(renamed, [&] { return OpenedLinesLayout(*this, renamed, 2) || !Messages().empty(); });
    EXPECT_TRUE(OpenedLinesLayout(*this, renamed, 2)) << "the document is " << Document().GetPathName();
    EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
}

} // namespace
