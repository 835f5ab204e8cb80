#include "Script/UDLScript.h"
#include "Script/ZAVScript.h"
#include "support/ScriptFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Draw lines numbered by their position, each read back into its own record.
std::string DrawLines(int count, bool zvd)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "DrawLine(" + std::to_string(i % 1000) + "," + std::to_string(i / 1000) +
                ",2000,2000,1,0,0,0" + (zvd ? ",1" : "") + ")\r\n";
    return text;
}

template <class Script> void ExpectLines(Script& script, int count)
{
    ASSERT_EQ(script.GetDrawRecordCount(), count);
    for (int i = 0; i < count; ++i) {
        const auto* record = script.GetDrawRecord(i);
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(record->line.x1, i % 1000);
        ASSERT_EQ(record->line.y1, i / 1000);
    }
}

// The editor's readers hold the shapes that cost the kit's parser most: many
// draw lines, and many stray keys before the page, each line read
// once (a reader that walked back over its lines would not finish here).
TEST(LargeScripts, ManyLinesReadOnceEach)
{
    TempFolder folder;
    constexpr int kLines = 80000;
    const std::string header = "[HEADER]\r\nHdRevision=02.10\r\nHdDirection=Vertical\r\n"
                               "HdPhysicalPaperSize=A4\r\nHdMargines=42,42,42,42\r\n";
    std::string keys;
    for (int i = 0; i < 50000; ++i)
        keys += "a=\r\n";
    {
        const std::string path = folder.File("lines.usd");
        std::ofstream(path, std::ios::binary) << header << keys << "[PAGE]\r\n" << DrawLines(kLines, false);
        CUDLScript script;
        ASSERT_EQ(script.Read(path), 1);
        ExpectLines(script, kLines);
    }
    {
        const std::string plain = ReadBytes(FixturePath("plain.zvd"));
        const std::string path = folder.File("lines.zvd");
        std::ofstream(path, std::ios::binary) << plain.substr(0, plain.find("[PAGE]")) << keys << "[PAGE]\r\n"
                                              << DrawLines(kLines, true);
        CZAVScript script;
        ASSERT_EQ(script.Read(path), 1);
        ExpectLines(script, kLines);
    }
}

} // namespace
