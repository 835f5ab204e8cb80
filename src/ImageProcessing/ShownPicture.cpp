/*
 * Draws a rectangle of a picture into a destination image, averaging it first when it is shown
 * smaller. When the part lies inside the picture and ShownReduction reports a reduction above 1,
 * MakeShown builds an averaged copy at exactly width x height. That copy is then drawn one to one
 * instead of the original part. An optional CShownPictures holds up to kKept such copies, found
 * again by pixel serial, mask serial, part and size. If averaging fails, or the part is not
 * reduced, the original part goes straight to the stretch or masked drawing call.
 */
#include "ImageProcessing/ShownPicture.h"

#include "ImageProcessing/FittedPicture.h"
#include "Jpeg/PictureReduction.h"

#include <algorithm>

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The part averaged at the target's size, with its mask when `masked`; false
// when it cannot be made.
bool MakeShown(const CImage& picture, bool masked, const RECT& part, const SIZE& target, CImage& shown)
{
    // The rows object collects the averaged rows, and Finish turns them into the image `shown`.
    try {
        CFittedPictureRows rows;
        const CImage* mask = masked ? picture.GetMask() : nullptr;
        // A mask image keeps its value in each pixel's red byte.
        ShowPartReduced(rows, picture.GetBits(), mask ? mask->GetBits() + 2 : nullptr,
                        mask ? std::size_t(mask->GetRowBytes()) : 0, picture.GetWidth(), picture.GetHeight(),
                        part, target, 4);
        rows.Finish(shown, nullptr);
        return true;
    } catch (int) {
        shown.Release();
        return false;
    }
}

} // namespace

int DrawPictureShown(const CImage& picture, bool masked, CImage* dest, int x, int y, int width, int height,
                     const RECT& part, CShownPictures* kept)
{
    if (!dest || !picture.IsValid() || !picture.GetBits())
        return 0;
    // From here on `masked` implies HasMask, so the GetMask calls below are only reached with a
    // mask present.
    masked = masked && picture.HasMask();
    const int partWidth = part.right - part.left;
    const int partHeight = part.bottom - part.top;
    // A part outside the picture, or an empty part, is never averaged. It is passed unchanged to
    // the drawing call, which decides what to do with it.
    const bool inside = part.left >= 0 && part.top >= 0 && part.right <= picture.GetWidth() &&
                        part.bottom <= picture.GetHeight() && partWidth > 0 && partHeight > 0;
    const bool smaller = inside && width > 0 && height > 0 &&
                         ShownReduction(std::uint32_t(partWidth), std::uint32_t(partHeight),
                                        std::uint32_t(width), std::uint32_t(height)) > 1;
    const CImage* source = &picture;
    int srcX = part.left, srcY = part.top, srcWidth = partWidth, srcHeight = partHeight;
    CImage made;
    if (smaller) {
        const SIZE size{width, height};
        // A serial of 0 marks a copy made without the mask, so a masked and an unmasked drawing of
        // the same part never match each other.
        const std::uint64_t mask = masked ? picture.GetMask()->GetPixelsSerial() : 0;
        auto match = [&](const CShownPictures::Kept& k) {
            return k.pixels == picture.GetPixelsSerial() && k.mask == mask && SameRect(k.part, part) &&
                   k.size.cx == width && k.size.cy == height;
        };
        const CImage* found = nullptr;
        if (kept) {
            auto at = std::find_if(kept->m_kept.begin(), kept->m_kept.end(), match);
            if (at != kept->m_kept.end())
                found = &at->shown;
        }
        if (!found && MakeShown(picture, masked, part, size, made)) {
            found = &made;
            if (kept) {
                // Entries are appended in the order they were made, and a hit does not move its
                // entry. So when the list is full, the entry made first is the one dropped.
                if (kept->m_kept.size() == CShownPictures::kKept)
                    kept->m_kept.erase(kept->m_kept.begin());
                CShownPictures::Kept entry{picture.GetPixelsSerial(), mask, part, size, std::move(made)};
                kept->m_kept.push_back(std::move(entry));
                // `made` was moved into the entry, so `found` must point at the stored copy and
                // not at the emptied local.
                found = &kept->m_kept.back().shown;
            }
        }
        // Should averaging fail (short memory), the picture is still shown, sampled.
        if (found) {
            // The averaged copy already has the target's size, so the whole of it is drawn at
            // scale 1.
            source = found;
            srcX = srcY = 0;
            srcWidth = width;
            srcHeight = height;
        }
    }
    return masked ? source->DrawMaskedRect(dest, x, y, width, height, srcX, srcY, srcWidth, srcHeight)
                  : source->StretchBltTo(dest, x, y, width, height, srcX, srcY, srcWidth, srcHeight, SRCCOPY);
}
