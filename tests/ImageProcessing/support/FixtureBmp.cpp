/*
 * Builds BMP files in memory and gives each pixel's expected colour. FixtureBmp writes the file
 * header, then one of three info headers chosen by headerSize (12, 16, or any other size from 40
 * up), then the palette, an optional gap and the pixel rows. Palette colours come from
 * FixtureBmpPaletteEntry and indices from FixtureBmpIndex, so FixtureBmpPixel can predict what a
 * reader should show from the same formulas used to write the file.
 */
#include "ImageProcessing/support/FixtureBmp.h"

FixturePixel FixtureBmpPaletteEntry(int i)
{
    // Components i*7+1, 255-i and i*13, each cut to a byte, plus 0; for example, i = 40 gives 25,
    // 215 and 8.
    return {static_cast<std::uint8_t>(i * 7 + 1), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i * 13), 0};
}

int FixtureBmpIndex(const FixtureBmpOptions& o, int x, int y)
{
    const int full = 1 << o.bits;
    const int declared = o.colorsUsed ? o.colorsUsed : full;
    // Indices stay below the palette entries actually written; for example, 4 bits with
    // paletteEntries 5 gives used 5, and then (2, 1) maps to 11 % 5 = 1.
    const int used = o.paletteEntries > 0 && o.paletteEntries < declared ? o.paletteEntries : declared;
    return (x * 3 + y * 5) % used;
}

FixturePixel FixtureBmpPixel(const FixtureBmpOptions& o, int x, int y)
{
    if (o.bits <= 8)
        return FixtureBmpPaletteEntry(FixtureBmpIndex(o, x, y));
    // Above 8 bits there is no palette: the colour comes from FixturePattern, and alpha is
    // x*40+y*9 cut to a byte.
    FixturePixel p = FixturePattern(x, y);
    p.a = static_cast<std::uint8_t>(x * 40 + y * 9);
    return p;
}

std::vector<std::uint8_t> FixtureBmp(const FixtureBmpOptions& o)
{
    // The 12-byte core header means 3-byte palette entries and a 16-bit width and height.
    const bool core = o.headerSize == 12;
    const int full = o.bits <= 8 ? 1 << o.bits : 0;
    // A negative paletteEntries takes colorsUsed, or else the full 2^bits.
    const int entries = o.paletteEntries >= 0 ? o.paletteEntries : (o.colorsUsed ? o.colorsUsed : full);
    const int entrySize = core ? 3 : 4;
    // Rows are padded to 4 bytes; for example, width 5 at 24 bits gives (120+31)/32*4 = 16.
    const std::size_t stride = (static_cast<std::size_t>(o.width) * o.bits + 31) / 32 * 4;
    std::vector<std::uint8_t> rows;
    if (o.compression != 0) {
        // Compressed pixel data is used as given.
        rows = o.rle;
    } else {
        rows.assign(stride * o.height, 0);
        for (int r = 0; r < o.height; ++r) {
            // Bottom-up unless topDown: file row r holds picture row height-1-r.
            const int y = o.topDown ? r : o.height - 1 - r;
            std::uint8_t* row = &rows[r * stride];
            for (int x = 0; x < o.width; ++x) {
                const FixturePixel p = FixtureBmpPixel(o, x, y);
                switch (o.bits) {
                case 1:
                    row[x / 8] |= static_cast<std::uint8_t>(FixtureBmpIndex(o, x, y) << (7 - x % 8));
                    break;
                case 4:
                    row[x / 2] |= static_cast<std::uint8_t>(FixtureBmpIndex(o, x, y) << (x % 2 ? 0 : 4));
                    break;
                case 8:
                    row[x] = static_cast<std::uint8_t>(FixtureBmpIndex(o, x, y));
                    break;
                case 16:
                    row[x * 2] = p.b;
                    row[x * 2 + 1] = p.g & 0x7F;
                    break;
                case 24:
                    row[x * 3] = p.b;
                    row[x * 3 + 1] = p.g;
                    row[x * 3 + 2] = p.r;
                    break;
                case 32:
                    row[x * 4] = p.b;
                    row[x * 4 + 1] = p.g;
                    row[x * 4 + 2] = p.r;
                    row[x * 4 + 3] = p.a;
                    break;
                }
            }
        }
    }
    const std::uint32_t offset = 14 + o.headerSize + entries * entrySize + o.gapBeforePixels;
    FixtureBytes b;
    b.U8('B').U8('M').U32(offset + static_cast<std::uint32_t>(rows.size())).U16(0).U16(0);
    // offsetBack moves the stored pixel offset below where the pixels really start.
    b.U32(offset - static_cast<std::uint32_t>(o.offsetBack));
    if (core) {
        b.U32(12).U16(o.width).U16(o.height).U16(1).U16(o.bits);
    } else if (o.headerSize == 16) {
        b.U32(16).I32(o.width).I32(o.topDown ? -o.height : o.height).U16(1).U16(o.bits);
    } else {
        b.U32(o.headerSize).I32(o.width).I32(o.topDown ? -o.height : o.height).U16(1).U16(o.bits);
        b.U32(o.compression).U32(static_cast<std::uint32_t>(rows.size())).I32(2835).I32(2835);
        // The important-colours count is 0, and zeros pad the header out to headerSize.
        b.U32(o.colorsUsed).U32(0).Zeros(o.headerSize - 40);
    }
    for (int i = 0; i < entries; ++i) {
        const FixturePixel p = FixtureBmpPaletteEntry(i);
        b.U8(p.b).U8(p.g).U8(p.r);
        if (!core)
            b.U8(o.paletteReserved);
    }
    b.Zeros(o.gapBeforePixels).Raw(rows);
    return b.Bytes();
}
