// The names a save gives its own entries: each built name is recognised as
// what it is and as nothing else, long names included, and names of the
// user's that look alike are not.
#include "Platform/SaveNames.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// A target long enough that the writer has to cut the names of its temporaries, which the rows
// below check on each name.
const std::string kLong(240, 'p');

TEST(SaveNamesTest, EveryBuiltNameIsRecognisedAsWhatItIsAndNothingElse)
{
    // A row holds a name, the target it is tested against, and the answer expected from each
    // recogniser.
    struct Case
    {
        const char* what;
        std::string target;
        std::string name;
        // The expected answers of IsSaveFolderName as Staging, of IsSaveFolderName as Aside, and
        // of IsSaveLeftoverName.
        bool staging;
        bool aside;
        bool leftover;
        // The staging folder the name belongs to, when it is known from it.
        std::string stagingFolder;
    };
    // One tail serves every row, so staging("page") is the same string each time it is built and
    // rows can compare StagingFolderOf with it.
    const std::string tail = UniqueTail();
    const auto staging = [&](const std::string& target) {
        return SaveFolderPrefix(target, SaveFolderKind::Staging) + tail;
    };
    const auto aside = [&](const std::string& target) {
        return SaveFolderPrefix(target, SaveFolderKind::Aside) + tail;
    };
    // The journal of "page.zvd", reused by the temporary row and by the set-aside row.
    const std::string journal = SaveJournalName("page.zvd");
    const Case cases[] = {
        {"a staging folder", "page.zvd", staging("page.zvd"), true, false, true, staging("page.zvd")},
        {"the file staged beside it", "page", StagedFileName(staging("page"), ".zvd"), true, false, true,
         staging("page")},
        {"a set-aside folder", "page", aside("page"), false, true, true, ""},
        {"the staging folder's making name", "page", MakingName(staging("page")), false, false, false, ""},
        {"the writer's temporary of a staged file", "page",
         AtomicTemporaryName(StagedFileName(staging("page"), ".zvd"), 0x0123456789abcdefu), false, false,
         true, staging("page")},
        {"the writer's temporary of the journal", "page.zvd", AtomicTemporaryName(journal, 42), false, false,
         true, ""},
        {"the journal itself: the recovery's", "page.zvd", journal, false, false, false, ""},
        {"a journal set aside", "page.zvd", SetAsideJournalName(journal), false, false, false, ""},
        {"a mark", "page", SaveMarkName(NewMarkToken(staging("page"))), false, false, false, ""},
        // A long target: the writer cuts the name its temporary is made for.
        {"a long target's staging folder", kLong, staging(kLong), true, false, true, staging(kLong)},
        {"the writer's temporary of a long target's staged file", kLong,
         AtomicTemporaryName(StagedFileName(staging(kLong), ".usd"), 7), false, false, true, ""},
        {"the writer's temporary of a long target's journal", kLong,
         AtomicTemporaryName(SaveJournalName(kLong), 7), false, false, true, ""},
        // The user's names that look alike.
        {"five characters", "page", SaveFolderPrefix("page", SaveFolderKind::Staging) + "Ab12C", false, false,
         false, ""},
        {"seven", "page", staging("page") + "7", false, false, false, ""},
        {"not a letter or digit", "page", SaveFolderPrefix("page", SaveFolderKind::Staging) + "Ab-2Cd", false,
         false, false, ""},
        {"a set-aside folder has no extension", "page", aside("page") + ".zvd", false, false, false, ""},
        {"another target", "pages", staging("page"), false, false, false, ""},
        {"not hidden", "page", staging("page").substr(1), false, false, false, ""},
        {"a temporary without its hex digits", "page", "." + staging("page") + ".zvd.0123456789abcdeg~",
         false, false, false, ""},
        {"a temporary of the user's own file", "page", AtomicTemporaryName("page", 1), false, false, false,
         ""},
        {"a temporary of another target's journal", "page", AtomicTemporaryName(SaveJournalName("pages"), 1),
         false, false, false, ""},
        {"a temporary of the start of a long target's journal, shorter than the writer cuts", kLong,
         AtomicTemporaryName(SaveJournalName(kLong + "x").substr(0, 100), 1), false, false, false, ""},
    };
    for (const Case& c : cases) {
        // Each failure names the row and its name, since one loop runs every row.
        SCOPED_TRACE(std::string(c.what) + ": " + c.name);
        // Every name, built or look-alike, must fit in a single directory entry.
        EXPECT_LE(c.name.size(), static_cast<std::size_t>(NAME_MAX));
        EXPECT_EQ(IsSaveFolderName(c.name, c.target, SaveFolderKind::Staging), c.staging);
        EXPECT_EQ(IsSaveFolderName(c.name, c.target, SaveFolderKind::Aside), c.aside);
        EXPECT_EQ(IsSaveLeftoverName(c.name, c.target), c.leftover);
        // Rows tied to no staging folder expect an empty string, which value_or gives when
        // StagingFolderOf finds none.
        EXPECT_EQ(StagingFolderOf(c.name, c.target).value_or(""), c.stagingFolder);
    }
}

