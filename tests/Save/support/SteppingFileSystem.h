// The one stepping fake of the save's seam: the system's own steps, each
// logged with what it is for (SaveStep), and acted on right after a step
// picked by its kind and count or by its number in the save. A crash, a
// child held until it is killed and another user's move are each an action
// at a step; tests never recognise a step by the names the save uses.
#pragma once

#include "Platform/AtomicFileWriter.h"
#include "Save/SaveFileSystem.h"

#include <cerrno>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One step the save took through the seam.
struct TakenStep
{
    // What the save named it for; none for a call of the table that names no
    // step (the atomic writer's "Open", "Write", "Sync" and "Rename").
    std::optional<SaveStep> kind;
    // The seam's call ("RenameAt", ...).
    const char* call = "";
    // The entry acted on (a move's source), and a move's or link's target.
    std::string path;
    std::string to;
    // Its number among all steps, among those that change the disk (0 for a
    // look) and among those of its kind, each from 1.
    int number = 0;
    int change = 0;
    int ofKind = 0;
    // The kind's name, else the call's.
    const char* Name() const;
    // Whether it is the atomic writer's call named `name` ("Open", ...).
    bool IsWritersCall(std::string_view name) const;
    // "kind path[ to]", for messages.
    std::string Text() const;
};

// The step's name, for test logs and messages.
const char* SaveStepName(SaveStep step);
// Whether the step may change what is on the disk (a crash can cut it).
// Giving the lock up is not counted: it follows the save's last look, a
// stop right after it is the save's end, and a stop right before it leaves
// the lock's file, which the next save or open removes.
bool ChangesDisk(SaveStep step);
// The kind of the name SaveStepName gives; nothing for any other name.
std::optional<SaveStep> SaveStepNamed(std::string_view name);
// "kind n" (the n-th step of a kind, as "swap-in 2") read back.
bool ParseStepAt(std::string_view text, SaveStep& kind, int& n);

// The token of the one mark made for the folder under its own name, looked
// at through a place of its own on the seam (SaveMarkToken).
std::string SaveMarkToken(ISaveFileSystem& files, const std::string& folder);

// The path an open folder has now (what the system shows for its handle).
std::string PathOfHandle(int folder);
// The entry's path for a test: the one the save gave, else the one its
// folder has now.
std::string PathOf(const SaveEntry& entry);

enum class SaveRecovery;
// The recovery of a cut-off save of `savedPath` (FinishInterruptedSave) run
// alone, in folders and under a lock of its own.
SaveRecovery RecoverCutOffSave(ISaveFileSystem& files, const std::string& savedPath,
                               const std::vector<std::string>& targets,
                               std::vector<std::string>* namedOnDisk = nullptr);

// One of the atomic writer's calls made to fail, for tables of faults: the
// making of its temporary file (ENOSPC), a write after a short first one
// (ENOSPC), the flush (EIO), the rename over the target (EXDEV).
enum class WriteFault { None, Open, MiddleWrite, Sync, Rename };
const char* WriteFaultName(WriteFault fault);

// Also the calling thread's table where a test asks for it (StepWrites): each
// of the atomic writer's calls is then a step like the save's, and a folder
// made on the way to a target is a MakeParent.
class SteppingFileSystem : public ISaveFileSystem
{
public:
    SteppingFileSystem() = default;
    ~SteppingFileSystem() override;
    SteppingFileSystem(const SteppingFileSystem&) = delete;
    SteppingFileSystem& operator=(const SteppingFileSystem&) = delete;

    using When = std::function<bool(const TakenStep&)>;
    using Action = std::function<void(const TakenStep&)>;
    // The n-th step of the kind; the n-th step that changes the disk; the
    // n-th step of all, looks included.
    static When Of(SaveStep kind, int n);
    // The n-th of the atomic writer's calls named `call` ("Rename", ...).
    static When OfCall(std::string_view call, int n);
    static When Change(int n);
    static When Number(int n);

