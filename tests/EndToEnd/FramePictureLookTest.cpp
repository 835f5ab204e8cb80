// A frame picture of a photo, placed through the editor, shows the page it
// shows after the layout is saved and opened again, as the editor's document
// and as a layout of the photo-printing application: the averaged look of its
// reduced decode both times, not grain of every few pixels before the save.
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "ImageProcessing/Image.h"
#include "Jpeg/support/PhotoJpeg.h"
#include "Layout/BackgroundImageFrameItem.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

using FramePictureLookTest = ProgramTest;

// The largest difference of a colour channel between the pictures of two
// pages (where either is not the white paper) and their PSNR.
void ExpectSamePage(const CImage& got, const CImage& want)
{
    ASSERT_EQ(got.GetWidth(), want.GetWidth());
    ASSERT_EQ(got.GetHeight(), want.GetHeight());
    int largest = 0;
    double sum = 0;
    std::size_t count = 0;
    for (int y = 0; y < got.GetHeight(); ++y) {
        const std::uint8_t* a = got.GetBits() + std::size_t(y) * got.GetRowBytes();
        const std::uint8_t* b = want.GetBits() + std::size_t(y) * want.GetRowBytes();
        for (int x = 0; x < got.GetWidth(); ++x, a += 4, b += 4) {
            const auto paper = [](const std::uint8_t* p) {
                return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
            };
            if (paper(a) && paper(b))
                continue;
            for (int c = 0; c < 3; ++c) {
                const int d = int(a[c]) - int(b[c]);
                largest = std::max(largest, std::abs(d));
                sum += double(d) * d;
                ++count;
            }
        }
    }
    ASSERT_GT(count, std::size_t(100000)) << "the picture covers most of the page";
    const double psnr = sum > 0 ? 10 * std::log10(255.0 * 255.0 * double(count) / sum) : 99.0;
    EXPECT_TRUE(largest <= 2 || psnr >= 40.0) << "largest " << largest << ", " << psnr << " dB";
}

// A photo's look: smooth colours under a sensor's noise and fine detail of
// its brightness (lines one and two pixels wide, as leaves and fabric give),
// which a display shrunk by every few pixels shows as grain and moire. R, G,
// B a pixel, top row first.
std::vector<std::uint8_t> NoisyPhoto(int width, int height, std::uint32_t seed)
{
    std::vector<std::uint8_t> samples(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = double(int(seed >> 24) - 128) * 0.06 + (x % 2 ? 12 : -12) +
                                 ((x + y) % 4 < 2 ? 9 : -9);
            const double smooth = 60.0 * std::sin(x / 97.0) * std::cos(y / 133.0);
            std::uint8_t* p = &samples[(std::size_t(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(128 + smooth + noise, 0.0, 255.0)));
            p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(120 - smooth / 2 + noise, 0.0, 255.0)));
            p[2] = static_cast<std::uint8_t>(
                std::lround(std::clamp(110 + std::cos(y / 71.0) * 40 + noise, 0.0, 255.0)));
        }
    return samples;
}

TEST_F(FramePictureLookTest, AFramePictureOfAPhotoShowsTheSamePageAfterASaveAndReopen)
{
    // A camera's photo with fine noise, large enough to be shown from a decode halved.
    const std::string pictures = ScratchFolder() + "pictures";
    QDir().mkpath(QString::fromStdString(pictures));
    PhotoCoding coding;
    const std::vector<std::uint8_t> jpeg =
        EncodePhotoSamples(NoisyPhoto(1712, 1288, 5).data(), 1712, 1288, coding);
    {
        QFile file(QString::fromStdString(pictures + "/photo.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<qint64>(jpeg.size()));
    }
    const struct
    {
        SaveTarget target;
        const char* name;
    } targets[] = {{SaveTarget::EditorDocument, "editor document"},
                   {SaveTarget::SharedLayoutFolder, "shared layout"}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.name);
        StartProgram();
        NewPostcardLayout(*this);
        Choose(commands::kBackgroundTool);
        RunWithModals([&] { Drag(OnPage(0.05, 0.05), OnPage(0.95, 0.95)); }, {ChoosePicture(pictures)});
        ASSERT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
        const CImage placed = DrawnPage(Layout());
        if (t.target == SaveTarget::SharedLayoutFolder)
            SetLayoutInformation(*this, QStringLiteral("Look"), QStringLiteral("Me"),
                                 QStringLiteral("photo"));

        const std::string path =
            SaveLayout(*this, t.target, std::string("look") + char('a' + (&t - targets)));
        ASSERT_FALSE(path.empty());
        ForgetMessages(); // a registration says where it went
        StartProgram(path);
        EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
        ASSERT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
        ExpectSamePage(DrawnPage(Layout()), placed);
    }
}

} // namespace
