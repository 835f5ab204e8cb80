/*
 * Lays out a vertical-writing line unturned. The text is decoded from UTF-8 and each character is
 * classed by VerticalFormOf. MeasureVerticalLine and PaintVerticalLine then walk the same
 * characters with the same advances, so the ink fits the measured extent exactly. Characters lying
 * across the column are drawn as plain text; the others go in a square cell under a quarter-turned
 * transform, using a HarfBuzz-found vertical alternate when asked for. DrawVerticalLine copies
 * that ink into a bottom-up CImage.
 */
#include "Layout/VerticalText.h"

#include "Core/VerticalFace.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/TextLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTransform>

#include <hb.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Character
{
    char32_t code;
    // Points into the decoded text, so it is valid only while that text lives.
    std::string_view bytes;
};

// The length comes from the lead byte alone, continuation bytes are not checked, and a sequence
// cut off by the end keeps what is left. Example: C3 A9 gives length 2, so (0xC3 & 0x1F) << 6 |
// (0xA9 & 0x3F) = 0xE9.
std::vector<Character> Decode(std::string_view text)
{
    std::vector<Character> characters;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (pos + length > text.size())
            length = text.size() - pos;
        char32_t code = length == 1 ? lead : (lead & (0x3F >> (length - 1)));
        for (std::size_t i = 1; i < length; ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
        characters.push_back(Character{code, text.substr(pos, length)});
        pos += length;
    }
    return characters;
}

