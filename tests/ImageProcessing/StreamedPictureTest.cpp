// A picture handed on a batch of rows at a time gives exactly what the whole
// picture gives: the fitted display copy, the 32-bit bitmap file and the rows
// the readers decode. Work shared out to the picture pool stops at its
// owner's stop request and draws what one thread draws.
#include "Core/Geometry.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/FittedPicture.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/MaskBlend.h"
#include "ImageProcessing/PicturePool.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/support/FixtureFiles.h"
#include "Jpeg/support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <thread>

namespace {

// Bottom row first, B, G, R and an alpha of every value.
std::vector<std::uint8_t> Pixels(int width, int height, unsigned seed)
{
    // The same seed gives the same bytes, so the whole-picture and batched paths see one picture.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (auto& byte : pixels)
        byte = static_cast<std::uint8_t>(random());
    return pixels;
}

std::vector<std::uint8_t> Bytes(const CImage& image)
{
    const std::uint8_t* bits = image.GetBits();
    // Copies every row at its full row width, padding included, so two pictures compare byte for
    // byte.
    return std::vector<std::uint8_t>(bits, bits + std::size_t(image.GetRowBytes()) * image.GetHeight());
}

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The fitting as it was done on the whole picture: one stretch of all its
// rows, and of its alpha plane into the mask.
void FitWhole(CImage& target, const std::vector<std::uint8_t>& pixels, int width, int height, SIZE box,
              COLORREF background, int noEnlarge)
{
    Rect into{0, 0, width, height};
    // With noEnlarge, a picture that fits the box is copied at its own size, and a larger one is
    // shrunk into a target of the fitted size at (0, 0). Without noEnlarge, the target is the
    // whole box, filled with the background, and the picture is stretched into the fitted
    // rectangle.
    if (noEnlarge && width <= box.cx && height <= box.cy) {
        ASSERT_TRUE(target.Create(width, height));
        ASSERT_GT(target.SetBitsFromBuffer(0, height, 32, pixels.data()), 0);
    } else {
        const Rect fitted = CalcAspectFitRect(width, height, box.cx, box.cy, true);
        if (noEnlarge) {
            into = {0, 0, fitted.Width(), fitted.Height()};
            ASSERT_TRUE(target.Create(into.right, into.bottom));
        } else {
            into = fitted;
            ASSERT_TRUE(target.Create(box.cx, box.cy));
            target.FillRectLTRB(0, 0, box.cx, box.cy, background);
        }
        ASSERT_GT(target.StretchDIBitsFrom(into.left, into.top, into.Width(), into.Height(), 0, 0, width,
                                           height, 32, width, height, pixels.data(), SRCCOPY),
                  0);
    }
    // The alpha plane is pulled out of the 4-byte pixels, its rows are aligned, and it is
    // stretched into the mask over the same rectangle as the colours.
    PageBuffer plane(ExtractAlphaPlane(pixels.data(), width * 4, height));
    PageBuffer aligned(AlignPlaneRows(plane.get(), width, height, 0));
    ASSERT_TRUE(target.CreateMask());
    ASSERT_GT(target.GetMask()->StretchGrayFrom(into.left, into.top, into.Width(), into.Height(), 0, 0, width,
                                                height, width, height, aligned.get(), SRCCOPY),
              0);
}

TEST(FittedPictureRowsTest, RowsInBatchesFitAsTheWholePictureFits)
{
    struct Case
    {
        int width, height;
        SIZE box;
        int noEnlarge;
        int batch;
    } cases[] = {
        {1000, 300, {800, 800}, 1, 32},  {333, 2011, {800, 800}, 1, 7},   {640, 480, {800, 800}, 1, 32},
        {801, 800, {800, 800}, 1, 1},    {1500, 1499, {400, 300}, 0, 64}, {50, 40, {300, 200}, 0, 3},
        {4000, 3000, {800, 800}, 1, 32},
    };
    // The cases reach each branch. 640 × 480 fits an 800 box and is kept, 801 × 800 misses by one
    // column and is shrunk, and 50 × 40 is enlarged into 300 × 200. Batches of 3 and 7 leave short
    // last batches of 1 and 2 rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<std::uint8_t> pixels = Pixels(c.width, c.height, 5);
        CImage expected;
        FitWhole(expected, pixels, c.width, c.height, c.box, 0x123456, c.noEnlarge);

        CFittedPictureRows rows;
        rows.Start(c.width, c.height, c.box, 0x123456, c.noEnlarge);
        // Top first: the batch's rows copied top first, as a decoder hands them.
        const std::size_t stride = std::size_t(c.width) * 4;
        std::vector<std::uint8_t> batch;
        for (int top = 0; top < c.height; top += c.batch) {
            const int count = std::min(c.batch, c.height - top);
            batch.resize(stride * count);
            // Pixels are stored bottom row first, so row top + r from the top is stored row height
            // − 1 − top − r. For 300 rows, top 0 and r 0 copy stored row 299.
            for (int r = 0; r < count; ++r)
                std::memcpy(&batch[stride * r], &pixels[stride * std::size_t(c.height - 1 - top - r)],
                            stride);
            rows.Rows(batch.data(), stride, top, count);
        }
        CImage fitted;
        double scale = -1.0;
        rows.Finish(fitted, &scale);
        ASSERT_TRUE(fitted.HasMask());
        EXPECT_EQ(fitted.GetWidth(), expected.GetWidth());
        EXPECT_EQ(fitted.GetHeight(), expected.GetHeight());
        EXPECT_TRUE(Bytes(fitted) == Bytes(expected));
        EXPECT_TRUE(Bytes(*fitted.GetMask()) == Bytes(*expected.GetMask()));

        CImage viaBuffer;
        double bufferScale = -1.0;
        // The buffer path is checked against the same expected colours; its mask is not compared.
        EXPECT_EQ(viaBuffer.SetFromRgbaBuffer(pixels.data(), c.width, c.height, &c.box, &bufferScale,
                                              0x123456, c.noEnlarge),
                  ImageFileOk);
        EXPECT_TRUE(Bytes(viaBuffer) == Bytes(expected));
        // The batched and buffer paths must report the same scale.
        EXPECT_EQ(bufferScale, scale);
    }
}

