/*
 * Reads CImage pixels by top-down picture coordinates, counts and bounds pixels by colour, and
 * writes small 24-bit BMP files for the layout tests. PixelAt alone maps a picture row to its
 * stored row, and RgbAt, MaskAt, InkBounds, CountColor and CountMixes all read through it, so they
 * share its top-down view. EnsureGuiApplication must run before fonts are used, and it creates the
 * Qt application at most once per process. The one-colour WriteBmp24 passes its colour to the
 * per-pixel form.
 */
#include "Layout/support/LayoutTestSupport.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace layouttest {

void EnsureGuiApplication()
{
    // An existing application is reused; otherwise one is built once in static storage, because
    // QGuiApplication keeps references to argc and argv, which must outlive it.
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "layout_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

std::uint32_t PixelAt(const CImage& image, int x, int y)
{
    // Rows are stored bottom-up as 32-bit words, so picture row y lives at stored row height-1-y:
    // in a 10-row image, y 0 reads the last stored row.
    const auto* bits = image.GetBits();
    const int stride = image.GetRowBytes();
    return reinterpret_cast<const std::uint32_t*>(
        bits + static_cast<std::ptrdiff_t>(image.GetHeight() - 1 - y) * stride)[x];
}

int MaskAt(const CImage& image, int x, int y)
{
    const CImage* mask = image.GetMask();
    // The mask is read through PixelAt, so the same row flip applies; the value is bits 16 to 23
    // of its pixel.
    return static_cast<int>((PixelAt(*mask, x, y) >> 16) & 0xFF);
}

RECT InkBounds(const CImage& image, std::uint32_t ground)
{
    // The box starts inverted, so the first differing pixel sets all four edges; when no pixel
    // differs, right stays at or below left and an empty RECT is returned.
    RECT box{image.GetWidth(), image.GetHeight(), 0, 0};
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if ((PixelAt(image, x, y) & 0xFFFFFFu) != (ground & 0xFFFFFFu)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    if (box.right <= box.left)
        return RECT{};
    return box;
}

int CountColor(const CImage& image, std::uint32_t color)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if ((PixelAt(image, x, y) & 0xFFFFFFu) == (color & 0xFFFFFFu))
                ++count;
    return count;
}

int CountMixes(const CImage& image, std::uint32_t ink, std::uint32_t ground)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const std::uint32_t p = PixelAt(image, x, y);
            // The share of the ink, from the channel where the colours differ most.
            int widest = 0;
            // Picks the channel where ink and ground differ most; on a tie the earlier channel
            // stays, since only a larger difference moves widest.
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = std::abs(int((ink >> shift) & 0xFF) - int((ground >> shift) & 0xFF));
                const int w = std::abs(int((ink >> widest) & 0xFF) - int((ground >> widest) & 0xFF));
                if (d > w)
                    widest = shift;
            }
            const int g = int((ground >> widest) & 0xFF);
            const int span = int((ink >> widest) & 0xFF) - g;
            // Example: ink 0x000000, ground 0xFFFFFF and pixel 0x808080 give share
            // (128-255)/(-255), about 0.50, and every channel then expects about 255-0.50*255 =
            // 128, so the pixel counts. When span is 0 every channel agrees, so only pixels within
            // 2 of ground count.
            const double share = span == 0 ? 0.0 : double(int((p >> widest) & 0xFF) - g) / span;
            // A share up to 0.01 beyond either end is still accepted, to allow for rounding.
            bool mixes = share >= -0.01 && share <= 1.01;
            for (int shift = 0; shift < 24 && mixes; shift += 8) {
                const int gc = int((ground >> shift) & 0xFF);
                const double expected = gc + share * (int((ink >> shift) & 0xFF) - gc);
                mixes = std::abs(int((p >> shift) & 0xFF) - expected) <= 2.0;
            }
            count += mixes ? 1 : 0;
        }
    return count;
}

namespace {
// The low byte goes first, as BMP stores numbers: 0x1234 is written as 0x34 then 0x12.
void Put16(std::vector<char>& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::vector<char>& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
} // namespace

std::string WriteBmp24(const std::string& path, int width, int height, std::uint32_t rgb)
{
    return WriteBmp24(path, width, height, [rgb](int, int) { return rgb; });
}

std::string WriteBmp24(const std::string& path, int width, int height,
                       const std::function<std::uint32_t(int, int)>& rgbAt)
{
    // Each row is padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16.
    const int stride = (width * 3 + 3) / 4 * 4;
    const unsigned imageSize = static_cast<unsigned>(stride) * static_cast<unsigned>(height);
    std::vector<char> out;
    out.push_back('B');
    out.push_back('M');
    // The file size is the 54 header bytes (a 14-byte file header and a 40-byte info header) plus
    // the padded pixel rows.
    Put32(out, 54 + imageSize);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<unsigned>(width));
    // A positive height marks a bottom-up bitmap, which matches the loop below that writes the
    // bottom row first.
    Put32(out, static_cast<unsigned>(height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, imageSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The buffer is reused for every row, and only its first width*3 bytes are overwritten, so the
    // padding stays zero throughout.
    std::vector<char> row(static_cast<std::size_t>(stride), 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = rgbAt(x, y);
            // Each pixel is stored blue, green, red: the low byte of 0x00RRGGBB goes first.
            row[static_cast<std::size_t>(x) * 3] = static_cast<char>(rgb & 0xFF);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>((rgb >> 8) & 0xFF);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>((rgb >> 16) & 0xFF);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
    return path;
}

} // namespace layouttest
