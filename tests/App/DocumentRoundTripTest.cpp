/*
 * Builds pages in one DocumentFixture, saves them as an editor document (a .zvd beside a folder of
 * frame images) or as a layout script (.usd), reads the file back into a second fixture and
 * compares the layouts item by item. Picture and DetailedPicture write reproducible test images.
 * DecodedPixels and ExpectShows score what a reopened frame shows against the file it was given,
 * with a peak signal-to-noise ratio over the colour bytes. Put appends items in call order, and
 * MakePhotoPage relies on that to place a frame's caption right above it. Font, dialog and shell
 * fakes register globally for their lifetime, so they are made before the page and the trip.
 */
#include "App/support/BuildFakes.h"
#include "App/support/DocumentFakes.h"

#include "App/FontCatalogue.h"
#include "Core/Files.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/ImageFile.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LayoutServices.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Layout/StringItem.h"
#include "Layout/support/DialogFakes.h"
#include "Script/UDLScript.h"
#include "Script/ZAVScript.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <typeinfo>

namespace {

// Catalogue in which Body is the only installed family, the interface face and the whole sorted
// list, so no text built from it needs a face replaced.
class BodyFont : public IFontCatalogue
{
public:
    BodyFont() { SetFontCatalogue(this); }
    ~BodyFont() override { SetFontCatalogue(nullptr); }
    bool HasOutlineFamily(std::string_view face) override { return face == "Body"; }
    std::string DefaultInterfaceFace() override { return "Body"; }
    std::vector<std::string> SortedOutlineNames() override { return {"Body"}; }
};

// A picture of its own for each name: seeded noise over a slope that runs
// another way in each channel, at an odd size, so that another picture, a
// turned or mirrored one or one with its rows or channels exchanged all show.
std::string Picture(const std::string& folder, const std::string& name, const char* format)
{
    // The width and height are both odd and unequal, so exchanging rows and columns cannot give
    // the same picture.
    QImage image(401, 299, QImage::Format_RGB888);
    // The seed comes from the name's hash, so each name gets its own noise and its own shift of
    // the slopes, from 0 to 255.
    std::uint32_t seed = static_cast<std::uint32_t>(std::hash<std::string>{}(name));
    const int shift = static_cast<int>(seed % 256);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // One linear congruential step per pixel; the top five bits minus 16 give noise from
            // -16 to 15.
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 27) - 16;
            // The slope is shifted, wrapped into 0..255 and then noised and clamped. For example,
            // a slope of 250 with a shift of 10 wraps to 4, and noise of -16 clamps it to 0.
            const auto level = [&](int slope) { return std::clamp((slope + shift) % 256 + noise, 0, 255); };
            // Red rises along x and green along y, each reaching 255 at the last column or row
            // (400·255/400), while blue falls along the diagonal.
            image.setPixel(
                x, y, qRgb(level(x * 255 / 400), level(y * 255 / 298), level(255 - (x + y) * 255 / 698)));
        }
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), format));
    return path;
}

// The pixels a picture's file decodes to, as the document reads it.
std::vector<std::uint8_t> DecodedPixels(const std::string& path, SIZE& size)
{
    // Four bytes per pixel; a failed load gives an empty vector and a zero size.
    std::uint8_t* raw = nullptr;
    size = SIZE{};
    if (LoadImageFileToBuffer(path, &raw, nullptr, &size, nullptr) != ImageFileOk)
        return {};
    const PageBuffer pixels(raw);
    return std::vector<std::uint8_t>(pixels.get(), pixels.get() + std::size_t(size.cx) * size.cy * 4);
}

// What the item shows is the picture it was given at `original`: the same
// size, and within one lossy encoding of it (the photo is carried as its bytes).
void ExpectShows(const CImageFrameItem* item, const std::string& original, double leastPsnr)
{
    // The sizes must match first, so the two vectors have the same length when the loop indexes
    // both.
    ASSERT_NE(item, nullptr);
    SIZE shownSize{}, originalSize{};
    const std::vector<std::uint8_t> shown = DecodedPixels(item->GetImageFileName(), shownSize);
    const std::vector<std::uint8_t> given = DecodedPixels(original, originalSize);
    ASSERT_FALSE(given.empty()) << original;
    ASSERT_EQ((std::array<long, 2>{shownSize.cx, shownSize.cy}),
              (std::array<long, 2>{originalSize.cx, originalSize.cy}))
        << item->GetImageFileName();
    // The sum runs over the three colour bytes of each pixel and skips every fourth byte.
    double sum = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        if (i % 4 != 3) {
            const double d = double(shown[i]) - double(given[i]);
            sum += d * d;
        }
    // given.size()·0.75 is the number of bytes summed. A zero sum would divide by zero, so
    // identical pixels score 99, which makes a threshold of 99 demand exact bytes. An average
    // squared difference of 16 scores 10·log10(65025/16) ≈ 36.1 dB.
    const double psnr = sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(given.size()) * 0.75 / sum);
    EXPECT_GE(psnr, leastPsnr) << item->GetImageFileName() << " against " << original;
}

