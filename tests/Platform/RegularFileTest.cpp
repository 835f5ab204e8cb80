// Files a layout names are read only when they are regular files, and asking
// for anything else (a FIFO, a socket, a device) returns at once.
#include "Platform/RegularFile.h"

#include "support/HangWatchdog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Whole file as raw bytes; a missing file gives an empty string.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// SetUp builds one entry of each kind: a regular file, a folder, a FIFO, links to the file and to
// the FIFO, and a bound Unix socket.
class RegularFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        // The explicit length 19 keeps the embedded NUL byte; without it the string would end at
        // that byte.
        std::ofstream(At("photo.jpg"), std::ios::binary) << std::string("\xFF\xD8 bytes\0of a photo", 19);
        fs::create_directory(At("folder"));
        ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
        fs::create_symlink(At("photo.jpg"), At("link-to-photo"));
        fs::create_symlink(At("pipe"), At("link-to-pipe"));
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socketFd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = At("socket");
        // The path must fit in sun_path with room for a terminator. The zero-initialised address
        // supplies that terminator, since copy writes none.
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, socketPath.size());
        // Binding is what creates the socket entry on disk.
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    void TearDown() override
    {
        // The socket file itself goes with the temporary folder.
        if (socketFd >= 0)
            ::close(socketFd);
    }

public:
    // Public so that the free function PathOf can call it.
    std::string At(const std::string& name) const { return root + "/" + name; }

protected:
    QTemporaryDir dir;
    std::string root;
    int socketFd = -1;
};

struct Refused
{
    const char* name;
    // The errno OpenRegularFile must leave for this entry.
    int error;
};

// Every kind of entry that is no regular file, with the reason given.
const Refused kRefused[] = {
    {"missing", ENOENT}, {"folder", EISDIR},      {"pipe", ENXIO},
    {"socket", ENXIO},   {"link-to-pipe", ENXIO}, {"/dev/null", ENXIO},
};

std::string PathOf(const RegularFileTest& test, const char* name)
{
    // Absolute names such as /dev/null are used as they are; all other names lie in the fixture's
    // folder.
    return name[0] == '/' ? std::string(name) : test.At(name);
}

TEST_F(RegularFileTest, EveryWayOfReadingRefusesWhatIsNoRegularFileAtOnce)
{
    for (const Refused& kind : kRefused) {
        SCOPED_TRACE(kind.name);
        const std::string path = PathOf(*this, kind.name);
        // The watchdog is given the FIFO's path, and Fired reports whether a call below waited.
        HangWatchdog watchdog(path, {At("pipe")});
        // Cleared so the check sees only what OpenRegularFile sets. link-to-pipe gives ENXIO, so
        // the link is followed to the FIFO and refused there.
        errno = 0;
        EXPECT_FALSE(OpenRegularFile(path).IsOpen());
        EXPECT_EQ(errno, kind.error);
        EXPECT_EQ(OpenRegularFileStream(path), nullptr);
        EXPECT_FALSE(ReadRegularFile(path).has_value());
        bool handed = false;
        // The callback records any call and must never run for a refused entry.
        EXPECT_FALSE(ReadRegularFileInChunks(path, [&](const char*, std::size_t) { return handed = true; }));
        EXPECT_FALSE(handed);
        EXPECT_FALSE(watchdog.Fired()) << "waited on " << path;
    }
}

TEST_F(RegularFileTest, RegularFilesAndTheUsersLinksToThemAreReadWholeAndBlocking)
{
    const std::string expected = Contents(At("photo.jpg"));
    ASSERT_EQ(expected.size(), 19u);
    for (const char* name : {"photo.jpg", "link-to-photo"}) {
        SCOPED_TRACE(name);
        const UniqueFd fd = OpenRegularFile(At(name));
        ASSERT_TRUE(fd.IsOpen());
        // The descriptor is left blocking and close-on-exec.
        EXPECT_EQ(::fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0);
        EXPECT_NE(::fcntl(fd.Get(), F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(ReadRegularFile(At(name)), expected);
        std::FILE* stream = OpenRegularFileStream(At(name));
        ASSERT_NE(stream, nullptr);
        char bytes[32] = {};
        // The 32-byte buffer is larger than the 19-byte file, so a single fread returns the whole
        // file.
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, stream), expected.size());
        std::fclose(stream);
        EXPECT_EQ(std::string(bytes, expected.size()), expected);
    }
}