QString ToQString(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The face loses its "@" and any escapement or orientation because the line is painted unturned
// and the item turns it.
QFont PlainQFont(const LOGFONT& font)
{
    LOGFONT plain = WithoutVerticalMark(font);
    plain.lfEscapement = 0;
    plain.lfOrientation = 0;
    return CImageFont(plain).GetQFont();
}

bool IsUpright(char32_t c)
{
    // Everything from 0x20000 up counts as upright; 0x2025 and 0x2026 are listed singly so that
    // TurnsInColumn can reach them.
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000 || c == 0x2025 || c == 0x2026;
}

bool TurnsInColumn(char32_t c)
{
    // Brackets, dashes, waves, ellipses and the long vowel mark among the upright characters.
    return c == 0x2025 || c == 0x2026 || (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301F) ||
           c == 0x3030 || c == 0x30A0 || c == 0x30FC || c == 0xFF08 || c == 0xFF09 || c == 0xFF0D ||
           (c >= 0xFF1A && c <= 0xFF1E) || c == 0xFF3B || c == 0xFF3D || c == 0xFF3F ||
           (c >= 0xFF5B && c <= 0xFF60) || c == 0xFFE3;
}

bool SitsInCorner(char32_t c)
{
    return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E;
}

// The font's vertical alternates, looked up by shaping one character with and
// without the 'vert' feature in the font Qt picks for it (a fallback font
// included); one shaping face per font for the whole line.
class AlternateGlyphs
{
public:
    explicit AlternateGlyphs(const QFont& font) : m_font(font) {}

    // Empty unless Qt lays the character out as one run of one glyph, and unless 'vert' gives a
    // nonzero glyph that differs from the plain one. The run uses Qt's raw font for the character
    // (a fallback included) at (0, 0), so the caller's origin places it.
    std::optional<QGlyphRun> Find(const QString& character)
    {
        QTextLayout layout(character, m_font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1)
            return std::nullopt;
        const QRawFont raw = runs.front().rawFont();
        Shaper& shaper = ShaperFor(raw);
        const std::uint32_t plain = shaper.Glyph(character, false);
        const std::uint32_t vertical = shaper.Glyph(character, true);
        if (vertical == 0 || vertical == plain)
            return std::nullopt;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes({vertical});
        run.setPositions({QPointF(0, 0)});
        return run;
    }

private:
    // The HarfBuzz face reads tables through a pointer to m_raw, so m_raw is declared first to
    // exist before the face. Copying is deleted because a copy would point at the wrong QRawFont
    // and destroy the face twice.
    class Shaper
    {
    public:
        explicit Shaper(const QRawFont& raw)
            : m_raw(raw), m_face(hb_face_create_for_tables(&Table, &m_raw, nullptr)),
              m_font(hb_font_create(m_face))
        {
        }
        Shaper(const Shaper&) = delete;
        Shaper& operator=(const Shaper&) = delete;
        ~Shaper()
        {
            hb_font_destroy(m_font);
            hb_face_destroy(m_face);
        }

        std::uint32_t Glyph(const QString& character, bool vertical)
        {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(character.utf16()),
                                static_cast<int>(character.size()), 0, static_cast<int>(character.size()));
            // Script and direction are guessed from the character; the one feature covers the
            // whole buffer, on or off.
            hb_buffer_guess_segment_properties(buffer);
            const hb_feature_t feature{HB_TAG('v', 'e', 'r', 't'), vertical ? 1u : 0u,
                                       HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
            hb_shape(m_font, buffer, &feature, 1);
            unsigned int count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            // After shaping, codepoint holds a glyph index; any glyph count other than one yields
            // 0, which Find treats as no alternate.
            const std::uint32_t glyph = count == 1 ? info[0].codepoint : 0;
            hb_buffer_destroy(buffer);
            return glyph;
        }

    private:
        // The tag's bytes, highest first, spell the table name QRawFont expects. The blob takes
        // over the heap copy and deletes it on release.
        static hb_blob_t* Table(hb_face_t*, hb_tag_t tag, void* user)
        {
            const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
            auto data = std::make_unique<QByteArray>(static_cast<const QRawFont*>(user)->fontTable(name));
            if (data->isEmpty())
                return nullptr;
            const char* bytes = data->constData();
            const auto size = static_cast<unsigned int>(data->size());
            return hb_blob_create(bytes, size, HB_MEMORY_MODE_READONLY, data.release(),
                                  [](void* owned) { delete static_cast<QByteArray*>(owned); });
        }

        QRawFont m_raw;
        hb_face_t* m_face;
        hb_font_t* m_font;
    };

    Shaper& ShaperFor(const QRawFont& raw)
    {
        const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n') +
                            QString::number(raw.pixelSize());
        // A fallback font gets its own entry, and unique_ptr keeps each shaper at a fixed address
        // as the map grows.
        std::unique_ptr<Shaper>& shaper = m_shapers[key];
        if (!shaper)
            shaper = std::make_unique<Shaper>(raw);
        return *shaper;
    }

    QFont m_font;
    std::map<QString, std::unique_ptr<Shaper>> m_shapers;
};

// Sets the colour wherever the scratch has ink, keeping the image's fourth byte.
void CopyInk(const QImage& ink, CImage& image, COLORREF color)
{
    // COLORREF keeps red in its low byte; the pixel moves it to bits 16-23, so 0x0000FF becomes
    // 0x00FF0000.
    const std::uint32_t pixel = ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
    const int width = std::min(ink.width(), image.GetWidth());
    const int height = std::min(ink.height(), image.GetHeight());
    std::uint8_t* bits = image.GetBits();
    if (!bits)
        return;
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        // Rows run bottom-up, so ink row y lands in row height-1-y, at the image's top.
        auto* to = reinterpret_cast<std::uint32_t*>(
            bits + static_cast<std::ptrdiff_t>(image.GetHeight() - 1 - y) * image.GetRowBytes());
        for (int x = 0; x < width; ++x)
            if (qAlpha(from[x]) >= 128)
                to[x] = pixel | (to[x] & 0xFF000000u);
    }
}

} // namespace

bool IsVerticalFace(const LOGFONT& font)
{
    return IsVerticalFaceName(font.lfFaceName);
}

LOGFONT WithoutVerticalMark(const LOGFONT& font)
{
    LOGFONT plain = font;
    plain.lfFaceName = PlainFaceName(font.lfFaceName);
    return plain;
}