// A picture with fine detail, which every new encoding changes a little.
std::string DetailedPicture(const std::string& folder, const std::string& name)
{
    // The fixed seed writes the same picture on every call. Red mixes x with the seed's top byte
    // and blue is seed bits alone, so any re-encoding alters it.
    QImage image(320, 240, QImage::Format_RGB888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y,
                           qRgb((x * 3 + static_cast<int>(seed >> 24)) & 0xFF, (y * 5) & 0xFF,
                                static_cast<int>((seed >> 16) & 0xFF)));
        }
    const std::string path = folder + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    return path;
}

// The first item of type T in list order, or nullptr when the layout has none.
template <class T> const T* FirstOf(CLayoutManager& layout)
{
    for (const auto& item : layout.GetItems())
        if (const auto* found = dynamic_cast<const T*>(item.get()))
            return found;
    return nullptr;
}

// The rect and visibility are set before the item is handed over. The returned pointer stays
// usable only while the layout keeps the item.
template <class T> T* Put(CLayoutManager& layout, std::unique_ptr<T> item, RECT rect, bool visible = true)
{
    T* raw = item.get();
    item->SetRect(rect);
    item->SetVisible(visible);
    EXPECT_TRUE(layout.AddItem(layout.GetItemCount(-1, -1, nullptr), std::move(item)));
    return raw;
}

// A photo layout: a text, lines (one hidden, for the editor document only),
// a file-name text over its framed photo and a background picture.
void MakePhotoPage(CLayoutManager& layout, const std::string& work, bool withHidden, bool withText)
{
    // The frame and its file-name caption are linked both ways before either goes into the layout.
    auto frame = std::make_unique<CInsertImageFrameItem>();
    CInsertImageFrameItem* owner = frame.get();
    auto macro = std::make_unique<CMacroStringItem>();
    macro->SetOwnerFrame(owner);
    macro->SetMacroKind(CMacroStringItem::KindFileName);
    owner->SetLinkedText3(macro.get());
    owner->SetShowFullPath(true);
    owner->ApplyInfoFontKey("Gothic");
    owner->SetInfoFontSize(1);
    owner->SetInfoTextColor(RGB(10, 20, 30));
    // The layout-script test builds the page without the text and without the hidden line.
    if (withText) {
        auto text = std::make_unique<CStringItem>();
        text->SetText("Hello");
        LOGFONT font;
        font.lfHeight = -24;
        font.lfWeight = 700;
        font.lfFaceName = "Body";
        text->SetLogFont(&font);
        text->SetTextColor(RGB(200, 10, 10));
        Put(layout, std::move(text), RECT{100, 500, 400, 560});
    }
    auto line = std::make_unique<CLineItem>();
    line->SetWidth(3);
    line->SetColor(RGB(1, 2, 3));
    Put(layout, std::move(line), RECT{50, 600, 450, 600});
    if (withHidden) {
        auto hidden = std::make_unique<CLineItem>();
        hidden->SetWidth(2);
        Put(layout, std::move(hidden), RECT{60, 100, 60, 300}, false);
    }
    // A frame's texts lie right above it in the list.
    Put(layout, std::move(macro), RECT{100, 420, 300, 450});
    // The frame is numbered and loaded only after its caption is in the list, so the caption
    // precedes it. With both options the order is text, line, hidden line, caption, frame,
    // background.
    owner->SetFrameNumber(1);
    EXPECT_EQ(owner->LoadImage(Picture(work, "photo.jpg", "JPG")), 0);
    Put(layout, std::move(frame), RECT{100, 100, 400, 400});
    auto back = std::make_unique<CBackgroundImageFrameItem>();
    EXPECT_EQ(back->LoadImage(Picture(work, "back.bmp", "BMP")), 0);
    Put(layout, std::move(back), RECT{10, 10, 500, 700});
}

RECT RectOf(const CLayoutItem& item)
{
    RECT r{};
    item.GetRect(&r, false);
    return r;
}

