#include "App/support/VolumeSaves.h"

#include "App/support/InterruptedSave.h"
#include "App/support/LayoutShape.h"

#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The saved layout opened afresh, and the same save on the system's own
// volume (`reference`): the same page, the files untouched by the opening.
void ReadAfresh(const std::string& path, const std::string& reference, const std::string& folder,
                const std::string& volume);

// The page changed for the `round`-th save.
void Change(RealKindsFixture& f, const DocumentSaveKind& kind, int round)
{
    if (kind.camera) {
        ASSERT_TRUE(f.Doc().NewDSCLayout(round % 2));
    } else {
        ChangeThePhoto(f, round == 1 ? 0xff0000 : 0x0000ff);
    }
}

} // namespace

std::vector<std::string> LeftoversUpTo(const std::string& folder, const std::string& top)
{
    std::vector<std::string> left;
    for (fs::path at = folder;; at = at.parent_path()) {
        for (const std::string& name : HiddenNames(at.string()))
            left.push_back((at / name).string());
        if (at.string() == top || at == at.parent_path())
            break;
    }
    return left;
}

void SaveNewThenChangedTwice(RealKindsFixture& f, const DocumentSaveKind& kind, const std::string& volume)
{
    const std::string path = volume + kind.file;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (kind.camera) {
        ASSERT_TRUE(f.Doc().NewDSCLayout(0));
    } else {
        f.MakePhotoPage();
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "save " << round + 1);
        if (round > 0) {
            ASSERT_NO_FATAL_FAILURE(Change(f, kind, round));
        }
        f.base.recorder.messages.clear();
        ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
        EXPECT_TRUE(f.base.recorder.messages.empty()) << MessagesText(f.base.recorder.messages);
        EXPECT_EQ(LeftoversUpTo(folder, volume), std::vector<std::string>{});

        // Opened afresh, it is the page saved: the page the same save on the
        // system's own volume opens as.
        const std::string reference = f.Work() + "/reference" + std::to_string(round) + kind.file;
        ASSERT_TRUE(f.Doc().OnSaveDocument(reference)) << MessagesText(f.base.recorder.messages);
        ReadAfresh(path, reference, folder, volume);
        // The readers' recorders took the messages with them: the saver's
        // records them again, so that no box waits for a click.
        SetMessagePresenter([&f](QWidget* owner, const QString& text, const QString& caption, unsigned type) {
            f.base.recorder.messages.push_back(RecordedMessage{owner, text, caption, type});
        });
    }
}

namespace {

void ReadAfresh(const std::string& path, const std::string& reference, const std::string& folder,
                const std::string& volume)
{
    const SavedContent onVolume = Digest(ReadTree(folder));
    RealKindsFixture reader;
    ASSERT_TRUE(reader.Doc().OnOpenDocument(path)) << MessagesText(reader.base.recorder.messages);
    EXPECT_TRUE(reader.base.recorder.messages.empty()) << MessagesText(reader.base.recorder.messages);
    RealKindsFixture referenceReader;
    ASSERT_TRUE(referenceReader.Doc().OnOpenDocument(reference));
    EXPECT_EQ(LayoutShape(reader.Layout(), true), LayoutShape(referenceReader.Layout(), true));
    EXPECT_EQ(Digest(ReadTree(folder)), onVolume) << "opening changed the saved layout";
    EXPECT_EQ(LeftoversUpTo(folder, volume), std::vector<std::string>{});
}

} // namespace
