// A layout file of any kind whose name holds a FIFO, a socket or a device is
// a file that cannot be opened: the open ends at once with its message naming
// the file, instead of waiting for good for a writer.
#include "App/support/FileKindsFakes.h"

#include "support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <QString>

#include <filesystem>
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

} // namespace