// Items are paired by index, so the build must restore their order as well as their types, boxes
// and visibility.
void ExpectSameItems(CLayoutManager& before, CLayoutManager& after)
{
    ASSERT_EQ(after.GetItemCount(-1, -1, nullptr), before.GetItemCount(-1, -1, nullptr));
    for (int i = 0; i < before.GetItemCount(-1, -1, nullptr); ++i) {
        SCOPED_TRACE(i);
        CLayoutItem& a = *before.GetItemAt(i);
        CLayoutItem& b = *after.GetItemAt(i);
        ASSERT_EQ(typeid(a), typeid(b));
        const RECT ra = RectOf(a);
        const RECT rb = RectOf(b);
        EXPECT_EQ((std::array<int, 4>{ra.left, ra.top, ra.right, ra.bottom}),
                  (std::array<int, 4>{rb.left, rb.top, rb.right, rb.bottom}));
        EXPECT_EQ(a.IsVisible(), b.IsVisible());
        // Only whether a photo frame has a file is compared, because the reopened frame reads its
        // picture from the companion folder under another path.
        if (auto* fa = dynamic_cast<CInsertImageFrameItem*>(&a)) {
            auto& fb = dynamic_cast<CInsertImageFrameItem&>(b);
            EXPECT_EQ(fa->GetFrameNumber(), fb.GetFrameNumber());
            EXPECT_EQ(fa->GetImageFileName().empty(), fb.GetImageFileName().empty());
            EXPECT_EQ(fa->GetImageRotation(), fb.GetImageRotation());
            EXPECT_EQ(fa->GetInfoFontKey(), fb.GetInfoFontKey());
            EXPECT_EQ(fa->GetInfoFontSize(), fb.GetInfoFontSize());
            EXPECT_EQ(fa->GetInfoTextColor(), fb.GetInfoTextColor());
            EXPECT_EQ(fa->ShowsFullPath(), fb.ShowsFullPath());
            // A reopened caption must point back to the reopened frame, not merely exist.
            ASSERT_EQ(fa->GetLinkedText3() != nullptr, fb.GetLinkedText3() != nullptr);
            if (fb.GetLinkedText3()) {
                EXPECT_EQ(fb.GetLinkedText3()->GetOwnerFrame(), &fb);
            }
        } else if (auto* ia = dynamic_cast<CImageFrameItem*>(&a)) {
            // Reached for backgrounds and other picture frames. The photo-frame branch comes first
            // because a CInsertImageFrameItem is also a CImageFrameItem, as ExpectShows receiving
            // one shows.
            EXPECT_FALSE(dynamic_cast<CImageFrameItem&>(b).GetImageFileName().empty());
            EXPECT_EQ(ia->GetImageMode(), dynamic_cast<CImageFrameItem&>(b).GetImageMode());
        } else if (auto* la = dynamic_cast<CLineItem*>(&a)) {
            auto& lb = dynamic_cast<CLineItem&>(b);
            // Width is compared through the same arguments on both sides.
            EXPECT_EQ(la->GetWidth(false, 0.0f), lb.GetWidth(false, 0.0f));
            EXPECT_EQ(la->GetColor(), lb.GetColor());
        } else if (auto* ma = dynamic_cast<CMacroStringItem*>(&a)) {
            auto& mb = dynamic_cast<CMacroStringItem&>(b);
            EXPECT_EQ(ma->GetMacroKind(), mb.GetMacroKind());
            EXPECT_EQ(ma->GetDirection(), mb.GetDirection());
            // A reopened caption must have found its owner frame.
            ASSERT_NE(mb.GetOwnerFrame(), nullptr);
        } else if (auto* sa = dynamic_cast<CStringItem*>(&a)) {
            auto& sb = dynamic_cast<CStringItem&>(b);
            EXPECT_EQ(sa->GetText(), sb.GetText());
            EXPECT_EQ(sa->GetTextColor(), sb.GetTextColor());
            // Both fonts must be readable before their fields are compared.
            LOGFONT fa;
            LOGFONT fb;
            ASSERT_TRUE(sa->GetLogFont(&fa));
            ASSERT_TRUE(sb.GetLogFont(&fb));
            EXPECT_EQ(fa.lfFaceName, fb.lfFaceName);
            EXPECT_EQ(fa.lfHeight, fb.lfHeight);
            EXPECT_EQ(fa.lfWeight, fb.lfWeight);
        }
    }
}

// The companion folder, named by the path without its extension, must exist before the frame
// images are exported into it. Their names are then passed to BuildZvdRecords, and 1 means success
// at each step.
void SaveZvd(CZAVEditorDoc& d, const std::string& path)
{
    ASSERT_TRUE(CreateFolderPath(d.StripExtension(path)));
    std::vector<std::string> images;
    ASSERT_EQ(d.ExportZvdFrameImages(d.StripExtension(path), &images), 1);
    CZAVScript written;
    ASSERT_EQ(d.BuildZvdRecords(written, path, &images), 1);
    ASSERT_EQ(written.Write(path), 1);
}