TEST(Bmp32RowWriterTest, BatchesMakeTheFileWriteRaw32Makes)
{
    FixtureFolder folder;
    const int width = 37, height = 101;
    const std::vector<std::uint8_t> pixels = Pixels(width, height, 9);
    // The whole-picture write is the reference that every batched file must equal byte for byte.
    ASSERT_EQ(CBMPFile().WriteRaw32(folder.Path("whole.bmp"), pixels.data(), width, height), ImageFileOk);
    const std::size_t stride = std::size_t(width) * 4;
    // One writer for every file in turn: each begins at its first row.
    CBmp32RowWriter writer;
    // A batch of 101 is the whole picture at once; a batch of 32 ends with 101 − 96 = 5 rows.
    for (int batch : {1, 5, 32, 101}) {
        SCOPED_TRACE(batch);
        const std::string path = folder.Path("rows.bmp");
        // The file first holds three bytes, so content left from before the open would make the
        // comparison fail.
        WriteFixtureFile(path, {1, 2, 3});
        ASSERT_TRUE(writer.Open(path, width, height));
        std::vector<std::uint8_t> rows;
        for (int top = 0; top < height; top += batch) {
            const int count = std::min(batch, height - top);
            rows.resize(stride * count);
            for (int r = 0; r < count; ++r)
                std::memcpy(&rows[stride * r], &pixels[stride * std::size_t(height - 1 - top - r)], stride);
            ASSERT_TRUE(writer.Rows(rows.data(), top, count));
        }
        ASSERT_TRUE(writer.Close());
        EXPECT_TRUE(FileBytes(path) == FileBytes(folder.Path("whole.bmp")));
    }
    // Rows out of order, or too few, never make a whole file.
    CBmp32RowWriter skipping;
    ASSERT_TRUE(skipping.Open(folder.Path("rows.bmp"), width, height));
    // Starting at row 1 instead of row 0 is refused, and Close then fails.
    EXPECT_FALSE(skipping.Rows(pixels.data(), 1, 1));
    EXPECT_FALSE(skipping.Close());
    CBmp32RowWriter short_;
    ASSERT_TRUE(short_.Open(folder.Path("rows.bmp"), width, height));
    // One row of the 101 is accepted, but Close fails because rows are missing.
    EXPECT_TRUE(short_.Rows(pixels.data(), 0, 1));
    EXPECT_FALSE(short_.Close());
    EXPECT_FALSE(CBmp32RowWriter().Open(folder.Path("missing/rows.bmp"), width, height));
}

