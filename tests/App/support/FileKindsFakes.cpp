/*
 * A stepping file system that fails the n-th call of a chosen sort and can show the quirks of
 * other volumes (remounts, refused moves and links, no modes), a package kit that wraps the real
 * frame-file kit and records or fails each call, and helpers that build a photo page and read
 * folders back. RealKindsFixture joins them: its DocumentFileKinds is built from the kit's factory
 * and the failing file system, and its document uses the base fixture's host, services and UI with
 * these kinds. A test arms FailAt, saves or opens, then checks Failed, Calls and the files with
 * ReadTree or NamesIn.
 */
#include "App/support/FileKindsFakes.h"

#include "App/support/SaveKinds.h"

#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Layout/StringItem.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The sort of the seam's call.
FailingSaveFileSystem::Step SortOf(std::string_view call)
{
    using F = FailingSaveFileSystem;
    // Calls named here are grouped into sorts; any call not named is None and never counts toward
    // a failure.
    static const std::map<std::string_view, F::Step> sorts = {{"MakeFolderAt", F::MakeFolderStep},
                                                              {"MakePlainFolderAt", F::MakeFolderStep},
                                                              {"RenameAt", F::RenameStep},
                                                              {"DeleteTreeAt", F::DeleteStep},
                                                              {"RemoveAt", F::DeleteStep},
                                                              {"SyncTreeAt", F::SyncStep},
                                                              {"SyncFolderAt", F::SyncStep},
                                                              {"WriteNewAt", F::JournalStep},
                                                              {"RenameNoReplaceAt", F::JournalStep},
                                                              {"LinkAt", F::JournalStep},
                                                              {"MarkAt", F::MarkStep},
                                                              {"MakeFolder", F::MakeFolderStep},
                                                              {"Open", F::WriteOpenStep},
                                                              {"Write", F::WriteBytesStep},
                                                              {"Sync", F::WriteSyncStep},
                                                              {"Rename", F::WriteRenameStep}};
    const auto sort = sorts.find(call);
    return sort == sorts.end() ? F::None : sort->second;
}

bool IsWritersSort(FailingSaveFileSystem::Step step)
{
    // Rests on the enum's order: every sort from WriteOpenStep on is the atomic writer's, so a new
    // writer sort must go after it and any other sort before it.
    return step >= FailingSaveFileSystem::WriteOpenStep;
}

} // namespace

FailingSaveFileSystem::FailingSaveFileSystem()
{
    // A full volume, as the writers meet it most.
    Refuse([this](const TakenStep& step) { return IsWritersSort(SortOf(step.call)) && Fails(step); }, ENOSPC);
    Refuse([this](const TakenStep& step) { return !IsWritersSort(SortOf(step.call)) && Fails(step); });
}

bool FailingSaveFileSystem::Fails(const TakenStep& step)
{
    // The counter rises only for calls of the chosen sort that pass the path filter, and only the
    // call that brings it to n fails. Example: FailAt(RenameStep, 2): the first rename makes it 1
    // and passes, the second makes it 2 and fails, a third makes it 3 and passes again.
    if (m_step == None || SortOf(step.call) != m_step ||
        (!failOnlyWhere.empty() && (step.path + " " + step.to).find(failOnlyWhere) == std::string::npos) ||
        ++m_calls != m_failAt)
        return false;
    m_failed = true;
    return true;
}

void FailingSaveFileSystem::FailAt(Step step, int n)
{
    // The writer's calls are stepped only while a writer sort is chosen.
    StepWrites(IsWritersSort(step));
    m_step = step;
    m_failAt = n;
    // Each FailAt counts afresh, and Failed speaks only of this arming.
    m_calls = 0;
    m_failed = false;
}

int FailingSaveFileSystem::RenameNoReplaceAt(SaveStep kind, const SaveEntry& from, const SaveEntry& to)
{
    // The refused move is never handed to the stepping fake, so nothing is moved.
    return refuseNoReplace ? EINVAL : SteppingFileSystem::RenameNoReplaceAt(kind, from, to);
}

int FailingSaveFileSystem::LinkAt(SaveStep kind, const SaveEntry& from, const SaveEntry& to)
{
    return refuseLinks ? EPERM : SteppingFileSystem::LinkAt(kind, from, to);
}

int FailingSaveFileSystem::StatusAt(SaveStep kind, const SaveEntry& entry, struct stat& status)
{
    // An error from the stepping fake goes through unchanged; the quirks below apply only to a
    // status that was read.
    if (const int error = SteppingFileSystem::StatusAt(kind, entry, status); error != 0)
        return error;
    if (modesIgnored) {
        // The file-type bits stay and the permission bits become 0777.
        status.st_mode = (status.st_mode & S_IFMT) | 0777;
        status.st_uid = mountOwner;
        status.st_gid = mountOwner;
    }
    // Applied after the mount owner, so an owner set for a path wins over it.
    if (const auto owner = owners.find(PathOf(entry)); owner != owners.end())
        status.st_uid = owner->second;
    if (m_mount != 0) {
        // Example: Mount(2) adds 0x20000 to the device number and XORs the inode with twice
        // 0x5bd1e995 (wrapping as unsigned); with `sameDevice` only the inode changes, and
        // Mount(0) leaves both.
        if (!sameDevice)
            status.st_dev = static_cast<dev_t>(status.st_dev + 0x10000u * m_mount);
        status.st_ino = static_cast<ino_t>(status.st_ino ^ (0x5bd1e995u * m_mount));
    }
    return 0;
}

