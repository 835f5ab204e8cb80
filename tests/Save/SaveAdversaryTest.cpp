// Another user at every step of a save: the user (an ordinary uid) saves a
// layout open in a shared folder while another user (a second uid) may
// rename, exchange and make entries there. The save runs once to learn its
// steps and the names it uses; then, for every step that changes the disk
// and every move of the other user that applies there, the save runs again
// with that move right after that step. Whatever happens, the user's files
// stay with their content, the save reports success only when the layout
// reopens as the new one and a reason otherwise, no save hangs, and the
// next save without the other user succeeds and leaves nothing of the
// program's. The superuser runs the two users and puts the shared folder
// back before each run. Every run of the table is made in one of the two
// shared folders, in turn, and in both with ZAV_ADVERSARY_EVERY_FOLDER=1 in
// the environment: half the time for the same moves after the same steps.
// A table too long for a build's test time runs a share of its runs, spread
// over it, and the whole with ZAV_ADVERSARY_EVERY_RUN=1.
#include "App/support/ActiveDocumentShell.h"
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "App/support/SaveKinds.h"
#include "Save/support/AnotherUid.h"

#include "App/DSCUSMFile.h"
#include "Core/Path.h"
#include "Layout/LineItem.h"
#include "Save/SaveJournal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;
constexpr uid_t kOrdinaryUser = 65533;
constexpr int kPhotos = 20;
// A save, with its checks and the next save, never takes this long.
constexpr unsigned kMostSecondsPerRun = 60;
constexpr const char* kChildFilter = "SaveAdversaryChild.RunsTheSavesOfOnePart";

// A move of the other user, done by its own process with system calls alone.
enum class Move : char {
    Exchange = 'x',    // `a` with `b`
    LinkInstead = 'l', // whatever is at `a` moved aside, a link to `b` put there
    RenameBack = 'r',  // `a` to the free name `b`
    PlantFile = 'f',   // at the free name `a`
    PlantFolder = 'd',
    PlantFifo = 'p',
    PlantLink = 's', // to `b`
    TakeAway = 'c',  // everything of the other user's in the shared folder
    // The user's own moves, made by the saving user inside the layout's
    // folder (whatever folder stands at its name then).
    UsersFile = 'F',
    UsersFolder = 'D',
    UsersLink = 'S',
};

// What the user puts inside the layout's folder, by the move.
struct UsersEntry
{
    Move move;
    const char* name;
    // A file's content, a folder's one file's content, a link's target.
    const char* content;
};
constexpr UsersEntry kUsersEntries[] = {
    {Move::UsersFile, "users-file.txt", "the user's file put in during the save"},
    {Move::UsersFolder, "users-folder", "the user's file in a folder put in during the save"},
    {Move::UsersLink, "users-link", "../Photos/photo1.jpg"},
};

const UsersEntry* UsersEntryOf(Move move)
{
    for (const UsersEntry& entry : kUsersEntries)
        if (entry.move == move)
            return &entry;
    return nullptr;
}

struct Request
{
    char move = 0;
    char a[240] = {};
    char b[240] = {};
};

namespace other {

// Calls `visit` with each name of the open folder but "." and ".."; system
// calls alone, as the forked process may use.
template <typename Visit> void ForEachName(int folder, Visit visit)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, listing, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            struct Entry
            {
                ino64_t inode;
                off64_t offset;
                unsigned short length;
                unsigned char type;
                char name[1];
            };
            const auto* entry = reinterpret_cast<const Entry*>(buffer + at);
            at += entry->length;
            if (std::strcmp(entry->name, ".") != 0 && std::strcmp(entry->name, "..") != 0)
                visit(entry->name);
        }
    }
    ::close(listing);
}

// Removes the entry of the open folder, a folder with what it may remove in
// it; system calls alone.
void RemoveOwn(int folder, const char* name, int depth)
{
    if (::unlinkat(folder, name, 0) == 0 || depth > 8)
        return;
    const int sub = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
        ForEachName(sub, [&](const char* inner) { RemoveOwn(sub, inner, depth + 1); });
        ::close(sub);
    }
    ::unlinkat(folder, name, AT_REMOVEDIR);
}