// Reads the script and builds the document from it; 1 means success for both.
void OpenZvd(CZAVEditorDoc& d, const std::string& path)
{
    CZAVScript read;
    ASSERT_EQ(read.Read(path), 1);
    ASSERT_EQ(d.BuildFromZvdScript(read), 1);
}

// The one frame image of a companion folder.
std::string OnlyEff(const std::string& folder)
{
    // Expects exactly one .eff image. With none it returns the folder itself, so reading it as a
    // file fails the test later.
    const QStringList found = QDir(QString::fromStdString(folder)).entryList({QStringLiteral("*.eff")});
    EXPECT_EQ(found.size(), 1) << folder;
    return found.isEmpty() ? folder : folder + "/" + found.front().toStdString();
}

QByteArray FileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // An unopened file reads as empty bytes, after the failure is recorded.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return file.readAll();
}

// Writes the page of `from` as an editor document and builds it again in `to`.
void ZvdTrip(DocumentFixture& from, DocumentFixture& to)
{
    // Always writes Trip.zvd and its Trip folder in from's work folder, then runs the same steps
    // as SaveZvd and OpenZvd with the read going into to.
    CZAVEditorDoc& d = *from.document;
    const std::string path = from.Work() + "/Trip.zvd";
    ASSERT_TRUE(CreateFolderPath(from.Work() + "/Trip"));
    std::vector<std::string> images;
    ASSERT_EQ(d.ExportZvdFrameImages(d.StripExtension(path), &images), 1);
    CZAVScript written;
    ASSERT_EQ(d.BuildZvdRecords(written, path, &images), 1);
    ASSERT_EQ(written.Write(path), 1);
    CZAVScript read;
    ASSERT_EQ(read.Read(path), 1);
    ASSERT_EQ(to.document->BuildFromZvdScript(read), 1);
}

// Writes `from`'s page as a layout script with its frame images and builds
// `to` from what is read back.
void UsdTrip(DocumentFixture& from, DocumentFixture& to)
{
    CZAVEditorDoc& d = *from.document;
    const std::string path = from.Work() + "/Trip.usd";
    ASSERT_TRUE(CreateFolderPath(from.Work() + "/Trip"));
    std::vector<std::string> images;
    ASSERT_EQ(d.ExportUsdFrameImages(d.StripExtension(path), &images, 0), 1);
    CUDLScript written;
    ASSERT_EQ(d.BuildUsdRecords(written, path, &images, 0), 1);
    ASSERT_EQ(written.Write(path), 1);
    CUDLScript read;
    ASSERT_EQ(read.Read(path), 1);
    // BuildFromLayoutScript reports success with 0, unlike BuildFromZvdScript's 1.
    ASSERT_EQ(to.document->BuildFromLayoutScript(read), 0);
}

// The full photo page on paper 3 must come back without a single message.
TEST(RoundTripTest, APhotoLayoutAsAnEditorDocument)
{
    DocumentFixture from;
    DocumentFixture to;
    RecordingView view;
    BodyFont fonts;
    ASSERT_TRUE(from.document->SetLayoutPaper(3, 0, 0, 500, false));
    MakePhotoPage(*from.document->GetLayoutManager(), from.Work(), true, true);
    ZvdTrip(from, to);
    EXPECT_TRUE(view.messages.empty());
    ExpectSameItems(*from.document->GetLayoutManager(), *to.document->GetLayoutManager());
    // The photo as its bytes; the background encoded once (about 36 dB on
    // this picture; another picture, or this one turned or mirrored, is
    // far below).
    CLayoutManager& back = *to.document->GetLayoutManager();
    // A threshold of 99 means the photo's pixels come back exactly, while the background gets the
    // margin of one lossy encoding.
    ExpectShows(FirstOf<CInsertImageFrameItem>(back), from.Work() + "/photo.jpg", 99);
    ExpectShows(FirstOf<CBackgroundImageFrameItem>(back), from.Work() + "/back.bmp", 32);
}

