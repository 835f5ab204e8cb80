// A save the system refuses says why below "could not save", in the message
// and in the program's log, as every other refused save does: a loop of
// links on the way, a folder the user may write but not read, a name that is
// not valid UTF-8.
#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"

#include "Platform/SystemRefusal.h"

#include <gtest/gtest.h>

#include <QString>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <linux/capability.h>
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

} // namespace