TEST(SaveNamesTest, MakingNamesMarksAndJournalsRoundTrip)
{
    const std::string folder = SaveFolderPrefix("page", SaveFolderKind::Staging) + UniqueTail();
    EXPECT_TRUE(IsMakingName(MakingName(folder)));
    EXPECT_FALSE(IsMakingName(folder));
    EXPECT_EQ(OwnNameOfMaking(MakingName(folder)), folder);
    // A name that is not a making name comes back unchanged.
    EXPECT_EQ(OwnNameOfMaking(folder), folder);

    // The token is made from a full path but is checked against the bare folder name, so only the
    // last part binds it.
    const std::string token = NewMarkToken("/somewhere/" + folder);
    EXPECT_TRUE(IsMarkToken(token));
    EXPECT_TRUE(IsMarkTokenFor(token, folder));
    EXPECT_FALSE(IsMarkTokenFor(token, folder + "x"));
    EXPECT_FALSE(IsMarkTokenFor(token, ""));
    // Two tokens for the same name differ, so each call draws fresh random digits.
    EXPECT_NE(NewMarkToken(folder), token) << "the random part";
    EXPECT_TRUE(IsSaveMarkName(SaveMarkName(token)));
    EXPECT_EQ(TokenOfSaveMark(SaveMarkName(token)).value_or(""), token);
    EXPECT_FALSE(TokenOfSaveMark(folder));
    // Each string is a token spoiled one way: one character short, one extra, the first eight in
    // capitals, empty, a space, a slash, 65 characters, or cut to 13.
    for (const std::string& bad :
         {token.substr(1), token + "0", "ABCDEF01" + token.substr(8), std::string("x"), std::string(),
          std::string("a b"), std::string("t/k"), std::string(65, 'a'), token.substr(0, 13)})
        EXPECT_FALSE(IsMarkToken(bad)) << bad;

    // The previous folder's mark: the set-aside folder's random part, the
    // target's key; never the set-aside folder's own token.
    const std::string previous = PreviousMarkToken("/x/page", token);
    // A previous token is bound to the target's name, not to the set-aside folder it came from.
    EXPECT_TRUE(IsMarkTokenFor(previous, "page"));
    // Everything from character 8 on is shared, so only the leading key part differs.
    EXPECT_EQ(previous.substr(8), token.substr(8));
    EXPECT_NE(previous, token);
    EXPECT_EQ(PreviousMarkToken("page", "not a token"), "");
    EXPECT_EQ(PreviousMarkToken("", token), "");

    // The journal name drops the leading folders and wraps the target's name in a dot and
    // ".journal", which adds 9 characters.
    EXPECT_EQ(SaveJournalName("/x/page.zvd"), ".page.zvd.journal");
    const std::string aside = SetAsideJournalName(".page.zvd.journal");
    EXPECT_TRUE(aside.starts_with(".page.zvd.journal.kept-")) << aside;
    // Six characters follow "kept-", so repeated set-asides of one journal get distinct names.
    EXPECT_EQ(aside.size(), std::string(".page.zvd.journal.kept-").size() + 6);
}

TEST(SaveNamesTest, TheWritersTemporaryStaysWithinTheLimitAndIsKnownForTheNameItWasMadeFor)
{
    // The journal's temporary: of a short name, of one just short of the
    // writer's cut, of one it cuts inside ".journal", and of one it cuts
    // inside the target's name.
    for (const std::string& target : {std::string("page.zvd"), std::string(NAME_MAX - 29, 'n'),
                                      std::string(NAME_MAX - 25, 'n'), std::string(NAME_MAX, 'n')}) {
        SCOPED_TRACE(target.size());
        // The suffix alone takes 18 characters (a dot, sixteen hex digits and "~"), so at NAME_MAX
        // - 25 the journal name (the target plus 9) cannot be kept whole and is cut.
        const std::string written = SaveJournalName(target);
        const std::string temporary = AtomicTemporaryName(written, 0xfedcba9876543210u);
        EXPECT_LE(temporary.size(), static_cast<std::size_t>(NAME_MAX));
        // The hex digits are lowercase and always whole, since any cut falls before them.
        EXPECT_TRUE(temporary.ends_with(".fedcba9876543210~")) << temporary;
        // A cut temporary is still matched to the target it was made for.
        EXPECT_TRUE(IsSaveLeftoverName(temporary, target));
        EXPECT_FALSE(IsSaveLeftoverName(temporary, "other"));
        // The journal itself is not a leftover; only its temporary is.
        EXPECT_FALSE(IsSaveLeftoverName(written, target));
    }
    // Cut names agree up to the cut: a temporary cannot tell them apart.
    EXPECT_TRUE(IsSaveLeftoverName(AtomicTemporaryName(SaveJournalName(std::string(NAME_MAX, 'n')), 1),
                                   std::string(300, 'n')));
    // An uncut name must match the target whole: the journal of "page" is not one of "page.zvd",
    // even though one name starts the other.
    EXPECT_FALSE(IsSaveLeftoverName(AtomicTemporaryName(SaveJournalName("page"), 1), "page.zvd"));
}

} // namespace