// Each property a user sets, on a page of its own, saved as an editor document
// and opened again. Where the records have a field the value comes back; where
// they have none the open derives it as the records let it: the shadow switch
// from a non-zero offset, the weight from the bold bit (700, else 400), and a
// frame picture's fixed aspect, a photo frame's ratio and the captions'
// settings of a frame without captions not at all.
TEST(RoundTripTest, EachPropertyComesBackFromAnEditorDocumentWhereItsRecordHasAField)
{
    // Each case builds a page with make, reads one property as text with read, and compares it
    // before the save (set) and after reopening (reopened).
    struct Case
    {
        const char* name;
        std::function<void(CLayoutManager&, const std::string& work)> make;
        std::function<std::string(CLayoutManager&)> read;
        std::string set;      // what the page holds before the save
        std::string reopened; // what the reopened page holds
    };
    // change edits the item and its font before SetLogFont, so changes to the LOGFONT take effect.
    const auto text = [](CLayoutManager& layout, std::function<void(CStringItem&, LOGFONT&)> change) {
        auto item = std::make_unique<CStringItem>();
        item->SetText("Hello");
        LOGFONT font;
        font.lfHeight = -24;
        font.lfWeight = 400;
        font.lfFaceName = "Body";
        change(*item, font);
        item->SetLogFont(&font);
        Put(layout, std::move(item), RECT{100, 500, 400, 560});
    };
    const auto firstText = [](CLayoutManager& layout) -> CStringItem& {
        return *dynamic_cast<CStringItem*>(layout.GetItemAt(0));
    };
    // Reads the switch, offset and colour as one string. RGB(1, 2, 3) is 1 + 2·256 + 3·65536 =
    // 197121.
    const auto shadow = [firstText](CLayoutManager& layout) {
        const CStringItem& item = firstText(layout);
        const POINT offset = item.GetShadowOffset();
        return std::to_string(item.HasShadow()) + " " + std::to_string(offset.x) + "," +
               std::to_string(offset.y) + " " + std::to_string(item.GetShadowColor());
    };
    const auto font = [firstText](CLayoutManager& layout) {
        LOGFONT f;
        firstText(layout).GetLogFont(&f);
        return "weight " + std::to_string(f.lfWeight) + " italic " + std::to_string(f.lfItalic);
    };
    // Throws when no photo frame exists, so GoogleTest reports the case as failed instead of
    // binding a reference to nothing.
    const auto frame = [](CLayoutManager& layout) -> CInsertImageFrameItem& {
        for (const auto& item : layout.GetItems())
            if (auto* found = dynamic_cast<CInsertImageFrameItem*>(item.get()))
                return *found;
        throw std::logic_error("no photo frame");
    };
    // RGB(10, 20, 30) is 10 + 20·256 + 30·65536 = 1971210, the colour in the expected strings.
    const auto captionSettings = [frame](CLayoutManager& layout) {
        const CInsertImageFrameItem& f = frame(layout);
        return "size " + std::to_string(f.GetInfoFontSize()) + " colour " +
               std::to_string(f.GetInfoTextColor());
    };
    // The expected strings show Aspect3x2 reading back as 1 and Aspect4x3 as 2, with -1 after
    // reopening.
    const auto aspectFrame = [](int kind) {
        return [kind](CLayoutManager& layout, const std::string&) {
            auto item = std::make_unique<CInsertImageFrameItem>();
            item->SetFrameNumber(1);
            item->SetAspectKind(kind);
            Put(layout, std::move(item), RECT{100, 100, 400, 300});
        };
    };
    // Both variants set the same caption size and colour on the frame; only withCaption adds a
    // caption that carries them.
    const auto captionFrame = [](bool withCaption) {
        return [withCaption](CLayoutManager& layout, const std::string&) {
            auto item = std::make_unique<CInsertImageFrameItem>();
            CInsertImageFrameItem* owner = item.get();
            owner->SetFrameNumber(1);
            owner->ApplyInfoFontKey("Gothic");
            owner->SetInfoFontSize(1);
            owner->SetInfoTextColor(RGB(10, 20, 30));
            if (withCaption) {
                auto caption = std::make_unique<CMacroStringItem>();
                caption->SetOwnerFrame(owner);
                caption->SetMacroKind(CMacroStringItem::KindFileName);
                owner->SetLinkedText3(caption.get());
                Put(layout, std::move(caption), RECT{100, 420, 300, 450});
            }
            Put(layout, std::move(item), RECT{100, 100, 400, 400});
        };
    };
    // Checking set before the save proves the page held the value, so a different reopened value
    // comes from the trip.
    const Case cases[] = {
        {"shadow with an offset",
         [text](CLayoutManager& l, const std::string&) {
             text(l, [](CStringItem& t, LOGFONT&) {
                 t.SetShadow(true);
                 t.SetShadowOffset(POINT{3, -2});
                 t.SetShadowColor(RGB(1, 2, 3));
             });
         },
         shadow, "1 3,-2 197121", "1 3,-2 197121"},
        // No field: the switch is read from a non-zero offset.
        {"shadow switched on at offset 0,0",
         [text](CLayoutManager& l, const std::string&) {
             text(l, [](CStringItem& t, LOGFONT&) {
                 t.SetShadow(true);
                 t.SetShadowColor(RGB(1, 2, 3));
             });
         },
         shadow, "1 0,0 197121", "0 0,0 197121"},
        {"bold italic",
         [text](CLayoutManager& l, const std::string&) {
             text(l, [](CStringItem&, LOGFONT& f) {
                 f.lfWeight = 700;
                 f.lfItalic = 1;
             });
         },
         font, "weight 700 italic 1", "weight 700 italic 1"},
        // No field: the style bits hold bold (700) only.
        {"weight 600",
         [text](CLayoutManager& l, const std::string&) {
             text(l, [](CStringItem&, LOGFONT& f) { f.lfWeight = 600; });
         },
         font, "weight 600 italic 0", "weight 400 italic 0"},
        // No field: a picture record holds no fixed-aspect switch.
        {"frame picture keeps its aspect",
         [](CLayoutManager& l, const std::string& work) {
             auto back = std::make_unique<CBackgroundImageFrameItem>();
             EXPECT_EQ(back->LoadImage(Picture(work, "back.bmp", "BMP")), 0);
             back->SetAspectFixed(true);
             Put(l, std::move(back), RECT{10, 10, 410, 310});
         },
         [](CLayoutManager& l) {
             return std::to_string(dynamic_cast<CBackgroundImageFrameItem&>(*l.GetItemAt(0)).IsAspectFixed());
         },
         "1", "0"},
        // No field: a picture record holds no ratio.
        {"photo frame held to 3:2", aspectFrame(CInsertImageFrameItem::Aspect3x2),
         [frame](CLayoutManager& l) { return std::to_string(frame(l).GetAspectKind()); }, "1", "-1"},
        {"photo frame held to 4:3", aspectFrame(CInsertImageFrameItem::Aspect4x3),
         [frame](CLayoutManager& l) { return std::to_string(frame(l).GetAspectKind()); }, "2", "-1"},
        {"captions' size and colour with a caption", captionFrame(true), captionSettings,
         "size 1 colour 1971210", "size 1 colour 1971210"},
        // No field: the captions' settings travel in the captions' records only.
        {"captions' size and colour without a caption", captionFrame(false), captionSettings,
         "size 1 colour 1971210", "size 0 colour 0"},
    };
    // Every case gets new fixtures, fakes and view, so neither pages nor messages carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentFixture from;
        DocumentFixture to;
        RecordingView view;
        BodyFont fonts;
        ASSERT_TRUE(from.document->SetLayoutPaper(3, 0, 0, 500, false));
        c.make(*from.document->GetLayoutManager(), from.Work());
        EXPECT_EQ(c.read(*from.document->GetLayoutManager()), c.set);
        ZvdTrip(from, to);
        EXPECT_TRUE(view.messages.empty());
        EXPECT_EQ(c.read(*to.document->GetLayoutManager()), c.reopened);
    }
}