// Collects the rows handed on, top first.
class CollectedRows : public IPictureRowsUser
{
public:
    // Records the size. For a refused picture, none.width staying 0 shows that Begin never ran.
    void Begin(const DecodedSize& size) override
    {
        width = size.width;
        height = size.height;
    }
    // Each batch must follow on from the last with no gap or overlap and hold at most kBatchRows
    // rows. Its count × width × 4 bytes are appended.
    void Rows(const std::uint8_t* rows, std::uint32_t firstRow, std::uint32_t count) override
    {
        EXPECT_EQ(firstRow, next);
        EXPECT_LE(count, CStreamingPictureAllocator::kBatchRows);
        next += count;
        topFirst.insert(topFirst.end(), rows, rows + std::size_t(count) * width * 4);
    }
    std::uint32_t width = 0, height = 0, next = 0;
    std::vector<std::uint8_t> topFirst;
};

TEST(StreamingReadTest, RowsHandedOnAreThePixelsReadBufferGives)
{
    FixtureFolder folder;
    const int width = 300, height = 203;
    const std::vector<std::uint8_t> pixels = Pixels(width, height, 3);
    std::vector<std::uint8_t> plane(std::size_t(width) * height);
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] = pixels[i * 4 + 3];
    // EFF is written with its alpha plane and JPEG without one; both then go through the same two
    // reads.
    ASSERT_EQ(CEFFFile().WriteBuffer(folder.Path("p.eff"), pixels.data(), plane.data(), width, height),
              ImageFileOk);
    ASSERT_EQ(CJpegFile().WriteBuffer(folder.Path("p.jpg"), pixels.data(), nullptr, width, height),
              ImageFileOk);
    for (const char* name : {"p.eff", "p.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.Path(name);
        std::uint8_t* raw = nullptr;
        SIZE size{};
        std::unique_ptr<CImageFile> file = CreateImageFile(*ImageFileKindForBuffer(path));
        // ReadBuffer gives the whole picture bottom row first, while ReadInto below streams it top
        // first. Top row t is therefore compared with stored row height − 1 − t.
        ASSERT_EQ(file->ReadBuffer(path, &raw, nullptr, &size, nullptr), ImageFileOk);
        const PageBuffer whole(raw);
        CollectedRows rows;
        CStreamingPictureAllocator streaming(rows);
        SIZE reported{};
        ASSERT_EQ(file->ReadInto(path, streaming, nullptr, &reported), ImageFileOk);
        // The row count is checked only after Flush.
        streaming.Flush();
        ASSERT_EQ(rows.next, std::uint32_t(height));
        const std::size_t stride = std::size_t(width) * 4;
        bool same = true;
        for (int top = 0; top < height; ++top)
            same = same && std::memcmp(&rows.topFirst[stride * top],
                                       whole.get() + stride * (height - 1 - top), stride) == 0;
        EXPECT_TRUE(same);
        // A maximum refuses the picture before any row, reporting its size.
        CollectedRows none;
        CStreamingPictureAllocator refused(none);
        // A width of 300 is over the limit of 100, so the read stops with ImageFileCancelled but
        // still reports the width.
        const SIZE maximum{100, -1};
        SIZE refusedSize{};
        EXPECT_EQ(file->ReadInto(path, refused, &maximum, &refusedSize), ImageFileCancelled);
        EXPECT_EQ(refusedSize.cx, width);
        EXPECT_EQ(none.width, 0u);
    }
}

