/*
 * Tests the single-instance hand-over. SingleInstance holds a lock in a folder so only one process
 * runs, and SendToRunningInstance, given the same folder, delivers a path to it as the
 * RequestReceived signal. HandOverReceiver takes each path without opening it at once: it queues
 * the request and opens from the event loop. While a modal dialog is up or an open is running, it
 * waits. Then it opens the last path that still exists, gives the gone ones to the open first, and
 * passes the replaced ones to its report callback. Every fixture calls EnsureApp before its test.
 */
#include "App/HandOverReceiver.h"
#include "App/SingleInstance.h"
#include "App/support/AppTestSupport.h"
#include "Platform/ShiftJis.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class HandOverTest : public ::testing::Test
{
protected:
    // Runs before each test, ahead of any dialog or processEvents call the test makes.
    void SetUp() override { EnsureApp(); }
    // Each test gets its own empty folder, given to both SingleInstance and SendToRunningInstance,
    // so no test meets another's instance.
    QTemporaryDir dir;
};

TEST_F(HandOverTest, ASecondLockFailsWhileHeldAndSucceedsAfterTheHolderIsKilled)
{
    // The pipe lets the child report whether it got the lock, so the parent goes on only once the
    // lock is really held.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(dir.filePath(QStringLiteral("instance.lock")));
        // In Qt a stale time of 0 means the lock is never treated as stale by age, so only the
        // holder's death can free it.
        lock.setStaleLockTime(0);
        const char answer = lock.tryLock(0) ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        // The child holds the lock until it is killed, so the parent decides when the holder goes
        // away.
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    {
        // Scoped so the refused instance is destroyed before the holder is killed and the third
        // instance is made.
        SingleInstance second(dir.path());
        EXPECT_FALSE(second.TryBecomeOnlyInstance());
    }
    // SIGKILL gives the child no chance to unlock, so the lock file stays behind for the third
    // instance to meet.
    kill(child, SIGKILL);
    // Until it is reaped, the killed child still exists as a zombie with its process id.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    SingleInstance third(dir.path());
    EXPECT_TRUE(third.TryBecomeOnlyInstance());
}

// Sends from a helper thread, as the second process would, while this thread
// serves the socket.
std::string SendAndReceive(SingleInstance& running, const QString& folder, const std::string& path)
{
    // The spy is attached before the sender starts, so a request that arrives at once is not
    // missed.
    QSignalSpy spy(&running, &SingleInstance::RequestReceived);
    bool sent = false;
    // SendToRunningInstance runs on another thread because spy.wait must run this thread's event
    // loop to serve the socket while the send is under way.
    std::thread sender([&] { sent = SingleInstance::SendToRunningInstance(folder, path); });
    // Waits at most five seconds for the request before giving up.
    const bool arrived = spy.wait(5000);
    sender.join();
    EXPECT_TRUE(sent);
    // A sentinel no tested path equals, so a request that never came fails the comparison instead
    // of reading an empty spy.
    if (!arrived || spy.isEmpty())
        return "<nothing>";
    // The first signal argument is taken as a byte array, so bytes that are not UTF-8 come back
    // unchanged.
    return spy.takeFirst().at(0).toByteArray().toStdString();
}

TEST_F(HandOverTest, PathsArriveWholeAsTheirBytesAndAnEmptyRequestOnlyRaises)
{
    SingleInstance running(dir.path());
    ASSERT_TRUE(running.TryBecomeOnlyInstance());
    // A card's or an old archive's Shift-JIS names are not UTF-8.
    const std::string shiftJis = Utf8ToShiftJis("/写真/レイアウト.zvd").value();
    // Guards the case: if the conversion gave valid UTF-8, it would not test raw bytes.
    ASSERT_FALSE(IsValidUtf8(shiftJis));
    // A relative path, a 300-byte path, UTF-8, Shift-JIS, invalid bytes and an empty request must
    // each come back byte for byte.
    const std::string paths[] = {"no/such/Layout.zvd",   "/" + std::string(299, 'a'),
                                 "/写真/レイアウト.zvd", shiftJis,
                                 "/a\xff\xfe.zvd",       ""};
    for (const std::string& path : paths)
        EXPECT_EQ(SendAndReceive(running, dir.path(), path), path);
}

TEST_F(HandOverTest, NobodyListeningIsAFailedSend)
{
    // No instance was started on this folder, so the send must return false.
    EXPECT_FALSE(SingleInstance::SendToRunningInstance(dir.path(), "/a.zvd", 200));
}

class ReceiverTest : public HandOverTest
{
protected:
    // Paths given to the open callback, in order.
    std::vector<std::string> opened;
    // One entry per call of the report callback, holding the replaced paths it was given.
    std::vector<std::vector<std::string>> reported;
    // Paths deleted since they were handed over; the others exist.
    std::set<std::string> gone;
    // The third callback is null; the fourth tells whether a path exists, here by its absence from
    // gone.
    HandOverReceiver receiver{[this](const std::string& path) { opened.push_back(path); },
                              [this](const std::vector<std::string>& paths) { reported.push_back(paths); },
                              nullptr, [this](const std::string& path) { return gone.count(path) == 0; }};
};

TEST_F(ReceiverTest, ARequestOpensFromTheQueueNotInsideTheRequest)
{
    // The request only queues the path; nothing opens inside the call.
    receiver.OnOpenFileRequest("/a.zvd");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(receiver.PendingPath(), "/a.zvd");
    // The open runs from a queued event, so one pass of the event loop delivers it.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::string>{"/a.zvd"}));
    EXPECT_TRUE(receiver.PendingPath().empty());
}