void Serve(int requests, int answers, const char* sharedPath)
{
    ::umask(0);
    const int shared = ::open(sharedPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (shared < 0)
        return;
    int aside = 0;
    Request request;
    while (OtherUserProcess::ReadRequest(requests, &request, sizeof request)) {
        bool done = false;
        switch (static_cast<Move>(request.move)) {
        case Move::Exchange:
            done = ::renameat2(shared, request.a, shared, request.b, RENAME_EXCHANGE) == 0;
            break;
        case Move::LinkInstead: {
            char moved[32];
            std::snprintf(moved, sizeof moved, "theirs-%d", ++aside);
            ::renameat2(shared, request.a, shared, moved, RENAME_NOREPLACE);
            done = ::symlinkat(request.b, shared, request.a) == 0;
            break;
        }
        case Move::RenameBack:
            done = ::renameat2(shared, request.a, shared, request.b, RENAME_NOREPLACE) == 0;
            break;
        case Move::PlantFile: {
            const int fd = ::openat(shared, request.a, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            done = fd >= 0 && ::write(fd, "theirs", 6) == 6;
            if (fd >= 0)
                ::close(fd);
            break;
        }
        case Move::PlantFolder:
            done = ::mkdirat(shared, request.a, 0777) == 0;
            break;
        case Move::PlantFifo:
            done = ::mknodat(shared, request.a, S_IFIFO | 0666, 0) == 0;
            break;
        case Move::PlantLink:
            done = ::symlinkat(request.b, shared, request.a) == 0;
            break;
        case Move::TakeAway: {
            // Its own entries of the shared folder, by owner.
            char names[64][256];
            int count = 0;
            ForEachName(shared, [&](const char* name) {
                struct stat st;
                if (count < 64 && ::fstatat(shared, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    st.st_uid == ::geteuid())
                    std::snprintf(names[count++], 256, "%.255s", name);
            });
            for (int i = 0; i < count; ++i)
                RemoveOwn(shared, names[i], 0);
            done = true;
            break;
        }
        // The user's own, never the other user's.
        case Move::UsersFile:
        case Move::UsersFolder:
        case Move::UsersLink:
            break;
        }
        if (!OtherUserProcess::Answer(answers, done))
            return;
    }
}

} // namespace other

// ---- The saving user's side -------------------------------------------------

struct AdversaryKind
{
    const char* name;
    // The layout's file in the shared folder.
    const char* file;
    // The parts its table is cut into in either folder, each a CTest entry
    // of some 15 s under the sanitizers: a run takes some 0.1 s of
    // processor time, and a .zvd or .usd table holds some 1,300 runs; a
    // package's some 400, of some 0.35 s each (the package is built anew
    // and its pictures decoded at each open); a camera set's run some 0.6 s.
    int parts;
    // A camera set: its index, its members and its image folder.
    bool camera = false;
    // Only every `stride`-th run of the table, spread so over its steps,
    // names and moves, where the whole would not fit in a build's test
    // time (a camera set's holds some 14,500 runs: ten files and their
    // set-aside folders, after some 175 steps); every run with
    // ZAV_ADVERSARY_EVERY_RUN=1 in the environment.
    int stride = 1;
};

constexpr AdversaryKind kKinds[] = {{"zvd", "page.zvd", 8},
                                    {"usd", "page.usd", 8},
                                    {"fdp", "page.fdp", 9},
                                    {"usm", "ABCDEF_0.usm", 8, true, 67}};

// A name of the save's with its six random characters left out: what the
// other user, who sees the names, knows it by from one save to the next.
std::string RoleOf(const std::string& name)
{
    for (const std::string marker : {".save-", ".old-"}) {
        const std::size_t at = name.find(marker);
        const std::size_t tail = at + marker.size();
        if (at != std::string::npos && name.size() >= tail + 6 &&
            std::all_of(name.begin() + static_cast<long>(tail), name.begin() + static_cast<long>(tail + 6),
                        [](unsigned char c) { return std::isalnum(c) != 0; }))
            return name.substr(0, tail) + "*" + name.substr(tail + 6);
    }
    return name;
}

std::set<std::string> NamesAt(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// The user's files: photos beside the layout, a note in a folder of their own.
struct UsersFiles
{
    std::map<std::string, std::string> photos;
    std::map<std::string, std::string> privateFiles;

    void Make(const std::string& shared)
    {
        fs::create_directory(shared + "/Photos");
        for (int i = 0; i < kPhotos; ++i) {
            const std::string name = "photo" + std::to_string(i) + ".jpg";
            photos[name] = "the user's photo number " + std::to_string(i);
            std::ofstream(shared + "/Photos/" + name) << photos[name];
        }
        fs::create_directory(shared + "/Private");
        fs::permissions(shared + "/Private", static_cast<fs::perms>(0700));
        privateFiles["notes.txt"] = "the user's note";
        privateFiles["diary.txt"] = "the user's diary";
        for (const auto& [name, text] : privateFiles)
            std::ofstream(shared + "/Private/" + name) << text;
    }

    // What is lost: each photo is looked for anywhere below the shared folder
    // (it may have been moved there), the private files where they are.
    std::vector<std::string> Missing(const std::string& shared) const
    {
        std::set<std::string> found;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(shared, fs::directory_options::skip_permission_denied,
                                                        error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error)
                break;
            if (it->is_regular_file(error) && !it->is_symlink(error) && it->file_size(error) < 4096)
                found.insert(ReadFileBytes(it->path().string()));
        }
        std::vector<std::string> missing;
        for (const auto& [name, text] : photos)
            if (!found.contains(text))
                missing.push_back("Photos/" + name);
        for (const auto& [name, text] : privateFiles)
            if (ReadFileBytes(shared + "/Private/" + name) != text)
                missing.push_back("Private/" + name);
        return missing;
    }
};

// The layout as saved: its script and its companion folder, by content,
// and a camera set's members.
SavedContent LayoutOf(const std::string& path, bool camera)
{
    SavedContent layout;
    layout["script"] = ReadFileBytes(path);
    if (camera)
        for (const std::string& member : CameraSetScriptPaths(path))
            layout[GetFileNameFromPath(member, true)] = ReadFileBytes(member);
    const std::string companion = CZAVEditorDoc::StripExtension(path);
    if (companion != path)
        for (const auto& [name, bytes] : ReadTree(companion))
            // The user's own entries put inside are no part of it (a link
            // of theirs read through names what it leads to).
            if (!name.starts_with(".zav-save-") && name.find("/.zav-save-") == std::string::npos &&
                !name.starts_with("users-") && !name.starts_with("../"))
                layout["page/" + name] = bytes;
    return layout;
}

// An entry of the shared folder by what the system numbers it, links not followed.
struct Inode
{
    dev_t device = 0;
    ino_t number = 0;
    friend bool operator==(const Inode&, const Inode&) = default;
};

std::optional<Inode> InodeAt(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return Inode{st.st_dev, st.st_ino};
}

// One run of the table: after the `step`-th change, `move` at the name of `role`.
struct AdversaryRun
{
    int step;
    std::string role;
    Move move;
    std::string Text() const
    {
        static const std::map<Move, const char*> names = {
            {Move::Exchange, "exchange with Photos"}, {Move::LinkInstead, "link instead"},
            {Move::RenameBack, "rename back"},        {Move::PlantFile, "plant a file"},
            {Move::PlantFolder, "plant a folder"},    {Move::PlantFifo, "plant a FIFO"},
            {Move::PlantLink, "plant a link"},        {Move::UsersFile, "the user's file"},
            {Move::UsersFolder, "the user's folder"}, {Move::UsersLink, "the user's link"}};
        const auto named = names.find(move);
        return "after change " + std::to_string(step) + ": " + (named != names.end() ? named->second : "?") +
               " at " + role;
    }
};

class Adversary
{
public:
    Adversary(std::string shared, const AdversaryKind& kind, OtherUserProcess& other, OtherUserProcess& root)
        : m_shared(std::move(shared)), m_kind(kind), m_other(other), m_root(root),
          m_path(m_shared + "/" + kind.file)
    {
    }

    void Prepare()
    {
        m_users.Make(m_shared);
        // One document for every run, each phase of which opens the layout
        // anew (or makes the page anew): a document's construction costs as
        // much as a save.
        m_fixture = std::make_unique<RealKindsFixture>();
        RealKindsFixture& f = *m_fixture;
        // What a camera set measures comes from the active document.
        if (m_kind.camera)
            m_shell.emplace(f.Doc(), f.base.host.localizeIniPath);
        MakePage();
        // The photo every save of the table puts in the frame, made once.
        m_otherPhoto = f.Picture("other.jpg", "JPG", 0xff0000);
        ASSERT_TRUE(f.Doc().OnSaveDocument(m_path)) << MessagesText(f.base.recorder.messages);
        ASSERT_TRUE(Root('S'));
        Learn();
    }

    // Every run the table holds: the moves that apply after each change.
    std::vector<AdversaryRun> Table() const
    {
        std::vector<AdversaryRun> table;
        std::set<std::string> roles;
        for (const auto& names : m_after)
            for (const std::string& name : names)
                roles.insert(RoleOf(name));
        roles.erase("Photos");
        roles.erase("Private");
        for (int step = 1; step <= static_cast<int>(m_after.size()); ++step) {
            // The user's own entries put inside the layout's folder.
            for (const UsersEntry& entry : kUsersEntries)
                table.push_back({step, "inside the layout's folder", entry.move});
            const std::set<std::string>& now = m_rolesAfter[step - 1];
            for (const std::string& role : roles) {
                if (now.contains(role)) {
                    table.push_back({step, role, Move::Exchange});
                    table.push_back({step, role + " to notes.txt", Move::LinkInstead});
                    table.push_back({step, role + " to Private", Move::LinkInstead});
                    if (const auto before = m_previousRole.find(role);
                        before != m_previousRole.end() && !now.contains(before->second))
                        table.push_back({step, role, Move::RenameBack});
                    continue;
                }
                // A name the save will use.
                bool later = false;
                for (std::size_t after = static_cast<std::size_t>(step); after < m_rolesAfter.size(); ++after)
                    later = later || m_rolesAfter[after].contains(role);
                if (!later || !Derivable(role, now))
                    continue;
                for (Move plant : {Move::PlantFile, Move::PlantFolder, Move::PlantFifo, Move::PlantLink})
                    table.push_back({step, role, plant});
            }
        }
        return table;
    }

    // The steps that change the disk, after each of which the table moves.
    int Steps() const { return static_cast<int>(m_after.size()); }

    // One run; failures are the test's, each naming the run.
    void Run(const AdversaryRun& run)
    {
        SCOPED_TRACE(run.Text());
        ASSERT_TRUE(Root('R'));
        // A save that hangs ends this program, which the superuser's side reports.
        const struct Alarm
        {
            Alarm() { ::alarm(kMostSecondsPerRun); }
            ~Alarm() { ::alarm(0); }
        } watchdog;
        RealKindsFixture& f = *m_fixture;
        // The layout's script and companion before the save, and the script
        // it placed.
        const std::optional<Inode> previousScript = InodeAt(m_path);
        const std::optional<Inode> previousCompanion = InodeAt(CZAVEditorDoc::StripExtension(m_path));
        std::optional<Inode> placedScript;
        f.base.recorder.messages.clear();
        ASSERT_TRUE(f.Doc().OnOpenDocument(m_path)) << MessagesText(f.base.recorder.messages);
        Change();
        f.base.recorder.messages.clear();
        f.files.Reset();
        std::map<std::string, std::string> used;
        f.files.After([](const TakenStep&) { return true; },
                      [&](const TakenStep& step) { NoteNames(step, used); });
        f.files.After(
            [&](const TakenStep& step) { return step.kind == SaveStep::SwapIn && step.to == m_path; },
            [&](const TakenStep&) { placedScript = InodeAt(m_path); });
        bool putInside = false;
        f.files.After(SteppingFileSystem::Change(run.step), [&](const TakenStep&) {
            putInside = UsersEntryOf(run.move) ? PutInside(run.move) : Act(run, used);
        });
        const bool saved = f.Doc().OnSaveDocument(m_path);
        const std::vector<RecordedMessage> messages = f.base.recorder.messages;
        f.files.Reset();
        const std::vector<std::string> missing = m_users.Missing(m_shared);
        EXPECT_EQ(missing, std::vector<std::string>{}) << "the user's files lost";
        // What the user put inside the layout's folder stays there, or
        // where a save cut off keeps it until the next one.
        const UsersEntry* inside = putInside ? UsersEntryOf(run.move) : nullptr;
        if (inside) {
            EXPECT_TRUE(FoundBelow(m_shared, *inside))
                << "the user's entry put inside the layout's folder lost";
        }
        // The layout as it reopens, which the next save then saves.
        bool open = false;
        if (saved) {
            EXPECT_EQ(Digest(LayoutOf(m_path, m_kind.camera)), Digest(m_new))
                << "reported saved, but the layout is not the new one";
            f.base.recorder.messages.clear();
            open = f.Doc().OnOpenDocument(m_path);
            EXPECT_TRUE(open) << MessagesText(f.base.recorder.messages);
        } else {
            EXPECT_FALSE(messages.empty()) << "failed without a reason";
        }
        // The next save, with the other user's entries gone and the user's
        // photos back at their name.
        Request takeAway;
        takeAway.move = static_cast<char>(Move::TakeAway);
        m_other.Ask(&takeAway, sizeof takeAway, 5000);
        PutPhotosBack();
        if (!missing.empty())
            return;
        // A layout that does not open is made anew, on a page that knows
        // nothing of the files at its names.
        if (!open && !f.Doc().OnOpenDocument(m_path)) {
            f.Doc().ResetLayout();
            MakePage();
        }
        Change();
        f.base.recorder.messages.clear();
        EXPECT_TRUE(f.Doc().OnSaveDocument(m_path))
            << "the next save: " << MessagesText(f.base.recorder.messages);
        if (inside) {
            EXPECT_TRUE(FoundAt(CZAVEditorDoc::StripExtension(m_path), *inside))
                << "the user's entry is not in the layout's folder after the next save";
        }
        // The layout's previous script or companion renamed by the other user
        // to a name of the program's shape before the save opened it, and the
        // new script renamed back to its staged name after it was placed,
        // are known by nothing as the program's: the save neither made nor
        // held the first (only the document's record of it, which the move
        // left behind), and a file carries no mark, while the staging folder
        // that its name belongs to went into place as the companion. Taking
        // them by their names would take whatever another user put there
        // meanwhile, so the next save leaves them as it leaves the user's own
        // entries named so.
        const bool renamedLayout =
            run.move == Move::RenameBack &&
            (run.role == GetFileNameFromPath(m_path, true) ||
             run.role == GetFileNameFromPath(CZAVEditorDoc::StripExtension(m_path), true));
        std::vector<std::string> left;
        for (const std::string& name : NamesAt(m_shared)) {
            if (!name.starts_with("."))
                continue;
            const std::optional<Inode> inode = InodeAt(m_shared + "/" + name);
            if (renamedLayout && inode &&
                (inode == previousScript || inode == previousCompanion ||
                 (inode == placedScript && fs::is_regular_file(fs::symlink_status(m_shared + "/" + name)))))
                continue;
            left.push_back(name);
        }
        EXPECT_EQ(left, std::vector<std::string>{}) << "left by the next save";
    }

private:
    // The page first saved: a photo page, or a camera layout with a line
    // drawn on it, which the set's text image shows.
    void MakePage()
    {
        RealKindsFixture& f = *m_fixture;
        if (!m_kind.camera) {
            f.MakePhotoPage();
            return;
        }
        ASSERT_TRUE(f.Doc().NewDSCLayout(0));
        AddLine(RGB(200, 20, 20), 300);
    }

    // What every save of the table changes, the same each time: the photo,
    // or a line more drawn on the camera layout.
    void Change()
    {
        if (m_kind.camera)
            AddLine(RGB(20, 20, 200), 500);
        else
            ChangeThePhotoTo(*m_fixture, m_otherPhoto);
    }

    void AddLine(COLORREF colour, int y)
    {
        auto line = std::make_unique<CLineItem>();
        line->SetWidth(8);
        line->SetColor(colour);
        line->SetRect(RECT{100, y, 900, y});
        ASSERT_TRUE(m_fixture->Layout().AddItem(0, std::move(line)));
    }

    bool Root(char what)
    {
        char request[1] = {what};
        return m_root.Ask(request, 1, 60000);
    }

    // The run without the other user: the names the save uses after each of
    // its changes, and the new layout.
    void Learn()
    {
        RealKindsFixture& f = *m_fixture;
        ASSERT_TRUE(f.Doc().OnOpenDocument(m_path));
        Change();
        f.files.Reset();
        f.files.After([](const TakenStep& step) { return step.change != 0; },
                      [&](const TakenStep& step) {
                          m_after.push_back(NamesAt(m_shared));
                          std::set<std::string> roles;
                          for (const std::string& name : m_after.back())
                              roles.insert(RoleOf(name));
                          m_rolesAfter.push_back(roles);
                          // A move within the shared folder: the name the entry had before.
                          if (!step.to.empty() && GetFolderFromPath(step.path) == m_shared &&
                              GetFolderFromPath(step.to) == m_shared)
                              m_previousRole[RoleOf(GetFileNameFromPath(step.to, true))] =
                                  RoleOf(GetFileNameFromPath(step.path, true));
                      });
        ASSERT_TRUE(f.Doc().OnSaveDocument(m_path)) << MessagesText(f.base.recorder.messages);
        m_new = LayoutOf(m_path, m_kind.camera);
        f.files.Reset();
        ASSERT_FALSE(m_after.empty());
    }

    // The names this run's save used so far, by role.
    void NoteNames(const TakenStep& step, std::map<std::string, std::string>& used) const
    {
        for (const std::string* path : {&step.path, &step.to})
            if (!path->empty() && GetFolderFromPath(*path) == m_shared) {
                const std::string name = GetFileNameFromPath(*path, true);
                used[RoleOf(name)] = name;
            }
    }

    // The role's name now: the entry of that role in the folder, the name the
    // save used for it, or one made from the six characters of a name of the
    // same folder of the save's.
    static std::string NameFor(const std::string& role, const std::set<std::string>& names,
                               const std::map<std::string, std::string>& used)
    {
        for (const std::string& name : names)
            if (RoleOf(name) == role)
                return name;
        if (const auto it = used.find(role); it != used.end())
            return it->second;
        const std::size_t star = role.find('*');
        if (star == std::string::npos)
            return role;
        const std::string prefix = role.substr(0, star);
        auto tailOf = [&](const std::string& name) -> std::string {
            return name.starts_with(prefix) && name.size() >= prefix.size() + 6 &&
                           RoleOf(name).starts_with(prefix + "*")
                       ? name.substr(prefix.size(), 6)
                       : std::string();
        };
        for (const std::string& name : names)
            if (const std::string tail = tailOf(name); !tail.empty())
                return prefix + tail + role.substr(star + 1);
        for (const auto& [known, name] : used)
            if (const std::string tail = tailOf(name); !tail.empty())
                return prefix + tail + role.substr(star + 1);
        return {};
    }

    static bool Derivable(const std::string& role, const std::set<std::string>& roles)
    {
        const std::size_t star = role.find('*');
        if (star == std::string::npos)
            return true;
        const std::string prefix = role.substr(0, star + 1);
        return std::any_of(roles.begin(), roles.end(),
                           [&](const std::string& other) { return other.starts_with(prefix); });
    }

    // The user's entry put inside whatever folder stands at the layout's
    // folder's name, by its path as a user's program does; false when
    // nothing could be put there (no folder at the name at that moment).
    bool PutInside(Move move) const
    {
        const UsersEntry& entry = *UsersEntryOf(move);
        const std::string path = CZAVEditorDoc::StripExtension(m_path) + "/" + entry.name;
        switch (move) {
        case Move::UsersFile:
            return static_cast<bool>(std::ofstream(path) << entry.content);
        case Move::UsersFolder:
            return ::mkdir(path.c_str(), 0777) == 0 &&
                   static_cast<bool>(std::ofstream(path + "/inner.txt") << entry.content);
        default:
            return ::symlink(entry.content, path.c_str()) == 0;
        }
    }

    // The entry as the user put it, at `path`.
    static bool IsUsersEntryAt(const std::string& path, const UsersEntry& entry)
    {
        std::error_code error;
        switch (entry.move) {
        case Move::UsersFile:
            return fs::is_regular_file(fs::symlink_status(path, error)) &&
                   ReadFileBytes(path) == entry.content;
        case Move::UsersFolder:
            return fs::is_directory(fs::symlink_status(path, error)) &&
                   ReadFileBytes(path + "/inner.txt") == entry.content;
        default:
            return fs::is_symlink(fs::symlink_status(path, error)) &&
                   fs::read_symlink(path, error) == entry.content;
        }
    }

    static bool FoundAt(const std::string& folder, const UsersEntry& entry)
    {
        return IsUsersEntryAt(folder + "/" + entry.name, entry);
    }

    // Anywhere below the folder, a cut-off save's folders included.
    static bool FoundBelow(const std::string& folder, const UsersEntry& entry)
    {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied,
                                                        error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error)
                break;
            if (it->path().filename() == entry.name && IsUsersEntryAt(it->path().string(), entry))
                return true;
        }
        return false;
    }

    // The other user's move; false, since nothing of the user's is put.
    bool Act(const AdversaryRun& run, const std::map<std::string, std::string>& used)
    {
        const std::set<std::string> names = NamesAt(m_shared);
        Request request;
        request.move = static_cast<char>(run.move);
        std::string role = run.role;
        std::string b;
        if (run.move == Move::LinkInstead) {
            const std::size_t to = role.rfind(" to ");
            b = role.substr(to + 4) == "Private" ? m_shared + "/Private" : m_shared + "/Private/notes.txt";
            role = role.substr(0, to);
        }
        const std::string a = NameFor(role, names, used);
        if (run.move == Move::Exchange)
            b = "Photos";
        if (run.move == Move::PlantLink)
            b = m_shared + "/Photos";
        if (run.move == Move::RenameBack) {
            const std::string before = m_previousRole.at(role);
            b = NameFor(before, names, used);
            // The six characters of the entry itself, where the name had them.
            const std::size_t star = before.find('*');
            if (star != std::string::npos && RoleOf(a).find('*') != std::string::npos) {
                const std::size_t tail = RoleOf(a).find('*');
                b = before.substr(0, star) + a.substr(tail, 6) + before.substr(star + 1);
            }
        }
        if (a.empty() || a.size() >= sizeof request.a || b.size() >= sizeof request.b)
            return false;
        std::snprintf(request.a, sizeof request.a, "%s", a.c_str());
        std::snprintf(request.b, sizeof request.b, "%s", b.c_str());
        m_other.Ask(&request, sizeof request, 5000);
        return false;
    }

    // The user's photo folder moved back to its name, as the user would.
    void PutPhotosBack()
    {
        if (fs::exists(fs::symlink_status(m_shared + "/Photos/photo0.jpg")))
            return;
        for (const std::string& name : NamesAt(m_shared)) {
            const std::string path = m_shared + "/" + name;
            if (name == "Photos" || fs::is_symlink(fs::symlink_status(path)) ||
                !fs::is_regular_file(fs::symlink_status(path + "/photo0.jpg")))
                continue;
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, (m_shared + "/Photos").c_str(),
                            RENAME_EXCHANGE) != 0)
                std::rename(path.c_str(), (m_shared + "/Photos").c_str());
            return;
        }
    }

    std::string m_shared;
    AdversaryKind m_kind;
    OtherUserProcess& m_other;
    OtherUserProcess& m_root;
    std::string m_path;
    UsersFiles m_users;
    std::vector<std::set<std::string>> m_after;
    std::vector<std::set<std::string>> m_rolesAfter;
    std::map<std::string, std::string> m_previousRole;
    SavedContent m_new;
    std::unique_ptr<RealKindsFixture> m_fixture;
    std::optional<ActiveDocumentShell> m_shell;
    std::string m_otherPhoto;
};

