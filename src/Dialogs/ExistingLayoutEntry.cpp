/*
 * Fills one entry of the existing-layout list from a layout file and draws its thumbnail.
 * ReadLayoutEntry resets the entry, keeps the file name and picks a reader by extension. Layout
 * scripts (.usd, .zvd) go through their header, set indexes (.usm) through the numbered name and
 * the index, and packaged frames (.fdp) through a package header that writes its thumbnail to a
 * fresh file. MakeLayoutThumbnail later turns the entry's thumbnail path into a square image,
 * transparent outside the picture.
 */
#include "Dialogs/ExistingLayoutEntry.h"

#include "Core/Files.h"
#include "Core/LocalizeScript.h"
#include "Core/Path.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/LayoutHeaderReader.h"
#include "Dialogs/LayoutListEntry.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageDC.h"
#include "Script/USMFile.h"

#include <QDir>

#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kCanvas = 60;

std::string Caption(IDialogShell& shell, int id)
{
    std::string text;
    CLocalizeScript(shell.GetLocalizeIniPath()).GetCaption(id, text);
    return text;
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

void TakeHeader(LayoutHeaderText&& header, LayoutListEntry& entry)
{
    entry.thumbnailPath = std::move(header.thumbnailPath);
    entry.title = std::move(header.title);
    entry.kindText = std::move(header.kindText);
    entry.paperOrder = header.paperOrder;
}

// The numbered set form: "_" 7th and "0" 8th character. Its thumbnail is the
// folder's "THUMB.USF", or, where the set keeps it, the one in the set's own
// folder beside its index; the folder's is named when neither exists.
void ReadSetIndexEntry(IDialogShell& shell, const std::string& path, LayoutListEntry& entry)
{
    // A name shorter than eight characters, or not in the numbered form, leaves the entry with
    // only its file name.
    const std::string name = GetFileNameFromPath(path, true);
    if (name.size() < 8 || name[6] != '_' || name[7] != '0')
        return;
    const std::string folder = GetFolderFromPath(path);
    std::string thumbnail = FindFileInFolder(folder, "THUMB.USF");
    if (thumbnail.empty())
        thumbnail = FindFileInFolder(CombinePath(folder, GetFileNameFromPath(path, false)), "THUMB.USF");
    entry.thumbnailPath = thumbnail.empty() ? CombinePath(folder, "THUMB.USF") : thumbnail;
    CUSMFile index;
    if (index.ReadIndex(path) == 1)
        entry.title = index.GetTitle();
    entry.kindText = Caption(shell, kCameraLayoutTextId);
}

// A packaged frame file's thumbnail goes into a new file "jpgXXXXXX" of the
// folder, so entries never share one.
void ReadPackageEntry(IDialogShell& shell, const std::string& path, LayoutListEntry& entry,
                      const std::string& thumbnailFolder)
{
    std::string file;
    // Without a folder, or when it cannot be made, the header reader gets an empty thumbnail
    // target.
    if (!thumbnailFolder.empty() && QDir().mkpath(QString::fromStdString(thumbnailFolder))) {
        file = CombinePath(thumbnailFolder, "jpgXXXXXX");
        // mkstemp fills in the trailing XXXXXX in place and creates the file, so the name is
        // reserved before the reader writes to it; the descriptor is closed at once.
        const int fd = mkstemp(file.data());
        if (fd < 0)
            file.clear();
        else
            close(fd);
    }
    LayoutHeaderText header;
    ReadPackageHeader(shell, path, file, header);
    // The reserved file is deleted unless the header names it as the thumbnail, so no unused file
    // is left behind.
    if (!file.empty() && header.thumbnailPath != file)
        ForceDeleteFile(file);
    TakeHeader(std::move(header), entry);
}

} // namespace

// Returns 0 for an empty path, or for a .usd or .zvd whose header cannot be read; that entry keeps
// its name and an unknown paper order. Every other path gives 1, and an unknown extension yields
// only the name.
int ReadLayoutEntry(IDialogShell& shell, const std::string& path, LayoutListEntry& entry,
                    const std::string& thumbnailFolder)
{
    if (path.empty())
        return 0;
    entry = LayoutListEntry();
    entry.paperOrder = -1;
    entry.imageIndex = -1;
    // A recent file whose header cannot be read is still listed: by its name.
    entry.fileName = GetFileNameFromPath(path, true);
    const std::string extension = GetFileExtension(path);
    if (EqualsNoCase(extension, ".usd") || EqualsNoCase(extension, ".zvd")) {
        LayoutHeaderText header;
        if (!ReadLayoutScriptHeader(shell, path, header)) {
            entry.paperOrder = LayoutListEntry::kUnknownPaperOrder;
            return 0;
        }
        TakeHeader(std::move(header), entry);
    } else if (EqualsNoCase(extension, ".usm")) {
        ReadSetIndexEntry(shell, path, entry);
    } else if (EqualsNoCase(extension, ".fdp")) {
        ReadPackageEntry(shell, path, entry, thumbnailFolder);
    }
    // A reader that found no paper order leaves it negative, and it becomes the unknown order.
    if (entry.paperOrder < 0)
        entry.paperOrder = LayoutListEntry::kUnknownPaperOrder;
    return 1;
}

QImage MakeLayoutThumbnail(const std::string& thumbnailPath)
{
    if (thumbnailPath.empty())
        return {};
    CImage picture;
    // The JPEG reader is tried first and the general reader second; a nonzero result from both
    // gives an empty image.
    if (picture.LoadJpeg(thumbnailPath) != 0 && picture.LoadFile(thumbnailPath) != 0)
        return {};
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    if (!picture.IsValid() || width <= 0 || height <= 0)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    // The longer side fills the canvas and the other keeps the ratio, centred. Example: 120 by 80
    // gives w 60, h 40, x 2, y 10, and 80 by 120 gives h 60, w 40, x 10, y 2.
    if (width > height) {
        w = kCanvas;
        h = static_cast<int>(60.0 / width * height);
        x = 2;
        y = static_cast<int>((kCanvas - h) * 0.5);
    } else {
        h = kCanvas;
        w = static_cast<int>(60.0 / height * width);
        y = 2;
        x = static_cast<int>((kCanvas - w) * 0.5);
    }
    CImage canvas;
    if (!canvas.Create(kCanvas, kCanvas) ||
        picture.StretchBltTo(&canvas, x, y, w, h, 0, 0, width, height, SRCCOPY) == 0)
        return {};
    QImage thumbnail =
        canvas.GetDC()->ToQImage(0, 0, kCanvas, kCanvas).convertToFormat(QImage::Format_ARGB32);
    // Shown only where the picture lies; the canvas cuts what runs past its edge.
    const QRect shown = QRect(x, y, w, h).intersected(thumbnail.rect());
    // Inside the shown area each pixel's alpha is forced opaque; every pixel outside it becomes
    // transparent white.
    for (int row = 0; row < kCanvas; ++row) {
        auto* line = reinterpret_cast<QRgb*>(thumbnail.scanLine(row));
        for (int column = 0; column < kCanvas; ++column)
            line[column] =
                shown.contains(column, row) ? (line[column] | 0xFF000000u) : qRgba(255, 255, 255, 0);
    }
    return thumbnail;
}