TEST_F(RegularFileTest, ReadingStopsAtTheLimitAndAtTheFirstRefusedPiece)
{
    EXPECT_EQ(ReadRegularFile(At("photo.jpg"), 19), Contents(At("photo.jpg")));
    // The limit is an inclusive maximum size: 19 equals the file's size and reads, while 18 gives
    // no value.
    EXPECT_FALSE(ReadRegularFile(At("photo.jpg"), 18).has_value());
    std::ofstream(At("big"), std::ios::binary) << std::string(200000, 'x');
    std::size_t pieces = 0, bytes = 0;
    // 200000 bytes come back as more than one piece, and the sizes add up to the whole file.
    EXPECT_TRUE(ReadRegularFileInChunks(At("big"), [&](const char*, std::size_t size) {
        ++pieces;
        bytes += size;
        return true;
    }));
    EXPECT_EQ(bytes, 200000u);
    EXPECT_GT(pieces, 1u);
    pieces = 0;
    // A callback returning false stops the read after the first piece and makes the call return
    // false.
    EXPECT_FALSE(
        ReadRegularFileInChunks(At("big"), [&](const char*, std::size_t) { return ++pieces, false; }));
    EXPECT_EQ(pieces, 1u);
}

TEST_F(RegularFileTest, ACopyFromWhatIsNoRegularFileLeavesTheTargetAsItWas)
{
    // Both copy modes are tried, with the target reset to "previous" before each refused source.
    for (const CopyTarget how : {CopyTarget::Staged, CopyTarget::InPlace}) {
        for (const Refused& kind : kRefused) {
            SCOPED_TRACE(std::string(kind.name) + (how == CopyTarget::Staged ? " staged" : " in place"));
            std::ofstream(At("target"), std::ios::binary) << "previous";
            HangWatchdog watchdog(kind.name, {At("pipe")});
            EXPECT_FALSE(CopyRegularFile(PathOf(*this, kind.name), At("target"), how));
            EXPECT_FALSE(watchdog.Fired());
            EXPECT_EQ(Contents(At("target")), "previous");
        }
        SCOPED_TRACE(how == CopyTarget::Staged ? "staged" : "in place");
        // Copying through a link gives the photo's bytes in a regular file, not a link.
        EXPECT_TRUE(CopyRegularFile(At("link-to-photo"), At("target"), how));
        EXPECT_EQ(Contents(At("target")), Contents(At("photo.jpg")));
        EXPECT_FALSE(fs::is_symlink(At("target")));
    }
}

TEST_F(RegularFileTest, AScratchCopyIsWrittenNeitherIntoAFifoNorThroughALink)
{
    ASSERT_EQ(::mkfifo(At("scratch-pipe").c_str(), 0600), 0);
    fs::create_symlink(At("folder/elsewhere"), At("scratch-link"));
    HangWatchdog watchdog("scratch copy", {At("scratch-pipe")});
    // An in-place target that is a FIFO is refused without waiting on it.
    EXPECT_FALSE(CopyRegularFile(At("photo.jpg"), At("scratch-pipe"), CopyTarget::InPlace));
    EXPECT_FALSE(CopyRegularFile(At("photo.jpg"), At("scratch-link"), CopyTarget::InPlace));
    EXPECT_FALSE(watchdog.Fired());
    // The link's target was not created, so the link was not written through.
    EXPECT_FALSE(fs::exists(At("folder/elsewhere")));
    // A longer file before: the copy leaves nothing of it behind.
    std::ofstream(At("scratch"), std::ios::binary) << std::string(100, 'o');
    // The longer old content is cut off, not merely overwritten at its start.
    EXPECT_TRUE(CopyRegularFile(At("photo.jpg"), At("scratch"), CopyTarget::InPlace));
    EXPECT_EQ(Contents(At("scratch")), Contents(At("photo.jpg")));
}

} // namespace
