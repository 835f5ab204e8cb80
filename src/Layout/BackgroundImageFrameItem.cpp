/*
 * A background picture item: it always stores fill placement, keeps an aspect-fixed flag after the
 * base item's data, and takes its limits and working-copy form from one static recipe.
 */
#include "Layout/BackgroundImageFrameItem.h"

#include "Core/PictureLimits.h"
#include "ImageProcessing/ImageFile.h"
#include "Platform/Archive.h"

CBackgroundImageFrameItem::CBackgroundImageFrameItem()
{
    // Limits and WorkingCopyForm both read Recipe, so they cannot disagree.
    SetLimits(Recipe());
    CImageFrameItem::SetImagePlacement(0);
}

PictureRecipe CBackgroundImageFrameItem::Recipe()
{
    return PictureRecipe{PictureRecipe::Copy::Bitmap,
                         kMinPictureSide,
                         kMinPictureSide,
                         kMaxPictureSide,
                         kMaxPictureSide,
                         -1.0};
}

void CBackgroundImageFrameItem::Serialize(CArchive& archive)
{
    CImageFrameItem::Serialize(archive);
    // The flag follows the base item's fields, so reading must run in the same order as storing.
    if (archive.IsStoring())
        archive.WriteInt32(m_aspectFixed);
    else
        m_aspectFixed = archive.ReadInt32();
}

bool CBackgroundImageFrameItem::Draw(CImage* canvas, float scale, const POINT* origin, bool force)
{
    return CImageFrameItem::Draw(canvas, scale, origin, force);
}

void CBackgroundImageFrameItem::SetImagePlacement(int /*placement*/)
{
    CImageFrameItem::SetImagePlacement(0);
}

int CBackgroundImageFrameItem::LoadImage(const std::string& path, PictureReading reading)
{
    return CImageFrameItem::LoadImage(path, reading);
}

bool CBackgroundImageFrameItem::ExportImage(const std::string& path, const std::uint8_t* pixels, int width,
                                            int height, PictureReading reading)
{
    // The working copy is written with the recipe for the requested reading, the carried picture
    // passed along.
    return WriteWorkingCopy(GetPictureRecipe(reading), path, pixels, width, height, WorkingFile(),
                            CarriedPicture());
}

CBackgroundImageFrameItem* CBackgroundImageFrameItem::CopyFrom(const CBackgroundImageFrameItem& other)
{
    CImageFrameItem::CopyFrom(other);
    SetAspectFixed(other.IsAspectFixed());
    return this;
}