bool FailingSaveFileSystem::KeepsInodeNumbers(const std::string& path)
{
    // Inodes count as kept only when both this fake and the base say so.
    return inodesKept && ISaveFileSystem::KeepsInodeNumbers(path);
}

int FailingSaveFileSystem::ChangeModeAt(SaveStep kind, const SaveEntry& entry, mode_t mode)
{
    // The mode passed on is replaced, so a changed entry still reads 0777 afterwards.
    return SteppingFileSystem::ChangeModeAt(kind, entry, modesIgnored ? 0777 : mode);
}

bool FailingSaveFileSystem::KeepsPermissionsAt(int folder)
{
    return !modesIgnored && ISaveFileSystem::KeepsPermissionsAt(folder);
}

namespace {

class RecordingKit : public IPackageKit
{
public:
    // Each kit the factory makes wraps a fresh real kit, while all of them share one KitCalls.
    explicit RecordingKit(KitCalls& calls) : m_calls(calls), m_real(MakeFramePackageKit()) {}

    int Package(const std::vector<std::string>& layouts, const std::string& package) override
    {
        // Every method first records its name; a set code answers instead of the real kit.
        if (const auto code = Call("Package"))
            return *code;
        // With `packageWritesNothing` the real kit is never called and 0 is answered.
        return m_calls.packageWritesNothing ? 0 : m_real->Package(layouts, package);
    }
    int PackageDSC(const std::string& index, const std::string& package) override
    {
        if (const auto code = Call("PackageDSC"))
            return *code;
        return m_real->PackageDSC(index, package);
    }
    int Open(const std::string& package) override
    {
        if (const auto code = Call("Open"))
            return *code;
        return m_real->Open(package);
    }
    int GetClassification(std::int8_t& classification) override
    {
        if (const auto code = Call("GetClassification"))
            return *code;
        const int result = m_real->GetClassification(classification);
        // The set value replaces the real one only when the real call succeeded; a failing result
        // goes through as it is.
        if (result == 0 && m_calls.classification)
            classification = *m_calls.classification;
        return result;
    }
    int GetLayoutFileName(int layout, std::string& name) override
    {
        if (const auto code = Call("GetLayoutFileName"))
            return *code;
        const int result = m_real->GetLayoutFileName(layout, name);
        if (result == 0 && m_calls.layoutName)
            name = *m_calls.layoutName;
        return result;
    }
    int GetIndexFileName(std::string& name) override
    {
        if (const auto code = Call("GetIndexFileName"))
            return *code;
        return m_real->GetIndexFileName(name);
    }
    int Unpackage(const std::string& package, const std::string& folder, int& warning) override
    {
        if (const auto code = Call("Unpackage"))
            return *code;
        return m_real->Unpackage(package, folder, warning);
    }

private:
    // Order matters: the name is recorded, then the out-of-memory throw, then the set code, so a
    // name both out of memory and failing throws and still appears in `calls`.
    std::optional<int> Call(const std::string& name)
    {
        m_calls.calls.push_back(name);
        if (m_calls.outOfMemory.count(name) != 0)
            throw std::bad_alloc();
        const auto it = m_calls.fail.find(name);
        if (it == m_calls.fail.end())
            return std::nullopt;
        return it->second;
    }

    KitCalls& m_calls;
    std::unique_ptr<IPackageKit> m_real;
};

// The item is appended after all existing items; the raw pointer is taken before ownership moves
// into the layout.
template <class T> T* Put(CLayoutManager& layout, std::unique_ptr<T> item, RECT rect, bool visible = true)
{
    T* raw = item.get();
    item->SetRect(rect);
    item->SetVisible(visible);
    EXPECT_TRUE(layout.AddItem(layout.GetItemCount(-1, -1, nullptr), std::move(item)));
    return raw;
}

} // namespace

PackageKitFactory KitCalls::Factory()
{
    // The factory captures `this`, so the KitCalls must outlive the file kinds and every kit they
    // make.
    return [this]() -> std::unique_ptr<IPackageKit> { return std::make_unique<RecordingKit>(*this); };
}

// `kinds` is built here from the kit's factory and the failing file system, and the document uses
// it in place of the base fixture's fake kinds.
RealKindsFixture::RealKindsFixture() : kinds(kit.Factory(), files)
{
    document = std::make_unique<CZAVEditorDoc>(base.host, base.services, base.ui, kinds);
}

RealKindsFixture::~RealKindsFixture()
{
    // The document goes before the kinds, file system and base fixture it was given.
    document.reset();
}