// Built without the text and the hidden line, so the page holds a line, a caption, the frame and
// the background.
TEST(RoundTripTest, APhotoLayoutAsALayoutScript)
{
    DocumentFixture from;
    DocumentFixture to;
    RecordingView view;
    CZAVEditorDoc& d = *from.document;
    ASSERT_TRUE(d.SetLayoutPaper(3, 1, 0, 500, false));
    MakePhotoPage(*d.GetLayoutManager(), from.Work(), false, false);
    ASSERT_NO_FATAL_FAILURE(UsdTrip(from, to));
    EXPECT_TRUE(view.messages.empty());
    // The layout script holds no photo: the frame comes back empty.
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(d.GetLayoutManager()->GetItemAt(2));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->LoadImage(std::string()) == 0);
    frame->SetImageFileName(std::string());
    ExpectSameItems(*d.GetLayoutManager(), *to.document->GetLayoutManager());
    // The background does travel with the script, within one lossy encoding.
    ExpectShows(FirstOf<CBackgroundImageFrameItem>(*to.document->GetLayoutManager()),
                from.Work() + "/back.bmp", 32);
}

TEST(RoundTripTest, ACameraLayoutAsAnEditorDocument)
{
    DocumentFixture from;
    DocumentFixture to;
    RecordingView view;
    BodyFont fonts;
    CZAVEditorDoc& d = *from.document;
    // Starts a camera layout, whose own frame the text is placed ahead of, at index 0.
    ASSERT_TRUE(d.NewDSCLayout(1));
    CLayoutManager& layout = *d.GetLayoutManager();
    auto text = std::make_unique<CStringItem>();
    text->SetText("Card");
    LOGFONT font;
    font.lfHeight = -30;
    font.lfWeight = 400;
    font.lfFaceName = "Body";
    text->SetLogFont(&font);
    text->SetRect(RECT{100, 100, 400, 160});
    ASSERT_TRUE(layout.AddItem(0, std::move(text)));
    ZvdTrip(from, to);
    // The reopened document must be a camera layout again, not only hold the same items.
    EXPECT_TRUE(to.document->IsDSCLayout());
    EXPECT_TRUE(view.messages.empty());
    ExpectSameItems(layout, *to.document->GetLayoutManager());
}