TEST_F(ReceiverTest, OfQuickRequestsTheLastOpensAndTheOthersAreReportedAfterIt)
{
    receiver.OnOpenFileRequest("/a.zvd");
    receiver.OnOpenFileRequest("/b.zvd");
    // The same file twice is one request.
    receiver.OnOpenFileRequest("/c.zvd");
    receiver.OnOpenFileRequest("/c.zvd");
    // Four requests before the loop runs, with /c.zvd twice, give one open of /c.zvd and one
    // report of /a.zvd and /b.zvd.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::string>{"/c.zvd"}));
    EXPECT_EQ(reported, (std::vector<std::vector<std::string>>{{"/a.zvd", "/b.zvd"}}));
    // A file replaced and then handed over again is the one opened, not reported.
    receiver.OnOpenFileRequest("/a.zvd");
    receiver.OnOpenFileRequest("/b.zvd");
    // /a.zvd, handed over again last, is opened; its earlier request is not reported, only /b.zvd.
    receiver.OnOpenFileRequest("/a.zvd");
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::string>{"/c.zvd", "/a.zvd"}));
    EXPECT_EQ(reported.back(), std::vector<std::string>{"/b.zvd"});
}

TEST_F(ReceiverTest, RequestsWhileAModalDialogIsUpOpenTheLastWhenItCloses)
{
    {
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        // Asserted so the rest of the test defers under a real active modal widget.
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        receiver.OnOpenFileRequest("/a.zvd");
        receiver.OnOpenFileRequest("/b.zvd");
        // Events run while the dialog is up do not open, and the pending path is the latest
        // request.
        QCoreApplication::processEvents();
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(receiver.PendingPath(), "/b.zvd");
        dialog.reject();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"/b.zvd"}));
    EXPECT_EQ(reported, (std::vector<std::vector<std::string>>{{"/a.zvd"}}));
    // A dialog destroyed while up lets the path open too.
    auto dialog = std::make_unique<QDialog>();
    dialog->setModal(true);
    dialog->show();
    receiver.OnOpenFileRequest("/c.zvd");
    QCoreApplication::processEvents();
    // The dialog is destroyed while shown instead of being closed, and the pending path must still
    // open.
    dialog.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::string>{"/b.zvd", "/c.zvd"}));
}

// Of paths handed over while a dialog was up, the last that still exists
// opens; each one gone is given to the open first (which reports it without
// a question), and only the existing ones replaced are reported as such.
TEST_F(ReceiverTest, WhileADialogIsUpTheLastExistingOpensAndThoseGoneGoFirst)
{
    // Each case lists the paths handed over in order, those gone, and the expected opens and
    // reports after the dialog closes. For example, in "gone ones around it" /a.zvd and /c.zvd are
    // gone, so each opens in turn, then /b.zvd, the last existing, and nothing replaced is
    // reported.
    struct Case
    {
        const char* what;
        std::vector<std::string> handed;
        std::set<std::string> gone;
        std::vector<std::string> opened;
        std::vector<std::vector<std::string>> reported;
    } cases[] = {
        {"the last gone", {"/a.zvd", "/b.zvd"}, {"/b.zvd"}, {"/b.zvd", "/a.zvd"}, {}},
        {"the middle one the last existing",
         {"/a.zvd", "/b.zvd", "/c.zvd"},
         {"/c.zvd"},
         {"/c.zvd", "/b.zvd"},
         {{"/a.zvd"}}},
        {"gone ones around it",
         {"/a.zvd", "/b.zvd", "/c.zvd"},
         {"/a.zvd", "/c.zvd"},
         {"/a.zvd", "/c.zvd", "/b.zvd"},
         {}},
        {"all gone", {"/a.zvd", "/b.zvd"}, {"/a.zvd", "/b.zvd"}, {"/a.zvd", "/b.zvd"}, {}},
        {"none gone", {"/a.zvd", "/b.zvd"}, {}, {"/b.zvd"}, {{"/a.zvd"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        reported.clear();
        // gone is read through the existence callback when the dialog closes, so it is set before
        // the dialog opens.
        gone = c.gone;
        {
            QDialog dialog;
            dialog.setModal(true);
            dialog.show();
            for (const std::string& path : c.handed)
                receiver.OnOpenFileRequest(path);
            QCoreApplication::processEvents();
            EXPECT_TRUE(opened.empty());
            dialog.reject();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(reported, c.reported);
        // Nothing stays queued, so one case's leftovers cannot reach the next.
        EXPECT_TRUE(receiver.PendingPath().empty());
    }
}

TEST_F(ReceiverTest, ARequestDuringAnOpenWaitsForThatOpenToEnd)
{
    std::vector<std::string> order;
    // The open itself requests /b.zvd and runs the event loop, as a question it asks would.
    HandOverReceiver nested{[&](const std::string& path) {
        order.push_back("open " + path);
        if (path == "/a.zvd") {
            // The open asks its question: an event loop runs inside it.
            nested.OnOpenFileRequest("/b.zvd");
            QCoreApplication::processEvents();
        }
        order.push_back("end " + path);
    }};
    nested.OnOpenFileRequest("/a.zvd");
    // The first pass opens /a.zvd, and /b.zvd, requested inside it, waits; the second pass opens
    // /b.zvd once /a.zvd has ended.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<std::string>{"open /a.zvd", "end /a.zvd", "open /b.zvd", "end /b.zvd"}));
}

TEST_F(ReceiverTest, APathPendingWhenADialogOpenedOpensWhenItCloses)
{
    receiver.OnOpenFileRequest("/a.zvd");
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // The path was pending before the dialog appeared and still waits while it is up.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(receiver.PendingPath(), "/a.zvd");
    // Still up after more events: the path waits.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.empty());
    dialog.accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::string>{"/a.zvd"}));
    // The next request is taken again.
    receiver.OnOpenFileRequest("/b.zvd");
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 2u);
}

} // namespace
