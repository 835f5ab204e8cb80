// A picture's name that holds a FIFO, a socket or a device is a picture that
// cannot be opened, for every reader and every way of reading it, and the
// reader says so at once instead of waiting for a writer.
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "Platform/PageAllocator.h"

#include "support/HangWatchdog.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One reader entry point under test, run on each of its listed extensions against each of the
// three kinds of special file made in the test.
struct Reading
{
    const char* name;
    // The extensions it reads.
    std::vector<std::string> extensions;
    // Calls the reader on a path and returns its result code. It frees anything the call handed
    // back, so the many reads in the loop keep nothing.
    std::function<int(const std::string& path)> read;
    // What it answers for a file that cannot be opened.
    int cannotBeOpened = ImageFileOpenFailed;
};

// Uses a fresh CImage for each read, so no picture or state carries over from the previous reader.
int Loaded(const std::string& path, const std::function<int(CImage&, const std::string&)>& load)
{
    CImage image;
    return load(image, path);
}

// kAll has seven extensions and kScaled has six, all but .tga. These counts feed the total checked
// at the end of the test.
const std::vector<std::string> kAll = {".bmp", ".jpg", ".jpeg", ".tif", ".tiff", ".eff", ".tga"};
const std::vector<std::string> kScaled = {".bmp", ".jpg", ".jpeg", ".tif", ".tiff", ".eff"};

std::vector<Reading> Readings()
{
    return {
        {"LoadFile", kAll,
         [](const std::string& p) { return Loaded(p, [](CImage& i, auto& q) { return i.LoadFile(q); }); }},
        {"LoadFileScaled", kScaled,
         [](const std::string& p) {
             return Loaded(p, [](CImage& i, auto& q) {
                 SIZE size{};
                 double scale = 0;
                 return i.LoadFileScaled(q, 64, 64, &size, &scale, 0xFFFFFF, 0, nullptr);
             });
         }},
        {"LoadImageFileToBuffer", kScaled,
         [](const std::string& p) {
             std::uint8_t* pixels = nullptr;
             std::uint8_t* plane = nullptr;
             SIZE size{};
             // Both buffers are freed whatever the result, so a read that filled one before
             // failing still gives it back.
             const int result = LoadImageFileToBuffer(p, &pixels, &plane, &size, nullptr);
             PageFree(pixels);
             PageFree(plane);
             return result;
         }},
        {"LoadJpeg",
         {".jpg"},
         [](const std::string& p) { return Loaded(p, [](CImage& i, auto& q) { return i.LoadJpeg(q); }); }},
        {"LoadExifThumbnail",
         {".jpg"},
         [](const std::string& p) {
             return Loaded(p, [](CImage& i, auto& q) { return i.LoadExifThumbnail(q); });
         }},
        {"LoadEffThumbnail",
         {".eff"},
         [](const std::string& p) {
             return Loaded(p, [](CImage& i, auto& q) { return i.LoadEffThumbnail(q); });
         },
         // Its header is read first, and any failure there is a failed check.
         ImageFileCheckFailed},
        {"LoadBmpWithMask",
         {".bmp"},
         [](const std::string& p) {
             return Loaded(p, [](CImage& i, auto& q) { return i.LoadBmpWithMask(q); });
         }},
        {"ReadRaw32",
         {".bmp"},
         [](const std::string& p) {
             std::uint8_t* pixels = nullptr;
             SIZE size{};
             const int result = CBMPFile().ReadRaw32(p, &pixels, &size);
             PageFree(pixels);
             return result;
         }},
    };
}

class PictureNoRegularFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string At(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    QTemporaryDir dir;
};

TEST_F(PictureNoRegularFileTest, EveryReaderGivesCannotBeOpenedAtOnceForAFifoASocketOrADevice)
{
    std::vector<int> sockets;
    int made = 0;
    for (const std::string& extension : kAll) {
        const std::string fifo = At("fifo" + extension);
        // Nothing ever opens the FIFO for writing, so a reader whose open blocks would wait for
        // good. The watchdog below turns that into a failure instead of a stuck test.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string socketPath = At("sock" + extension);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        sockets.push_back(s);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zero-initialised and the path is shorter than sun_path. Copying the path
        // without its terminator therefore still leaves a terminated name.
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        // The device name is a symbolic link to /dev/zero, so opening it reaches a character
        // device.
        fs::create_symlink("/dev/zero", At("device" + extension));
    }
    std::vector<std::string> fifos;
    for (const std::string& extension : kAll)
        fifos.push_back(At("fifo" + extension));
    for (const Reading& reading : Readings()) {
        for (const std::string& extension : reading.extensions) {
            for (const char* kind : {"fifo", "sock", "device"}) {
                const std::string path = At(kind + extension);
                SCOPED_TRACE(std::string(reading.name) + " " + kind + extension);
                // The watchdog lives only for this one read, is labelled with the reader and path,
                // and is given every FIFO made above.
                HangWatchdog watchdog(reading.name + (" " + path), fifos);
                EXPECT_EQ(reading.read(path), reading.cannotBeOpened);
                EXPECT_FALSE(watchdog.Fired()) << "waited on " << path;
                ++made;
            }
        }
    }
    // Worked count: three kinds times (7 for LoadFile, 6 for each of the two scaled readers, 1 for
    // each of the five single-extension readers) = 3 × 26 = 78. A reader or extension that is
    // silently skipped shows up here.
    EXPECT_EQ(made, 3 * (7 + 6 + 6 + 1 + 1 + 1 + 1 + 1));
    // The sockets stay bound through every read and are closed only at the end.
    for (const int s : sockets)
        ::close(s);
}

} // namespace
