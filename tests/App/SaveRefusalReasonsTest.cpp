// A save the system refuses says why below "could not save", in the message
// and in the program's log, as every other refused save does: a loop of
// links on the way, a folder the user may write but not read, a name that is
// not valid UTF-8, a mount inside the previous folder.
#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"

#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kSaveFailedText = 23;

// Takes from the calling thread, while it lives, the superuser's right to
// pass over permission bits, so that a folder's mode means for the test what
// it means for an ordinary user.
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct changed[2] = {m_saved[0], m_saved[1]};
        changed[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = ::syscall(SYS_capset, &m_header, changed) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_changed)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    // Whether permission bits now hold for this thread.
    bool Holds() const { return m_changed || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

std::string Describe(const std::vector<RecordedMessage>& messages)
{
    std::string all;
    for (const RecordedMessage& message : messages)
        all += "[" + message.text.toStdString() + "] ";
    return all;
}

TEST(SaveRefusalReasonsTest, ARefusedSaveNamesTheRefusedEntryAndTheSystemsReasonInTheMessageAndTheLog)
{
    struct Case
    {
        const char* what;
        // Makes what the system refuses under the work folder; the layout's
        // path (without its extension) and the entry the message must name.
        std::function<std::pair<std::string, std::string>(const std::string& work)> arrange;
        int error;
        bool needsPermissions;
    } cases[] = {
        {"a loop of links on the way",
         [](const std::string& work) {
             fs::create_symlink("loop", work + "/loop");
             return std::pair{work + "/loop/page", work + "/loop"};
         },
         ELOOP, false},
        {"a folder the user may write but not read",
         [](const std::string& work) {
             const std::string folder = work + "/drop";
             fs::create_directory(folder);
             fs::permissions(folder, static_cast<fs::perms>(0333));
             return std::pair{folder + "/page", folder};
         },
         EACCES, true},
        {"a name that is not valid UTF-8",
         [](const std::string& work) {
             return std::pair{work + "/page\xff\xfe", work + "/page\xff\xfe"};
         },
         EILSEQ, false},
    };
    for (const SaveKind& kind : kSaveKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.extension << ", " << c.what);
            RealKindsFixture f;
            f.MakePhotoPage();
            const std::string work = fs::canonical(f.Work()).string();
            const auto [stem, refused] = c.arrange(work);
            const std::string path = stem + kind.extension;
            const std::string entry = refused == stem ? path : refused;
            f.base.recorder.messages.clear();
            bool saved = false;
            {
                const WithoutPermissionOverride ordinary;
                if (c.needsPermissions && !ordinary.Holds())
                    GTEST_SKIP() << "the superuser's right to pass over permissions cannot be dropped here";
                saved = f.Doc().OnSaveDocument(path);
            }
            if (c.needsPermissions)
                fs::permissions(refused, static_cast<fs::perms>(0755));
            EXPECT_FALSE(saved);
            ASSERT_EQ(f.base.MessageIds(), std::vector<int>{kSaveFailedText})
                << Describe(f.base.recorder.messages);
            const QString text = f.base.recorder.messages.front().text;
            const std::string reasonLine =
                (entry == path ? std::string() : entry + ": ") + SystemErrorText(c.error);
            // A box shows text: bytes that are not UTF-8 show as replacement
            // characters there, and the log keeps them as they are.
            EXPECT_EQ(text.mid(text.indexOf(QStringLiteral("\n\n")) + 2),
                      QString::fromStdString(path + "\n" + reasonLine));
            EXPECT_NE(f.base.LogText().find("save of \"" + path + "\" ended with message 23 naming \"" +
                                            path + " | " + reasonLine + "\""),
                      std::string::npos)
                << f.base.LogText();
        }
    }
}

// The mount point below `folder` named `name`, wherever a save moved it.
std::string MountPointBelow(const std::string& folder, const std::string& name)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
         it.increment(error)) {
        if (it->path().filename() == name) {
            it.disable_recursion_pending();
            return it->path().string();
        }
    }
    return {};
}

TEST(SaveRefusalReasonsTest, APreviousFolderWithABindMountInsideStaysWholeAndTheMessageSaysWhy)
{
    // The user's photos shown inside the layout's folder by a bind mount of
    // the very file system, which has the same device number: a mount does
    // not move into the new folder, so the save stops before any change and
    // says which entry and why.
    for (const SaveKind& kind : kSaveKinds) {
        SCOPED_TRACE(kind.extension);
        RealKindsFixture f;
        f.MakePhotoPage();
        const std::string work = fs::canonical(f.Work()).string();
        const std::string photos = work + "/Photos";
        fs::create_directories(photos + "/2026");
        std::ofstream(photos + "/2026/a.jpg") << "the user's photo";
        const std::string layouts = work + "/layouts";
        fs::create_directories(layouts);
        const std::string path = layouts + "/page" + kind.extension;
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        const std::string companion = layouts + "/page";
        fs::create_directories(companion + "/shown");
        if (::mount(photos.c_str(), (companion + "/shown").c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "this system does not let the test mount a folder";
        ChangeThePhoto(f, 0x00ff00);
        f.base.recorder.messages.clear();
        const bool saved = f.Doc().OnSaveDocument(path);
        const std::string mounted = MountPointBelow(layouts, "shown");
        EXPECT_EQ(fs::exists(photos + "/2026/a.jpg") ? ReadFileBytes(photos + "/2026/a.jpg") : "",
                  "the user's photo");
        EXPECT_FALSE(saved);
        ASSERT_EQ(f.base.MessageIds(), std::vector<int>{kSaveFailedText})
            << Describe(f.base.recorder.messages);
        EXPECT_TRUE(f.base.recorder.messages.front().text.contains(
            QString::fromStdString(companion + "/shown: " + SystemErrorText(EBUSY))))
            << Describe(f.base.recorder.messages);
        EXPECT_EQ(NamesIn(layouts), (std::vector<std::string>{"page", "page" + std::string(kind.extension)}));
        // Once the user takes the mount away, the next save clears up.
        ASSERT_FALSE(mounted.empty());
        ASSERT_EQ(::umount2(mounted.c_str(), MNT_DETACH), 0);
        ChangeThePhoto(f, 0x0000ff);
        EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << Describe(f.base.recorder.messages);
        EXPECT_EQ(ReadFileBytes(photos + "/2026/a.jpg"), "the user's photo");
        EXPECT_EQ(NamesIn(layouts), (std::vector<std::string>{"page", "page" + std::string(kind.extension)}));
        // The folder the mount stood on is the user's, and stays.
        EXPECT_TRUE(fs::is_directory(companion + "/shown"));
    }
}

} // namespace