// Only an upright character can be Turned or Corner; 0x2025 and 0x2026 pass IsUpright and then
// become Turned.
VerticalForm VerticalFormOf(char32_t c)
{
    if (!IsUpright(c))
        return VerticalForm::Across;
    if (TurnsInColumn(c))
        return VerticalForm::Turned;
    return SitsInCorner(c) ? VerticalForm::Corner : VerticalForm::Upright;
}

// An across character advances by its width, any other by the cell (a space's height). Example:
// with cell 20 and 'A' 12 wide, 'A' and one upright character measure 32 by 20.
SIZE MeasureVerticalLine(const LOGFONT& font, std::string_view text)
{
    const QFont plain = PlainQFont(font);
    const int cell = MeasureText(plain, QStringLiteral(" ")).cy;
    SIZE size{0, cell};
    for (const Character& c : Decode(text))
        size.cx +=
            VerticalFormOf(c.code) == VerticalForm::Across ? MeasureText(plain, ToQString(c.bytes)).cx : cell;
    return size;
}

void DrawVerticalLine(CImage& image, const LOGFONT& font, std::string_view text, COLORREF color,
                      VerticalAlternates alternates)
{
    const QImage ink = PaintVerticalLine(font, text, color, alternates);
    if (!ink.isNull())
        CopyInk(ink, image, color);
}

QImage PaintVerticalLine(const LOGFONT& font, std::string_view text, COLORREF color,
                         VerticalAlternates alternates)
{
    const QFont plain = PlainQFont(font);
    const SIZE extent = MeasureVerticalLine(font, text);
    if (extent.cx < 1 || extent.cy < 1)
        return {};
    const double cell = extent.cy;
    const QFontMetricsF metrics(plain);
    QImage ink(extent.cx, extent.cy, QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    AlternateGlyphs glyphs(plain);
    {
        QPainter painter(&ink);
        const bool smooth = plain.styleStrategy() & QFont::PreferAntialias;
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        painter.setRenderHint(QPainter::TextAntialiasing, smooth);
        painter.setFont(plain);
        painter.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
        int x = 0;
        for (const Character& c : Decode(text)) {
            const QString character = ToQString(c.bytes);
            const VerticalForm form = VerticalFormOf(c.code);
            const int advance = MeasureText(plain, character).cx;
            if (form == VerticalForm::Across) {
                painter.resetTransform();
                // The transform is cleared first because the previous cell may have left one.
                painter.drawText(QPointF(x, metrics.ascent()), character);
                x += advance;
                continue;
            }
            // The column's frame of this character: its cell's top-left at the origin, y running down the
            // column once the line is turned a quarter clockwise.
            painter.setTransform(QTransform(0, -1, 1, 0, x, cell));
            const QPointF origin((cell - advance) / 2.0, metrics.ascent());
            std::optional<QGlyphRun> alternate;
            // A found alternate wins over every fallback form, Upright included.
            if (alternates == VerticalAlternates::FromFont)
                alternate = glyphs.Find(character);
            if (alternate) {
                painter.drawGlyphRun(origin, *alternate);
            } else if (form == VerticalForm::Turned) {
                // Turns the glyph a further quarter clockwise about the cell's centre.
                painter.translate(cell / 2.0, cell / 2.0);
                painter.rotate(90);
                painter.translate(-cell / 2.0, -cell / 2.0);
                painter.drawText(origin, character);
            } else if (form == VerticalForm::Corner) {
                // The mark sits as far from the top and right of the cell as it sat from its bottom and left.
                const QRectF box = metrics.tightBoundingRect(character).translated(origin);
                painter.drawText(
                    origin + QPointF(cell - box.right() - box.left(), cell - box.bottom() - box.top()),
                    character);
            } else {
                painter.drawText(origin, character);
            }
            // The cell advance matches MeasureVerticalLine, keeping the ink inside the image.
            x += extent.cy;
        }
    }
    return ink;
}
