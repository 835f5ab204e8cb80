/*
 * Checks how layout names are read from .usm index files. ReadUsmHeaderFileNames appends the names
 * an index gives on its HdFilename lines. CollectUsmNamedFiles looks through a folder's indexes
 * and returns the paths of files there that they name.
 * SystemLayoutFolderServices::IsNamedByUsmInFolder answers the same question for one path.
 * Fixtures write indexes as Shift-JIS into a temporary folder, and an index over
 * kCameraSetIndexMostBytes is expected to name nothing and not be read.
 */
#include "App/UsmFileNames.h"
#include "App/SystemLayoutFolderServices.h"
#include "Core/support/BytesRead.h"
#include "Platform/ShiftJis.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class UsmFileNamesTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& relative) const
    {
        // Paths are resolved inside the temporary folder, which is removed when the fixture ends.
        return m_dir.filePath(QString::fromStdString(relative)).toStdString();
    }
    // Writes UTF-8 text as the Shift-JIS bytes of a set index.
    std::string Write(const std::string& relative, const std::string& text) const
    {
        const std::string path = Path(relative);
        // Missing parent folders are made first, so nested paths such as cards/sub/y.usd can be
        // written.
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const std::optional<std::string> bytes = Utf8ToShiftJis(text);
        EXPECT_TRUE(bytes.has_value());
        file.write(bytes->data(), static_cast<qint64>(bytes->size()));
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(UsmFileNamesTest, EveryNameLineOfEverySectionCounts)
{
    // Expected to count: keys spelt in any case with or without a number, quoted or bare values,
    // and names in any section. A line ending in a bare LF counts too. A ';' inside quotes is
    // kept, while one after the closing quote is dropped. Expected to be skipped: x, empty quotes,
    // commented lines, other keys and a key with no '='.
    const std::string usm = Write("set.usm", "[Header]\r\n"
                                             "HdFilename=\"LAYOUT01.usd\"\r\n"
                                             "hdfilename1=\"Layout02.usd\"\r\n"
                                             "HdFilename2=x\r\n"
                                             "HdFilename3=\"\"\r\n"
                                             "; HdFilename=\"comment.usd\"\r\n"
                                             "  HdFilename4=\"a;b.usd\" ; why\r\n"
                                             "HdTitle=\"Not a name\"\r\n"
                                             "Filename=\"also.usd\"\r\n"
                                             "[Pages]\r\n"
                                             "HDFILENAME5=plain.usd\n"
                                             "HdFilename6=\"写真.usd\"\r\n"
                                             "HdFilename7\r\n");
    // The list is prefilled to show that names are appended and earlier entries kept.
    std::vector<std::string> names{"kept"};
    ASSERT_EQ(ReadUsmHeaderFileNames(usm, &names), 1);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "LAYOUT01.usd", "Layout02.usd", "a;b.usd", "plain.usd",
                                               "写真.usd"}));
}

