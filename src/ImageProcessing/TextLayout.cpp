/*
 * Lays out DrawText-style text. LayoutText converts the UTF-8 text, removes mnemonic prefixes
 * unless DT_NOPREFIX is set, and splits the text at newlines, or joins it into one line under
 * DT_SINGLELINE. Each line is measured with MeasureText and placed with AlignLine, and lines stack
 * down from rect.top by their cell heights.
 */
#include "ImageProcessing/TextLayout.h"

#include <QFontMetrics>
#include <QStringList>

SIZE MeasureText(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    // The cell height is ascent plus descent with no leading, so stacked lines touch.
    return {metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()};
}

POINT AlignLine(SIZE extent, const RECT& rect, unsigned format, int top, bool alone)
{
    POINT origin{rect.left, top};
    // Centring uses integer division: a rect 101 wide and an extent of 40 start at left + 30. A
    // line wider than the rect starts left of it.
    if (format & DT_CENTER)
        origin.x = rect.left + (rect.right - rect.left - extent.cx) / 2;
    else if (format & DT_RIGHT)
        origin.x = rect.right - extent.cx;
    // Vertical centring or bottom placement needs both DT_SINGLELINE and a sole line; otherwise
    // the line stays at `top`.
    if (alone && (format & DT_SINGLELINE) && (format & DT_VCENTER))
        origin.y = rect.top + (rect.bottom - rect.top - extent.cy) / 2;
    else if (alone && (format & DT_SINGLELINE) && (format & DT_BOTTOM))
        origin.y = rect.bottom - extent.cy;
    return origin;
}

namespace {

// "&x" shows x (its mnemonic underline is not drawn); "&&" shows "&".
QString StripPrefixes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // A trailing '&' with nothing after it is dropped.
            if (i + 1 < text.size())
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

} // namespace

std::vector<TextLine> LayoutText(const QFont& font, std::string_view text, const RECT& rect, unsigned format)
{
    QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!(format & DT_NOPREFIX))
        all = StripPrefixes(all);
    QStringList pieces;
    if (format & DT_SINGLELINE) {
        // Removing '\r' makes CRLF line ends split like LF; in single-line mode each newline
        // becomes a space.
        all.remove(u'\r');
        all.replace(u'\n', u' ');
        pieces << all;
    } else {
        all.remove(u'\r');
        pieces = all.split(u'\n');
    }
    std::vector<TextLine> lines;
    // Text without a newline counts as alone even without DT_SINGLELINE, but AlignLine also
    // requires that flag.
    const bool single = pieces.size() == 1;
    int y = rect.top;
    for (const QString& piece : pieces) {
        TextLine line;
        line.text = piece;
        line.extent = MeasureText(font, piece);
        line.origin = AlignLine(line.extent, rect, format, y, single);
        y += line.extent.cy;
        lines.push_back(line);
    }
    return lines;
}