void RealKindsFixture::SetEditableFrameType(int type)
{
    // The settings are read from the shipped file again and only this field changed, so other
    // install settings set earlier are replaced.
    InstallSettings install = ReadInstallSettings(base.host.localizeIniPath);
    install.editableFrameType = type;
    base.host.settings.SetInstallSettings(install);
}

std::string RealKindsFixture::Picture(const std::string& name, const char* format, unsigned rgb) const
{
    // Always 400 by 300; a picture made again under the same name replaces the file.
    QImage image(400, 300, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(rgb));
    const std::string path = Work() + "/" + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), format));
    return path;
}

void RealKindsFixture::MakePhotoPage(bool withBackground)
{
    CLayoutManager& layout = Layout();
    auto frame = std::make_unique<CInsertImageFrameItem>();
    CInsertImageFrameItem* owner = frame.get();
    auto macro = std::make_unique<CMacroStringItem>();
    // The file-name text is tied to the frame while both are still outside the layout; `owner`
    // points into the frame that is added later.
    macro->SetOwnerFrame(owner);
    macro->SetMacroKind(CMacroStringItem::KindFileName);
    owner->SetLinkedText3(macro.get());
    owner->ApplyInfoFontKey("Gothic");
    owner->SetInfoFontSize(1);
    auto text = std::make_unique<CStringItem>();
    text->SetText("Hello");
    LOGFONT font;
    font.lfHeight = -24;
    font.lfWeight = 700;
    font.lfFaceName = "Body";
    text->SetLogFont(&font);
    text->SetTextColor(RGB(200, 10, 10));
    Put(layout, std::move(text), RECT{100, 500, 400, 560});
    auto line = std::make_unique<CLineItem>();
    line->SetWidth(3);
    line->SetColor(RGB(1, 2, 3));
    Put(layout, std::move(line), RECT{50, 600, 450, 600});
    auto hidden = std::make_unique<CLineItem>();
    hidden->SetWidth(2);
    Put(layout, std::move(hidden), RECT{60, 100, 60, 300}, false);
    // Items go in this order: text, line, hidden line, file-name text, photo frame, then the
    // background.
    Put(layout, std::move(macro), RECT{100, 420, 300, 450});
    owner->SetFrameNumber(1);
    // The photo is loaded before the frame is put in the layout.
    EXPECT_EQ(owner->LoadImage(Picture("photo.jpg", "JPG")), 0);
    Put(layout, std::move(frame), RECT{100, 100, 400, 400});
    // Without a background the page holds five items.
    if (!withBackground)
        return;
    auto back = std::make_unique<CBackgroundImageFrameItem>();
    EXPECT_EQ(back->LoadImage(Picture("back.bmp", "BMP", 0x2040ff)), 0);
    Put(layout, std::move(back), RECT{10, 10, 500, 700});
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

std::string MessagesText(const std::vector<RecordedMessage>& messages)
{
    std::string all;
    for (const RecordedMessage& message : messages)
        all += message.text.toStdString() + " | ";
    return all;
}

std::map<std::string, std::string> ReadTree(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    // A path that is not a folder, or cannot be checked, gives an empty map.
    if (!fs::is_directory(folder, error))
        return tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        // Folders are marked with "<folder>" so that empty ones still show in the tree.
        tree[relative] =
            entry.is_directory() ? std::string("<folder>") : ReadFileBytes(entry.path().string());
    }
    return tree;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted, so comparisons do not hang on the folder's listing order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> HiddenNames(const std::string& folder)
{
    std::vector<std::string> hidden;
    for (const std::string& name : NamesIn(folder))
        if (name.starts_with("."))
            hidden.push_back(name);
    return hidden;
}

void ChangeThePhoto(RealKindsFixture& f, unsigned rgb)
{
    ChangeThePhotoTo(f, f.Picture("other.jpg", "JPG", rgb));
}

void ChangeThePhotoTo(RealKindsFixture& f, const std::string& picture)
{
    // Only the first photo frame in the layout is changed.
    for (const auto& item : f.Layout().GetItems()) {
        if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item.get())) {
            // ASSERT_EQ in a void function leaves it on failure.
            ASSERT_EQ(frame->LoadImage(picture), 0);
            return;
        }
    }
    FAIL() << "no photo frame";
}

std::string SavedAndChanged(RealKindsFixture& f, const DocumentSaveKind& kind)
{
    const std::string path = f.Work() + kind.file;
    // A camera kind makes a camera layout instead of the photo page and changes it by making
    // another one; other kinds change the photo's colour.
    if (kind.camera)
        EXPECT_TRUE(f.Doc().NewDSCLayout(0));
    else
        f.MakePhotoPage();
    // On a failed first save the recorded box texts go into the failure and no path is returned.
    if (!f.Doc().OnSaveDocument(path)) {
        ADD_FAILURE() << "the first save failed: " << MessagesText(f.base.recorder.messages);
        return {};
    }
    if (kind.camera)
        EXPECT_TRUE(f.Doc().NewDSCLayout(1));
    else
        ChangeThePhoto(f, 0xff0000);
    return path;
}