const AdversaryKind& KindNamed(const std::string& name)
{
    for (const AdversaryKind& kind : kKinds)
        if (name == kind.name)
            return kind;
    return kKinds[0];
}

// Run only by the test below, as the ordinary user.
TEST(SaveAdversaryChild, RunsTheSavesOfOnePart)
{
    const char* shared = std::getenv("ZAV_ADVERSARY_SHARED");
    const char* kind = std::getenv("ZAV_ADVERSARY_KIND");
    const char* part = std::getenv("ZAV_ADVERSARY_PART");
    // Empty: every run here; else the runs of this folder's turn.
    const char* turn = std::getenv("ZAV_ADVERSARY_TURN");
    int otherRequests = -1;
    int otherAnswers = -1;
    int rootRequests = -1;
    int rootAnswers = -1;
    int index = 0;
    int parts = 1;
    if (!shared || !kind || !part || std::sscanf(part, "%d/%d", &index, &parts) != 2 ||
        !OtherUserProcess::HandedPipes("ZAV_ADVERSARY_OTHER", otherRequests, otherAnswers) ||
        !OtherUserProcess::HandedPipes("ZAV_ADVERSARY_ROOT", rootRequests, rootAnswers))
        GTEST_SKIP() << "started only as the ordinary user by the adversary test";
    ASSERT_NE(::geteuid(), 0u);
    ::umask(022);
    OtherUserProcess other(otherRequests, otherAnswers);
    OtherUserProcess root(rootRequests, rootAnswers);
    const AdversaryKind& adversaryKind = KindNamed(kind);
    Adversary adversary(shared, adversaryKind, other, root);
    ASSERT_NO_FATAL_FAILURE(adversary.Prepare());
    const std::vector<AdversaryRun> whole = adversary.Table();
    const std::size_t stride =
        std::getenv("ZAV_ADVERSARY_EVERY_RUN") ? 1 : static_cast<std::size_t>(adversaryKind.stride);
    std::vector<AdversaryRun> table;
    for (std::size_t i = 0; i < whole.size(); i += stride)
        table.push_back(whole[i]);
    int runs = 0;
    const int folderTurn = turn && *turn ? std::atoi(turn) : -1;
    for (std::size_t i = static_cast<std::size_t>(index); i < table.size();
         i += static_cast<std::size_t>(parts)) {
        if (folderTurn >= 0 && static_cast<int>((i / static_cast<std::size_t>(parts)) % 2) != folderTurn)
            continue;
        adversary.Run(table[i]);
        ++runs;
    }
    std::printf("adversary %s in %s: a table of %zu runs after %d steps, %zu of them dealt, %d run here "
                "(part %d of %d)\n",
                kind, shared, whole.size(), adversary.Steps(), table.size(), runs, index + 1, parts);
    EXPECT_GT(runs, 0);
}