    // Runs the action right after the step `when` picks, every time it picks one.
    void After(When when, Action action);
    // Runs it right before the step, which then acts on what the action left.
    void Before(When when, Action action);
    // Stops the save right after the step as a crash there would: the step
    // is taken but answers EIO, and every later step that would change the
    // disk is refused, the lock's removal too, so that the save fails at
    // once and its undo changes nothing; looks still see. What the disk
    // holds then is what the crash would have left.
    void CrashAfter(When when);
    // Refuses every step `when` picks from now on, Reset or not, as a failing
    // disk (or a volume turned read-only, with EROFS) would: not taken, not
    // logged, answering the error.
    void Refuse(When when, int error = EIO);
    // The steps refused so far.
    int Refusals() const { return m_refusals; }
    // Lets `changes` steps that change the disk through and stops the save
    // right after the last of them (before the first for 0); a negative
    // number stops nothing. Clears the log and the actions.
    void StopAfterChanges(int changes);
    // Forgets the actions, the log, the counts and a crash.
    void Reset();
    // Answers the calling thread's table (the atomic writer's calls, and
    // MakeParent) as steps from now on, or no longer.
    void StepWrites(bool on = true);
    // Steps the writer's calls and refuses, from now on, every one of the
    // fault's kind as the fault says; a middle write lets
    // `bytesBeforeFailure` bytes through first (FillVolumeAfter).
    void FailWrite(WriteFault fault, std::size_t bytesBeforeFailure = 16);
    // The volume has room for `bytes` more of the writer's bytes: the write
    // that reaches the limit is cut short there, and every write after it
    // is refused with ENOSPC (counted among the refusals).
    void FillVolumeAfter(std::size_t bytes) { m_writeRoom = bytes; }
    // The paths of the steps of the kind taken since the last Reset.
    std::vector<std::string> PathsOf(SaveStep kind) const;
    // Those of the atomic writer's calls named `call` ("Open", ...).
    std::vector<std::string> PathsOfCall(std::string_view call) const;
    bool Crashed() const { return m_crashed; }
    // Every step taken since the last Reset, looks included.
    const std::vector<TakenStep>& Steps() const { return m_steps; }
    // Those that change the disk.
    std::vector<TakenStep> Changes() const;
    // An action for a child process: writes the file `mark`, then waits to
    // be killed.
    static Action Hold(const std::string& mark);

    int MakeFolderAt(SaveStep step, const SaveEntry& entry) override;
    int MakePlainFolderAt(SaveStep step, const SaveEntry& entry) override;
    int AccessAt(SaveStep step, const SaveEntry& entry, int mode) override;
    int MarkAt(SaveStep step, const SaveEntry& mark) override;
    int ChangeModeAt(SaveStep step, const SaveEntry& entry, mode_t mode) override;
    int SyncTreeAt(SaveStep step, const SaveEntry& entry) override;
    int WriteNewAt(SaveStep step, const SaveEntry& entry, std::string_view bytes) override;
    int RenameNoReplaceAt(SaveStep step, const SaveEntry& from, const SaveEntry& to) override;
    int LinkAt(SaveStep step, const SaveEntry& from, const SaveEntry& to) override;
    int RenameAt(SaveStep step, const SaveEntry& from, const SaveEntry& to) override;
    int SyncFolderAt(SaveStep step, const SaveEntry& folder) override;
    int DeleteTreeAt(SaveStep step, const SaveEntry& folder) override;
    int RemoveAt(SaveStep step, const SaveEntry& entry, bool isFolder) override;
    int StatusAt(SaveStep step, const SaveEntry& entry, struct stat& status) override;
    std::optional<std::vector<std::string>> NamesIn(SaveStep step, const SaveEntry& folder) override;
    UniqueFd OpenFolderAt(SaveStep step, const SaveEntry& folder) override;
    std::optional<std::string> ReadFileAt(SaveStep step, const SaveEntry& entry, std::size_t most) override;
    int LockAt(SaveStep step, const SaveEntry& lock, UniqueFd& held) override;
    int UnlockAt(SaveStep step, const SaveEntry& lock, int held) override;

    int Open(int folder, const char* name, int flags, mode_t mode) override;
    ssize_t Write(int fd, const void* buffer, std::size_t count) override;
    int Sync(int fd) override;
    int Rename(int folder, const char* from, const char* to) override;
    int MakeFolder(int folder, const char* name, mode_t mode) override;

private:
    // Takes the step unless a crash refuses it (then `refused`), logs it and
    // runs what is to follow it.
    template <class Result, class Step>
    Result Take(std::optional<SaveStep> kind, const char* call, std::string path, std::string to,
                Result refused, Step&& step);
    struct Planned
    {
        When when;
        Action action;
        bool before = false;
    };
    std::vector<Planned> m_planned;
    struct Refusal
    {
        When when;
        int error = EIO;
    };
    std::vector<Refusal> m_refused;
    int m_refusals = 0;
    std::vector<TakenStep> m_steps;
    int m_changes = 0;
    std::vector<int> m_ofKind;
    std::map<std::string, int, std::less<>> m_ofCall;
    bool m_crashed = false;
    bool m_crashBeforeFirstChange = false;
    bool m_steppingWrites = false;
    SystemCalls* m_previousWrites = nullptr;
    std::optional<std::size_t> m_writeRoom;
};