// Keeps the last background in the list when there are several, or nullptr.
CBackgroundImageFrameItem* OnlyBackground(CZAVEditorDoc& d)
{
    CBackgroundImageFrameItem* found = nullptr;
    for (const auto& item : d.GetLayoutManager()->GetItems())
        if (auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item.get()))
            found = background;
    return found;
}

// The background is saved, reopened and saved twice more, and every stored frame image must equal
// the first byte for byte.
TEST(RoundTripTest, AnUnchangedBackgroundIsStoredByteForByteOnEverySave)
{
    DocumentFixture first;
    DocumentFixture second;
    DocumentFixture third;
    RecordingView view;
    ASSERT_TRUE(first.document->SetLayoutPaper(3, 0, 0, 500, false));
    auto back = std::make_unique<CBackgroundImageFrameItem>();
    ASSERT_EQ(back->LoadImage(DetailedPicture(first.Work(), "back.bmp")), 0);
    Put(*first.document->GetLayoutManager(), std::move(back), RECT{10, 10, 500, 700});

    const std::string one = first.Work() + "/One.zvd";
    SaveZvd(*first.document, one);
    // The first save's frame image is the reference for every later save.
    const QByteArray stored = FileBytes(OnlyEff(first.Work() + "/One"));
    ASSERT_FALSE(stored.isEmpty());
    // Reopened and saved twice, once under another name and once in place.
    OpenZvd(*second.document, one);
    const std::string two = second.Work() + "/Two.zvd";
    SaveZvd(*second.document, two);
    EXPECT_EQ(FileBytes(OnlyEff(second.Work() + "/Two")), stored);
    SaveZvd(*second.document, two);
    EXPECT_EQ(FileBytes(OnlyEff(second.Work() + "/Two")), stored);
    EXPECT_TRUE(view.messages.empty());

    // A changed mask is encoded anew and comes back with the change.
    CBackgroundImageFrameItem* reopened = OnlyBackground(*second.document);
    ASSERT_NE(reopened, nullptr);
    // The background's mask is read and written as raw 32-bit pixels from its own file,
    // GetImageFileName2.
    CBMPFile bmp;
    std::uint8_t* raw = nullptr;
    SIZE size{};
    ASSERT_EQ(bmp.ReadRaw32(reopened->GetImageFileName2(), &raw, &size), 0);
    PageBuffer pixels(raw);
    // One row of the mask turned over, as the transparency dialog would.
    for (int x = 0; x < size.cx; ++x)
        pixels.get()[x * 4 + 3] ^= 0xFF;
    // XOR with 0xFF turns each fourth byte v of the first row into 255 - v. turned is the first
    // pixel's new value and kept is the same byte of the last row, which was left alone.
    const int turned = pixels.get()[3];
    // The byte offset of the last row's first fourth byte. For a mask 320 wide and 240 high it is
    // 320·4·239 + 3 = 305923.
    const std::size_t lastRow = static_cast<std::size_t>(size.cx) * 4 * (size.cy - 1) + 3;
    const int kept = pixels.get()[lastRow];
    ASSERT_EQ(bmp.WriteRaw32(reopened->GetImageFileName2(), pixels.get(), size.cx, size.cy), 0);
    const std::string three = third.Work() + "/Three.zvd";
    SaveZvd(*second.document, three);
    const std::string changed = OnlyEff(third.Work() + "/Three");
    EXPECT_NE(FileBytes(changed), stored);
    std::uint8_t* readBack = nullptr;
    SIZE readSize{};
    ASSERT_EQ(CEFFFile().ReadBuffer(changed, &readBack, nullptr, &readSize, nullptr), 0);
    PageBuffer decoded(readBack);
    ASSERT_EQ(readSize.cx, size.cx);
    // A tolerance of 48 absorbs the lossy encoding. Because turned and kept must differ by more
    // than 200, the two checks cannot both pass on a mask that lost the change.
    EXPECT_NEAR(decoded.get()[3], turned, 48);
    EXPECT_NEAR(decoded.get()[lastRow], kept, 48);
    EXPECT_GT(std::abs(turned - kept), 200);
}

// The items ask the document's texts for their fonts, as in the program.
class ShellOver : public ILayoutShell
{
public:
    // Registers globally for its lifetime, with no active document and the fixture's localisation
    // file, which the items read their fonts from.
    explicit ShellOver(std::string ini) : m_ini(std::move(ini)) { SetLayoutShell(this); }
    ~ShellOver() override { SetLayoutShell(nullptr); }
    ILayoutDocument* GetActiveEditorDoc() override { return nullptr; }
    std::string GetLocalizeIniPath() override { return m_ini; }

private:
    std::string m_ini;
};