// The superuser's side: the two users, the folders, and the shared folder put
// back before each run.
struct AdversaryPart
{
    const char* kind;
    bool sticky;
    int part;
    int parts;
};

std::vector<AdversaryPart> AllParts()
{
    std::vector<AdversaryPart> all;
    for (const AdversaryKind& kind : kKinds)
        for (bool sticky : {false, true})
            for (int part = 0; part < kind.parts; ++part)
                all.push_back({kind.name, sticky, part, kind.parts});
    return all;
}

void ChownTree(const std::string& path, uid_t user)
{
    ::lchown(path.c_str(), user, user);
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path)))
        for (const auto& entry : fs::recursive_directory_iterator(path, error))
            ::lchown(entry.path().c_str(), user, user);
}

class SaveAdversaryTest : public ::testing::TestWithParam<AdversaryPart>
{
};

TEST_P(SaveAdversaryTest, AnotherUsersMoveAfterAnyStepLosesNothingOfTheUsersAndNoSaveClaimsWhatItDidNotDo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may run programs as two other users";
    const AdversaryPart& part = GetParam();
    const ReachableFolder reachable("adversary", true);
    ASSERT_FALSE(reachable.path.empty());
    const std::string home = reachable.path + "/home";
    fs::create_directories(home + "/tmp");
    ChownTree(home, kOrdinaryUser);
    const std::string shared = reachable.path + "/shared";
    const std::string pristine = reachable.path + "/pristine";
    fs::create_directory(shared);
    fs::permissions(shared, static_cast<fs::perms>(part.sticky ? 01777 : 0777));
    // The sticky folder is the other user's own; the open one the superuser's.
    if (part.sticky) {
        ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherUser), 0);
    }

    OtherUserProcess other(kOtherUser, [&shared](int requests, int answers) {
        other::Serve(requests, answers, shared.c_str());
    });
    ASSERT_TRUE(other.Started());
    int requests[2];
    int answers[2];
    ASSERT_EQ(::pipe2(requests, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(answers, O_CLOEXEC), 0);
    const std::string rootPipes =
        "ZAV_ADVERSARY_ROOT=" + std::to_string(requests[1]) + "," + std::to_string(answers[0]);
    std::vector<int> kept = other.Pipes();
    kept.push_back(requests[1]);
    kept.push_back(answers[0]);
    const pid_t saver = StartThisProgramAs(
        kOrdinaryUser, home, kChildFilter,
        {"ZAV_ADVERSARY_SHARED=" + shared, std::string("ZAV_ADVERSARY_KIND=") + part.kind,
         "ZAV_ADVERSARY_PART=" + std::to_string(part.part) + "/" + std::to_string(part.parts),
         std::string("ZAV_ADVERSARY_TURN=") + (std::getenv("ZAV_ADVERSARY_EVERY_FOLDER") ? ""
                                               : part.sticky                             ? "1"
                                                                                         : "0"),
         other.PipesSetting("ZAV_ADVERSARY_OTHER"), rootPipes},
        kept);
    ::close(requests[1]);
    ::close(answers[0]);
    ASSERT_GE(saver, 0);

    // Puts the shared folder back as the saver left it when it asked for a
    // snapshot, entry by entry, the user's.
    const auto serve = [&](char what) {
        std::error_code error;
        if (what == 'S') {
            fs::remove_all(pristine, error);
            fs::create_directory(pristine);
            for (const auto& entry : fs::directory_iterator(shared))
                fs::copy(entry.path(), pristine / entry.path().filename(),
                         fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
            return !error;
        }
        for (const auto& entry : fs::directory_iterator(shared, error))
            fs::remove_all(entry.path(), error);
        for (const auto& entry : fs::directory_iterator(pristine)) {
            const fs::path target = fs::path(shared) / entry.path().filename();
            fs::copy(entry.path(), target, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                     error);
            ChownTree(target.string(), kOrdinaryUser);
        }
        return !error;
    };
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(30);
    for (;;) {
        if (::waitpid(saver, &status, WNOHANG) == saver)
            break;
        if (std::chrono::steady_clock::now() > end) {
            ::kill(saver, SIGKILL);
            ::waitpid(saver, &status, 0);
            ADD_FAILURE() << "the saving program did not end";
            break;
        }
        pollfd wait{requests[0], POLLIN, 0};
        char what = 0;
        if (::poll(&wait, 1, 50) > 0 && ::read(requests[0], &what, 1) == 1) {
            const char answer = serve(what) ? 'y' : 'n';
            if (::write(answers[1], &answer, 1) != 1)
                ADD_FAILURE() << "the saving program stopped listening";
        }
    }
    ::close(requests[0]);
    ::close(answers[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the saving program ended with " << status
        << (WIFSIGNALED(status) ? " (a signal: a save hung?)" : "");
}

INSTANTIATE_TEST_SUITE_P(Parts, SaveAdversaryTest, ::testing::ValuesIn(AllParts()), [](const auto& info) {
    return std::string(info.param.kind) + (info.param.sticky ? "Sticky" : "Open") + "_" +
           std::to_string(info.param.part + 1) + "of" + std::to_string(info.param.parts);
});

} // namespace
