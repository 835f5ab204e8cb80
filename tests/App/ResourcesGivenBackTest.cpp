// A session of saving and opening gives back what each save and each open
// took from the system: the layout's files, its pictures, the save's lock,
// journal and folders. A descriptor or a mapping kept by each would, after
// a day of saves, end in every open failing. Many saves and opens of every
// kind leave the process's descriptors and mappings as they found them.
#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"

#include "App/ZAVEditorDoc.h"
#include "support/ProcessResources.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

constexpr int kRounds = 12;

TEST(ResourcesGivenBack, SavesAndOpensOfEveryKindKeepNoDescriptorOrMapping)
{
    for (const DocumentSaveKind& kind : kDocumentSaveKinds) {
        SCOPED_TRACE(kind.name);
        RealKindsFixture f;
        const std::string path = f.Work() + kind.file;
        if (kind.camera) {
            ASSERT_TRUE(f.Doc().NewDSCLayout(0));
        } else {
            f.MakePhotoPage();
        }
        // Armed, the next save is refused at its third change to the disk.
        bool armed = false;
        f.files.Refuse(
            [&armed](const TakenStep& step) {
                if (!armed || step.change != 3)
                    return false;
                armed = false;
                return true;
            },
            EIO);
        // Each round saves a changed layout and opens it again; the first
        // round makes the libraries' one-time caches.
        auto round = [&](int n) {
            if (kind.camera) {
                ASSERT_TRUE(f.Doc().NewDSCLayout(n % 2));
            } else {
                ChangeThePhoto(f, n % 2 ? 0xff0000 : 0x0000ff);
            }
            ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
            if (!kind.camera) {
                ASSERT_TRUE(f.Doc().OnOpenDocument(path)) << MessagesText(f.base.recorder.messages);
            }
            // A save that fails part-way gives back what it took as well.
            if (kind.camera) {
                ASSERT_TRUE(f.Doc().NewDSCLayout((n + 1) % 2));
            } else {
                ChangeThePhoto(f, 0x00ff00);
            }
            f.files.Reset();
            armed = true;
            EXPECT_FALSE(f.Doc().OnSaveDocument(path));
            EXPECT_FALSE(armed) << "the save made no third change";
            armed = false;
            f.base.recorder.messages.clear();
        };
        round(0);
        const ProcessResources before = ProcessResources::Now();
        for (int n = 1; n <= kRounds && !HasFatalFailure(); ++n)
            round(n);
        const ProcessResources after = ProcessResources::Now();
        SCOPED_TRACE("before " + before.Text() + "; after " + after.Text());
        EXPECT_EQ(after.descriptors, before.descriptors);
        EXPECT_EQ(after.fileMappings, before.fileMappings);
        EXPECT_EQ(after.fileMappedBytes, before.fileMappedBytes);
    }
}

} // namespace
