// A document whose file lies on a memory card: its saves go ahead while the
// card is mounted and stop with "card not found" once the card is gone.
#include "App/MemoryCards.h"
#include "App/support/DocumentFakes.h"
#include "Core/LocalizeScript.h"

#include <gtest/gtest.h>

#include <QDir>

#include <optional>

namespace {

class DocumentCardSaveTest : public ::testing::Test
{
protected:
    DocumentCardSaveTest()
    {
        card = f.Work() + "/card/";
        QDir().mkpath(QString::fromStdString(card + "VLUDL"));
        f.host.cardRoots = {card};
    }
    // What stood below the fixed text of a recorded box, or nothing when no
    // box showed that text.
    std::optional<std::string> Below(int textId) const
    {
        std::string text;
        if (!CLocalizeScript(f.host.localizeIniPath).GetCaption(textId, text) || text.empty())
            return std::nullopt;
        const QString fixed = QString::fromStdString(text);
        for (const RecordedMessage& m : f.recorder.messages) {
            if (m.text == fixed)
                return std::string();
            if (m.text.startsWith(fixed + QStringLiteral("\n\n")))
                return m.text.mid(fixed.size() + 2).toStdString();
        }
        return std::nullopt;
    }
    bool Logged(const std::string& line) const { return f.LogText().find(line) != std::string::npos; }

    DocumentFixture f;
    CZAVEditorDoc& doc = *f.document;
    std::string card;
};

TEST_F(DocumentCardSaveTest, ASaveAfterTheCardWasTakenAwayIsRefusedAndKeepsTheChanges)
{
    for (const char* name : {"PARTY1_0.usm", "LAY1.usd", "SET.zvd", "PACK.fdp"}) {
        SCOPED_TRACE(name);
        f.host.cardRoots = {card};
        const std::string path = card + "VLUDL/" + name;
        ASSERT_TRUE(doc.OnSaveDocument(path));
        ASSERT_EQ(f.kinds.calls.size(), 1u);
        f.kinds.calls.clear();
        f.recorder.messages.clear();
        f.host.settings.RecentFiles().AddRecentFile(path);

        doc.SetModifiedFlag(1);
        f.host.cardRoots.clear();
        EXPECT_FALSE(doc.OnSaveDocument(path));
        EXPECT_TRUE(f.kinds.calls.empty()) << "the writer ran";
        // Where the card was, so the user knows which card to put back, and the file.
        const std::string cardFolder = card.substr(0, card.size() - 1);
        EXPECT_EQ(Below(kCardNotFoundForSaveText), cardFolder + "\n" + path);
        // A save says save: nothing of a registration.
        ASSERT_FALSE(f.recorder.messages.empty());
        EXPECT_FALSE(f.recorder.messages.back().text.contains(QStringLiteral("登録")))
            << f.recorder.messages.back().text.toStdString();
        EXPECT_TRUE(Logged("save of \"" + path + "\" ended with message 3421 naming \"" + cardFolder + " | " +
                           path + "\"; no check failed"))
            << f.LogText();
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetPathName(), path);
        // The card may come back: its file stays among the recent ones.
        EXPECT_EQ(f.host.settings.RecentFiles().Entries().front(), path);
    }
}

TEST_F(DocumentCardSaveTest, TheCardBackOrAnotherTargetSavesAsBefore)
{
    const std::string path = card + "VLUDL/PARTY1_0.usm";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    f.kinds.calls.clear();

    // Mounted again at the same place, with another card beside it.
    f.host.cardRoots = {f.Work() + "/other/", card};
    doc.SetModifiedFlag(1);
    EXPECT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(f.kinds.calls, std::vector<std::string>{"save usm " + path});

    // Gone again: a save elsewhere, a folder named like the card included,
    // is not the card's.
    f.kinds.calls.clear();
    f.host.cardRoots.clear();
    const std::string beside = f.Work() + "/cardboard.zvd";
    EXPECT_TRUE(doc.OnSaveDocument(beside));
    EXPECT_EQ(f.kinds.calls, std::vector<std::string>{"save zvd " + beside});
    EXPECT_EQ(Below(kCardNotFoundForSaveText), std::nullopt);
}

TEST_F(DocumentCardSaveTest, ADesktopCardPlaceWithNoCardMountedIsACardNotFound)
{
    const std::string user = CurrentUserName();
    ASSERT_FALSE(user.empty());
    f.host.cardRoots.clear();
    doc.SetModifiedFlag(1);
    const std::string place = "/media/" + user + "/NO_SUCH_CARD";
    const std::string path = place + "/VLUDL/LAY1.usd";
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_TRUE(f.kinds.calls.empty());
    EXPECT_EQ(Below(kCardNotFoundForSaveText), place + "\n" + path);
    EXPECT_TRUE(Logged("save of \"" + path + "\" ended with message 3421 naming \"" + place + " | " + path))
        << f.LogText();
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
