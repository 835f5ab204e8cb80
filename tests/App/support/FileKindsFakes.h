// A document over the real readers and writers by kind, with the seams a
// test uses to make one step of a save or an open fail: the one stepping
// fake of the savers' folder steps and the atomic file writer's calls, and
// each call of the frame-file kit.
#pragma once

#include "App/DocumentFileKinds.h"
#include "App/FontCatalogue.h"
#include "App/PackageKit.h"
#include "App/support/BuildFakes.h"
#include "App/support/DocumentFakes.h"
#include "Save/SaveFileSystem.h"
#include "Save/support/SteppingFileSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The stepping fake, whose n-th call of a chosen sort fails (Refuse). What
// it says of entries can be numbered as a volume mounted again numbers
// them, and the moves that refuse to replace and the links can be refused as
// some volumes refuse them.
class FailingSaveFileSystem : public SteppingFileSystem
{
public:
    // Sorts of calls: making a folder, a plain move, a removal (of a tree,
    // a folder or a file), a sync, the journal's writes (a new file, a move
    // that refuses to replace, a link), a mark; and the atomic writer's
    // calls (its temporary file's making, a write, the flush, the rename over
    // the target), stepped while such a sort is chosen and refused with
    // ENOSPC (the others with EIO).
    enum Step {
        None,
        MakeFolderStep,
        RenameStep,
        DeleteStep,
        SyncStep,
        JournalStep,
        MarkStep,
        WriteOpenStep,
        WriteBytesStep,
        WriteSyncStep,
        WriteRenameStep
    };
    FailingSaveFileSystem();
    int RenameNoReplaceAt(SaveStep step, const SaveEntry& from, const SaveEntry& to) override;
    int LinkAt(SaveStep step, const SaveEntry& from, const SaveEntry& to) override;
    int StatusAt(SaveStep step, const SaveEntry& entry, struct stat& status) override;
    int ChangeModeAt(SaveStep step, const SaveEntry& entry, mode_t mode) override;
    bool KeepsInodeNumbers(const std::string& path) override;
    bool KeepsPermissionsAt(int folder) override;
    void FailAt(Step step, int n);
    // When set, only the calls whose paths hold it count for FailAt.
    std::string failOnlyWhere;
    bool Failed() const { return m_failed; }
    // The calls of the chosen step since FailAt.
    int Calls() const { return m_calls; }

    // Every device and inode number, looked at by a name or through a
    // handle, as the n-th mount of the volume shows them: 0 as the system
    // does, any other number another device and every inode renumbered.
    void Mount(unsigned n) { m_mount = n; }
    // A card put back into the same reader: Mount keeps the device number and
    // renumbers the inodes alone.
    bool sameDevice = false;
    // False for a volume that numbers its inodes afresh at every mount.
    bool inodesKept = true;
    // Moves that refuse to replace answer EINVAL, links EPERM, and neither
    // takes place, as on a volume without them.
    bool refuseNoReplace = false;
    bool refuseLinks = false;
    // A volume that keeps no modes or owners, as FAT, exFAT and NTFS: every
    // entry shows mode 0777 and the mount's owner, a mode change leaves
    // 0777, and the volume says it keeps no permissions.
    bool modesIgnored = false;
    uid_t mountOwner = 0;
    // The owner the system shows for a path, where set.
    std::map<std::string, uid_t> owners;

private:
    bool Fails(const TakenStep& step);
    Step m_step = None;
    int m_failAt = 0;
    int m_calls = 0;
    bool m_failed = false;
    unsigned m_mount = 0;
};

// The real kit, with a chosen call answering a chosen code.
class KitCalls
{
public:
    PackageKitFactory Factory();
    // "Package", "Open", "GetClassification", "GetLayoutFileName", "Unpackage", ...
    std::map<std::string, int> fail;
    // Each call made, in order.
    std::vector<std::string> calls;
    // Calls that run out of memory (throw std::bad_alloc) before they act.
    std::set<std::string> outOfMemory;
    // When set, the package call writes nothing and answers 0.
    bool packageWritesNothing = false;
    // When set, GetClassification answers this value instead of the package's.
    std::optional<std::int8_t> classification;
    // When set, GetLayoutFileName answers this name.
    std::optional<std::string> layoutName;
};

// One text face, for the text items of the pages.
class BodyFontCatalogue : public IFontCatalogue
{
public:
    BodyFontCatalogue() { SetFontCatalogue(this); }
    ~BodyFontCatalogue() override { SetFontCatalogue(nullptr); }
    bool HasOutlineFamily(std::string_view face) override { return face == "Body"; }
    std::string DefaultInterfaceFace() override { return "Body"; }
    std::vector<std::string> SortedOutlineNames() override { return {"Body"}; }
};

// A document whose loads and saves are the real ones.
struct RealKindsFixture
{
    RealKindsFixture();
    ~RealKindsFixture();

    DocumentFixture base;
    RecordingView view;
    BodyFontCatalogue fonts;
    FailingSaveFileSystem files;
    KitCalls kit;
    DocumentFileKinds kinds;
    std::unique_ptr<CZAVEditorDoc> document;

    CZAVEditorDoc& Doc() { return *document; }
    // The installation's kinds of layout: 0 both, 1 camera only, 2 photo only.
    void SetEditableFrameType(int type);
    CLayoutManager& Layout() { return *document->GetLayoutManager(); }
    std::string Work() const { return base.Work(); }
    // A 400 x 300 picture of one colour under the work folder.
    std::string Picture(const std::string& name, const char* format, unsigned rgb = 0x00ff00) const;
    // A photo layout: a framed photo with its file-name text, a line, a
    // hidden line, a text and, when asked, a background picture.
    void MakePhotoPage(bool withBackground = true);
};

// Gives the page's photo frame another picture, so that the next save writes
// other bytes.
void ChangeThePhoto(RealKindsFixture& f, unsigned rgb = 0xff0000);
// The same with a picture already made.
void ChangeThePhotoTo(RealKindsFixture& f, const std::string& picture);

struct DocumentSaveKind;
// A layout of the kind saved at its file below the work folder, then changed
// so that the next save writes other bytes: the path, empty (with a failure)
// when the first save failed.
std::string SavedAndChanged(RealKindsFixture& f, const DocumentSaveKind& kind);

// The texts of the recorded boxes, one after the other, for failure messages.
std::string MessagesText(const std::vector<RecordedMessage>& messages);

// Every file below the folder with its bytes, by path relative to it.
std::map<std::string, std::string> ReadTree(const std::string& folder);
// The names directly in the folder.
std::vector<std::string> NamesIn(const std::string& folder);
// Those beginning with a dot, as the names the program makes beside a layout do.
std::vector<std::string> HiddenNames(const std::string& folder);
std::string ReadFileBytes(const std::string& path);
