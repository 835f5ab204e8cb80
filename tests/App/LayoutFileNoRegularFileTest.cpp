// A layout file of any kind whose name holds a FIFO, a socket or a device is
// a file that cannot be opened: the open ends at once with its message naming
// the file, instead of waiting for good for a writer.
#include "App/support/FileKindsFakes.h"

#include "support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(LayoutFileNoRegularFileTest, EveryKindOfLayoutFileThatIsNoRegularFileEndsTheOpenAtOnceNamingIt)
{
    for (const char* extension : {".zvd", ".usd", ".usm", ".fdp"}) {
        for (const char* kind : {"fifo", "socket", "device"}) {
            SCOPED_TRACE(std::string(kind) + extension);
            RealKindsFixture f;
            const std::string path = fs::canonical(f.Work()).string() + "/ABCDEF_0" + extension;
            int s = -1;
            if (std::string(kind) == "fifo") {
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            } else if (std::string(kind) == "socket") {
                s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(path.size(), sizeof address.sun_path);
                path.copy(address.sun_path, path.size());
                ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            } else {
                fs::create_symlink("/dev/zero", path);
            }
            f.base.recorder.messages.clear();
            bool opened = true;
            {
                const HangWatchdog watchdog("the open of " + path, {path});
                opened = f.Doc().OnOpenDocument(path);
                EXPECT_FALSE(watchdog.Fired()) << "the open waited on " << path;
            }
            if (s >= 0)
                ::close(s);
            EXPECT_FALSE(opened);
            // "Could not read", as for a damaged file.
            ASSERT_EQ(f.base.MessageIds(), std::vector<int>{25});
            const QString text = f.base.recorder.messages.front().text;
            EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n") + QString::fromStdString(path)))
                << text.toStdString();
        }
    }
}

// The set's layout at a FIFO ends the open as a damaged one does: "could not
// read", naming the set.
TEST(LayoutFileNoRegularFileTest, ACameraSetWhoseLayoutIsAFifoEndsTheOpenAtOnceAsADamagedOneDoes)
{
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "damaged");
        RealKindsFixture f;
        const std::string set = fs::canonical(f.Work()).string();
        const std::string member = set + "/ABCDEF00.usd";
        if (fifo)
            ASSERT_EQ(::mkfifo(member.c_str(), 0600), 0);
        else
            std::ofstream(member, std::ios::binary) << "\x81\x82 not a layout";
        const std::string index = set + "/ABCDEF_0.usm";
        std::ofstream(index, std::ios::binary)
            << "[HEADER]\r\nHdRevision=01.00\r\nHdTitle=\"Card title\"\r\nHdComment=\"\"\r\n"
               "HdCapability=0\r\nHdClassification=00.01\r\nHdCount=1\r\nHdFilename=\"ABCDEF00.usd\"\r\n";
        f.base.recorder.messages.clear();
        bool opened = true;
        {
            const HangWatchdog watchdog("the open of the set", {member});
            opened = f.Doc().OnOpenDocument(index);
            EXPECT_FALSE(watchdog.Fired()) << "the open waited on " << member;
        }
        EXPECT_FALSE(opened);
        ASSERT_EQ(f.base.MessageIds(), std::vector<int>{25});
        const QString text = f.base.recorder.messages.front().text;
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n") + QString::fromStdString(index))) << text.toStdString();
    }
}

} // namespace
