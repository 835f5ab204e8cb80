// A JPEG stream is read front to back once: the codec reads its header with
// its own marker reader and hands the bytes it read to the decoder it chose,
// so that a stream that cannot go back (a pipe, a socket) reads as a file does,
// whichever decoder takes it.
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageTestSupport.h"
#include "support/FixtureFiles.h"
#include "support/JpegFileFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Memory that may be measured before it is read (a seek to the end and back)
// but not gone back in once read from; every such attempt is counted and fails.
struct ForwardOnly
{
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    bool read = false;
    int backwards = 0;
};

ssize_t ReadForward(void* cookie, char* buffer, std::size_t size)
{
    auto* s = static_cast<ForwardOnly*>(cookie);
    const std::size_t n = std::min(size, s->bytes.size() - s->at);
    std::memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    s->read = true;
    return static_cast<ssize_t>(n);
}

int SeekForward(void* cookie, off64_t* offset, int whence)
{
    auto* s = static_cast<ForwardOnly*>(cookie);
    if (s->read) {
        ++s->backwards;
        return -1;
    }
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? off64_t(s->at)
                                              : off64_t(s->bytes.size());
    s->at = static_cast<std::size_t>(base + *offset);
    *offset = off64_t(s->at);
    return 0;
}

struct FileClose
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileClose> OpenForwardOnly(ForwardOnly& state)
{
    cookie_io_functions_t functions{};
    functions.read = ReadForward;
    functions.seek = SeekForward;
    return std::unique_ptr<std::FILE, FileClose>(fopencookie(&state, "r", functions));
}

} // namespace

TEST(JpegFileOneReadTest, AStreamThatCannotGoBackReadsAsTheFile)
{
    const struct
    {
        const char* name;
        JpegFixtureKind kind;
        std::vector<std::uint8_t> sample;
    } cases[] = {
        {"grey (library)", JpegFixtureKind::Grey, {77}},
        {"colour (library)", JpegFixtureKind::Rgb, {200, 40, 90}},
        {"plain cmyk (library)", JpegFixtureKind::Cmyk, {0, 255, 128, 255}},
        {"ycck (own decoder)", JpegFixtureKind::Ycck, {0, 255, 255, 200}},
        {"cmyk without Adobe (own decoder)", JpegFixtureKind::CmykNoAdobe, {200, 60, 220, 255}},
    };
    FixtureFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = JpegFixtureSolid(c.kind, c.sample, 40, 24);
        const std::string path = folder.Path("one-read.jpg");
        WriteFixtureFile(path, bytes);
        CImage fromFile;
        ASSERT_EQ(CJpegFile().Read(path, &fromFile), 0);

        ForwardOnly state{bytes};
        auto stream = OpenForwardOnly(state);
        ASSERT_TRUE(stream);
        CImage streamed;
        EXPECT_EQ(CJpegFile().ReadStream(stream.get(), &streamed), 0);
        EXPECT_EQ(state.backwards, 0);
        ASSERT_EQ(streamed.GetWidth(), 40);
        ASSERT_EQ(streamed.GetHeight(), 24);
        for (int y = 0; y < 24; y += 5)
            for (int x = 0; x < 40; x += 7)
                EXPECT_EQ(imagetest::PixelAt(streamed, x, y), imagetest::PixelAt(fromFile, x, y))
                    << x << "," << y;
    }
}
