// Help > manual in the program as shipped, which brings no manual: the user is
// told it is missing and where it was looked for, so that one can be put
// there, and the log says the same.
#include "App/ZAVEditorApp.h"
#include "Core/ProgramLog.h"
#include "EndToEnd/support/ProgramTest.h"

#include <fstream>
#include <sstream>

namespace {

constexpr int kHelpOnlineManual = 32870;
constexpr int kManualNotFoundText = 174;

std::string LogText()
{
    std::ifstream in(GetProgramLog().FilePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using OnlineManualTest = ProgramTest;

TEST_F(OnlineManualTest, WithoutAManualTheMessageNamesWhereItWasLookedFor)
{
    StartProgram();
    const std::string path = App().GetProgramFolder() + "Manual/index.htm";
    ForgetMessages();
    Choose(kHelpOnlineManual);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().front().text.toStdString(),
              ShippedCaption(kManualNotFoundText).toStdString() + "\n\n" + path);
    EXPECT_NE(LogText().find("open of \"" + path + "\" ended with message 174 naming \"" + path + "\""),
              std::string::npos)
        << LogText();
}

} // namespace