TEST_F(UsmFileNamesTest, NoListWithoutAFileAPathOrAList)
{
    std::vector<std::string> names;
    // Each call returns 0, and nothing is added for a missing file, an empty path or a null list.
    EXPECT_EQ(ReadUsmHeaderFileNames(Path("missing.usm"), &names), 0);
    EXPECT_EQ(ReadUsmHeaderFileNames("", &names), 0);
    EXPECT_EQ(ReadUsmHeaderFileNames(Write("set.usm", "HdFilename=\"a.usd\"\r\n"), nullptr), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(CollectUsmNamedFiles("", &names), 0);
    EXPECT_EQ(CollectUsmNamedFiles(Path(""), nullptr), 0);
}

TEST_F(UsmFileNamesTest, NamesAreFoundWithoutRegardToCaseAndOnlyAsBareNames)
{
    // The index's own name is in capitals and still read. Names go through ..-paths, backslashes,
    // slashes, a file that does not exist, and one file existing in two casings.
    Write("cards/SET.USM", "[Header]\r\n"
                           "HdFilename1=\"layout01.USD\"\r\n"
                           "HdFilename2=\"..\\x.usd\"\r\n"
                           "HdFilename3=\"sub/y.usd\"\r\n"
                           "HdFilename4=\"missing.usd\"\r\n"
                           "HdFilename5=\"..\"\r\n"
                           "HdFilename6=\"Exact.usd\"\r\n");
    Write("cards/other.usm", "HdFilename=\"ZZ.usd\"\r\n");
    const std::string layout = Write("cards/LAYOUT01.usd", "x");
    const std::string exact = Write("cards/Exact.usd", "x");
    Write("cards/EXACT.usd", "x");
    Write("cards/zz.USD", "x");
    Write("x.usd", "x");
    Write("cards/..\\x.usd", "x"); // a file whose name holds the backslash
    Write("cards/sub/y.usd", "x");
    Write("cards/unlisted.usd", "x");

    std::vector<std::string> named;
    ASSERT_EQ(CollectUsmNamedFiles(Path("cards"), &named), 1);
    // Names are matched to files regardless of case (layout01.USD to LAYOUT01.usd, ZZ.usd to
    // zz.USD). Where Exact.usd and EXACT.usd both exist, only the exact spelling is returned.
    // Names with a path part or naming no file yield nothing.
    EXPECT_EQ(named, (std::vector<std::string>{layout, exact, Path("cards/zz.USD")}));

    SystemLayoutFolderServices services{std::string()};
    struct Case
    {
        std::string path;
        int expected;
    };
    // A path spelt in another case than the file, layout01.usd, still counts as named.
    for (const Case& c :
         {Case{layout, 1}, Case{Path("cards/layout01.usd"), 1}, Case{exact, 1}, Case{Path("cards/zz.USD"), 1},
          Case{Path("cards/unlisted.usd"), 0}, Case{Path("x.usd"), 0}, Case{Path("cards/..\\x.usd"), 0},
          Case{Path("cards/sub/y.usd"), 0}, Case{Path("cards/missing.usd"), 0}})
        EXPECT_EQ(services.IsNamedByUsmInFolder(c.path), c.expected) << c.path;
}

// Only an index no larger than a camera set's can name a layout: one the
// size of the largest still does, one a byte larger and one of a gigabyte
// (sparse) do not, and neither is read.
TEST_F(UsmFileNamesTest, AnIndexLargerThanAnyCameraSetsNamesNothingAndIsNotRead)
{
    const std::string layout = Write("udl/PAGE0001.usd", "x");
    const std::string naming = "[HEADER]\r\nHdFilename=\"PAGE0001.usd\"\r\n";
    struct Case
    {
        const char* what;
        std::uint64_t size;
        int named;
    } cases[] = {
        {"as large as the largest camera set", kCameraSetIndexMostBytes, 1},
        {"a byte larger", kCameraSetIndexMostBytes + 1, 0},
        {"a gigabyte", std::uint64_t{1} << 30, 0},
    };
    // BytesReadSoFar returning 0 is taken to mean reads are not counted here, so the read-size
    // check could not hold.
    if (BytesReadSoFar() == 0)
        GTEST_SKIP() << "this system does not count the bytes a process reads";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten each round, so truncate starts from the short index every time.
        const std::string usm = Write("udl/PAGE_0.usm", naming);
        // Blanks after the names; a sparse file costs no disk.
        ASSERT_EQ(::truncate(usm.c_str(), static_cast<off_t>(c.size)), 0);
        const std::uint64_t before = BytesReadSoFar();
        std::vector<std::string> named;
        ASSERT_EQ(CollectUsmNamedFiles(Path("udl"), &named), 1);
        EXPECT_EQ(named, c.named ? std::vector<std::string>{layout} : std::vector<std::string>{});
        EXPECT_EQ(SystemLayoutFolderServices{std::string()}.IsNamedByUsmInFolder(layout), c.named);
        // The bytes read by both lookups must stay under four times the limit plus 1 MiB, far
        // below the gigabyte case, so that index cannot have been read.
        EXPECT_LT(BytesReadSoFar() - before, 4 * kCameraSetIndexMostBytes + (1u << 20));
    }
}

} // namespace