TEST(PicturePoolTest, ATaskStopsAtItsOwnersStopRequestWhichItsOwnResetsNeverClear)
{
    // Two workers, so the task runs while the owner thread carries on.
    SetPicturePoolWorkers(2);
    ResetCancel();
    std::promise<void> started;
    std::promise<void> stopped;
    auto task = SubmitPictureTask([&] {
        ResetCancel(); // a worker's own read starting
        const bool before = CanContinue();
        // The owner requests a stop only after this signal, so before is read first. The task then
        // waits until that request has been made.
        started.set_value();
        stopped.get_future().wait();
        // Resetting inside the worker does not clear the owner's request, so CanContinue now gives
        // false.
        ResetCancel();
        return std::pair{before, CanContinue()};
    });
    started.get_future().wait();
    RequestCancel();
    stopped.set_value();
    const auto [before, after] = task.get();
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_FALSE(CanContinue()); // the owner's request stands until its own next read
    ResetCancel();
    // After the owner's own reset, a new task starts able to continue.
    EXPECT_TRUE(SubmitPictureTask([] { return CanContinue(); }).get());
    ResetPicturePool();
}

TEST(PicturePoolTest, ABandedMaskedDrawingDrawsWhatOneRowAtATimeDraws)
{
    const int width = 1500, height = 900; // above the size that is shared out
    CImage source, dest;
    ASSERT_TRUE(source.Create(width, height));
    ASSERT_TRUE(source.CreateMask());
    ASSERT_TRUE(dest.Create(width + 10, height + 20));
    std::mt19937 random(4);
    auto* src = reinterpret_cast<std::uint32_t*>(source.GetBits());
    auto* mask = reinterpret_cast<std::uint32_t*>(source.GetMask()->GetBits());
    for (int i = 0; i < width * height; ++i) {
        src[i] = random();
        // Every 7th mask value is fully opaque, every other 5th value fully clear, and the rest
        // random. Each is repeated into three channels by × 0x010101, so both ends and the middle
        // are blended.
        mask[i] = (i % 7 == 0 ? 255u : i % 5 == 0 ? 0u : random() & 0xFF) * 0x010101u;
    }
    auto* d = reinterpret_cast<std::uint32_t*>(dest.GetBits());
    for (int i = 0; i < dest.GetWidth() * dest.GetHeight(); ++i)
        d[i] = random();
    const std::vector<std::uint8_t> before = Bytes(dest);
    // Row by row through the one-row blend, the picture drawn at (7, 11).
    std::vector<std::uint8_t> expected = before;
    for (int row = 0; row < height; ++row) {
        // Both pictures are stored bottom row first. Source row r from the top, drawn at y = 11,
        // lands on stored row destHeight − 1 − (11 + r), 7 pixels in.
        const int destRow = dest.GetHeight() - 1 - (11 + row);
        auto* out =
            reinterpret_cast<std::uint32_t*>(expected.data() + std::size_t(destRow) * dest.GetRowBytes()) + 7;
        BlendMaskedRow(src + std::size_t(height - 1 - row) * width,
                       mask + std::size_t(height - 1 - row) * width, out, width);
    }
    // Zero, one and five workers must all give the row-by-row result; dest is reset to its
    // starting bytes before each draw.
    for (unsigned workers : {0u, 1u, 5u}) {
        SCOPED_TRACE(workers);
        SetPicturePoolWorkers(workers);
        std::memcpy(dest.GetBits(), before.data(), before.size());
        EXPECT_EQ(source.DrawMasked(&dest, 7, 11, width, height, 0, 0), 1);
        EXPECT_TRUE(Bytes(dest) == expected);
    }
    ResetPicturePool();
}

} // namespace
