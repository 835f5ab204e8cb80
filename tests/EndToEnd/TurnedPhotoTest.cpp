// A phone's photo that records it was taken sideways, put into a photo frame
// as a user does it: shown upright, and the layout stores it upright with
// nothing left to turn, as the lossless turn of its blocks (less the partial
// blocks the turn brings to the left), about the size of the original;
// reopened, it is the same upright picture.
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/support/OrientedPictures.h"
#include "Layout/InsertImageFrameItem.h"

#include <QDir>
#include <QFile>

#include <turbojpeg.h>

#include <cstdlib>

namespace {

using TurnedPhotoTest = ProgramTest;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000; // 187 blocks of 16 and 8 rows, which the turn brings to the left
constexpr int kTrim = 8;
constexpr int kStoredWidth = kHeight - kTrim;

QByteArray AsByteArray(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The stored quadrants with a photo's fine noise, then the Exif segment that
// records orientation 6.
QByteArray SidewaysPhoto()
{
    return AsByteArray(FixtureSidewaysPhoto(kWidth, kHeight, 31, 6));
}

// The transform's quarter turn clockwise, trimmed as a lossless turn must
// be, as the reference.
QByteArray TurnedClockwise(const QByteArray& jpeg)
{
    return AsByteArray(FixtureLosslessTransform(std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()),
                                                TJXOP_ROT90, TJXOPT_TRIM));
}

// Each quadrant of the shown picture is the stored quadrant a viewer shows there.
void ExpectShownUpright(const CImage& shown)
{
    const FixtureOrientation& turn = FixtureOrientations()[5];
    ASSERT_GT(shown.GetWidth(), 0);
    ASSERT_GT(shown.GetHeight(), shown.GetWidth()) << "a sideways photo stands upright";
    for (const int ux : {shown.GetWidth() / 4, shown.GetWidth() * 3 / 4})
        for (const int uy : {shown.GetHeight() / 4, shown.GetHeight() * 3 / 4}) {
            int x = 0, y = 0;
            FixtureStoredPoint(turn, kWidth, kHeight, kTrim + ux * kStoredWidth / shown.GetWidth(),
                               uy * kWidth / shown.GetHeight(), &x, &y);
            const std::uint32_t want = FixtureQuadrantColour(kWidth, kHeight, x, y);
            // Rows bottom up, bytes blue, green, red.
            const std::uint8_t* got = shown.GetBits() +
                                      std::size_t(shown.GetHeight() - 1 - uy) * shown.GetRowBytes() +
                                      std::size_t(ux) * 4;
            EXPECT_NEAR(int(got[2]), int(want >> 16), 16) << ux << "," << uy;
            EXPECT_NEAR(int(got[1]), int((want >> 8) & 0xFF), 16) << ux << "," << uy;
            EXPECT_NEAR(int(got[0]), int(want & 0xFF), 16) << ux << "," << uy;
        }
}

const CInsertImageFrameItem* OnlyFrame(CLayoutManager& layout)
{
    const auto frames = ItemsOf<CInsertImageFrameItem>(layout);
    return frames.size() == 1 ? frames.front() : nullptr;
}

TEST_F(TurnedPhotoTest, APhotoTakenSidewaysIsStoredUprightWithoutASecondEncoding)
{
    const QString folder = QString::fromStdString(ScratchFolder()) + "phone";
    QDir().mkpath(folder);
    const QByteArray original = SidewaysPhoto();
    {
        QFile file(folder + "/IMG_0001.jpg");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(original), original.size());
    }

    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.2, 0.1), OnPage(0.6, 0.8));
    ASSERT_NE(OnlyFrame(Layout()), nullptr);
    ChooseWithModals(commands::kApplyImage, {ChoosePicture(folder.toStdString())});
    const CInsertImageFrameItem* frame = OnlyFrame(Layout());
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->GetImageFileName().empty());
    EXPECT_EQ(frame->GetPictureSize().cx, kStoredWidth);
    EXPECT_EQ(frame->GetPictureSize().cy, kWidth);
    ExpectShownUpright(*const_cast<CInsertImageFrameItem*>(frame)->GetImageBuffer1());

    const std::string path = SaveLayout(*this, SaveTarget::EditorDocument, "phone");
    ASSERT_FALSE(path.empty());
    const std::string stored = path.substr(0, path.size() - 4) + "/Image000.jpg";
    const QByteArray bytes = FileBytes(stored);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(JpegFileOrientation(stored), 1);
    EXPECT_LT(std::abs(double(bytes.size()) - double(original.size())), 0.05 * double(original.size()))
        << bytes.size() << " bytes stored for a photo of " << original.size();
    const QByteArray reference = TurnedClockwise(original);
    ASSERT_FALSE(reference.isEmpty());
    const std::string referencePath = ScratchFolder() + "reference.jpg";
    {
        QFile file(QString::fromStdString(referencePath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reference);
    }
    const FixtureDecoded got = FixtureDecodeAsStored(stored);
    const FixtureDecoded want = FixtureDecodeAsStored(referencePath);
    ASSERT_EQ(got.size.cx, kStoredWidth);
    ASSERT_EQ(got.size.cy, kWidth);
    ASSERT_EQ(want.size.cx, kStoredWidth);
    ASSERT_EQ(want.size.cy, kWidth);
    EXPECT_TRUE(std::equal(got.pixels.get(), got.pixels.get() + std::size_t(kWidth) * kStoredWidth * 4,
                           want.pixels.get()))
        << "the stored picture is not the lossless turn of the photo";

    // Opened again in a fresh program: the same upright picture, no message.
    ForgetMessages();
    StartProgram(path);
    EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
    const CInsertImageFrameItem* reopened = OnlyFrame(Layout());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetPictureSize().cx, kStoredWidth);
    EXPECT_EQ(reopened->GetPictureSize().cy, kWidth);
    ExpectShownUpright(*const_cast<CInsertImageFrameItem*>(reopened)->GetImageBuffer1());
}

} // namespace