// A photo frame whose three texts were switched on in the image-information
// dialog, with a face of the list and the larger size.
CInsertImageFrameItem* FrameWithCaptions(CZAVEditorDoc& d, dialogtest::FakeDialogs& dialogs,
                                         const std::string& work)
{
    // Adds a loaded photo frame, then lets the fake dialog switch on all four displays with a
    // face, size 1 and a colour, and applies them through EditImageInfo.
    CLayoutManager& layout = *d.GetLayoutManager();
    auto made = std::make_unique<CInsertImageFrameItem>();
    CInsertImageFrameItem* frame = made.get();
    frame->SetFrameNumber(1);
    EXPECT_EQ(frame->LoadImage(Picture(work, "photo.jpg", "JPG")), 0);
    Put(layout, std::move(made), RECT{100, 100, 400, 400});
    dialogs.editInfo = [](ImageInfoValues& v) {
        v.showDateTime = true;
        v.showExposureTime = true;
        v.showISO = true;
        v.showFileName = true;
        v.fontFace = "IPAMincho";
        v.fontSize = 1;
        // The colour goes through the int field as RGB(200, 30, 40).
        v.infoValue = static_cast<int>(RGB(200, 30, 40));
    };
    EXPECT_TRUE(layout.EditImageInfo(frame));
    return frame;
}

void ExpectCaptions(CLayoutManager& layout)
{
    // Exactly three caption items must exist; if there are several photo frames, the last one in
    // the list is checked.
    ASSERT_EQ(layout.GetItemCount(-1, -1, &IsKindOf<CMacroStringItem>), 3);
    CInsertImageFrameItem* frame = nullptr;
    for (const auto& item : layout.GetItems())
        if (auto* found = dynamic_cast<CInsertImageFrameItem*>(item.get()))
            frame = found;
    ASSERT_NE(frame, nullptr);
    // The face chosen as IPAMincho is held as the key Mincho, with the full name kept beside it.
    EXPECT_EQ(frame->GetInfoFontKey(), "Mincho");
    EXPECT_EQ(frame->GetInfoFontName(), "IPAMincho");
    EXPECT_EQ(frame->GetInfoFontSize(), 1);
    EXPECT_EQ(frame->GetInfoTextColor(), RGB(200, 30, 40));
    EXPECT_TRUE(frame->ShowsExposureTime());
    EXPECT_TRUE(frame->ShowsISO());
    // The F-number display was never switched on in the dialog and must stay off.
    EXPECT_FALSE(frame->ShowsFNumber());
    CMacroStringItem* texts[] = {frame->GetLinkedText1(), frame->GetLinkedText2(), frame->GetLinkedText3()};
    // Caption kind 0 must be the first linked text, kind 1 the second and kind 2 the third, each
    // owned by the frame.
    for (int kind = 0; kind < 3; ++kind) {
        ASSERT_NE(texts[kind], nullptr) << kind;
        EXPECT_EQ(texts[kind]->GetOwnerFrame(), frame);
        EXPECT_EQ(texts[kind]->GetMacroKind(), kind);
    }
}

// The three captions made through the dialog must survive an editor-document trip with their
// settings and links.
TEST(RoundTripTest, CaptionsMadeInTheEditorReadBackWholeFromAnEditorDocument)
{
    DocumentFixture from;
    DocumentFixture to;
    ShellOver shell(from.host.localizeIniPath);
    dialogtest::FakeDialogs dialogs;
    RecordingView view;
    ASSERT_TRUE(from.document->SetLayoutPaper(3, 0, 0, 500, false));
    FrameWithCaptions(*from.document, dialogs, from.Work());
    ZvdTrip(from, to);
    EXPECT_TRUE(view.messages.empty());
    ExpectCaptions(*to.document->GetLayoutManager());
}

TEST(RoundTripTest, CaptionsMadeInTheEditorReadBackWholeFromALayoutScript)
{
    DocumentFixture from;
    DocumentFixture to;
    ShellOver shell(from.host.localizeIniPath);
    dialogtest::FakeDialogs dialogs;
    RecordingView view;
    CZAVEditorDoc& d = *from.document;
    ASSERT_TRUE(d.SetLayoutPaper(3, 0, 0, 500, false));
    FrameWithCaptions(d, dialogs, from.Work());
    // The same captions must survive a layout-script trip; the fatal-failure check stops the test
    // if the trip itself failed.
    ASSERT_NO_FATAL_FAILURE(UsdTrip(from, to));
    EXPECT_TRUE(view.messages.empty());
    ExpectCaptions(*to.document->GetLayoutManager());
}

} // namespace
