// What the system last refused the calling thread at a step whose failure
// ends an open or a save: the entry and the error number, noted where it
// happens so that the message at the operation's end can say why. Each
// thread keeps its own, so a worker never overwrites the user-interface
// thread's note.
#pragma once

#include <string>

struct SystemRefusal
{
    std::string path;
    int error = 0;
    bool Empty() const { return path.empty() && error == 0; }
};

// `error` 0 keeps the entry without a reason.
void NoteSystemRefusal(const std::string& path, int error);
// The note, cleared.
SystemRefusal TakeSystemRefusal();

// Whether the error is a volume's or a folder's refusal to take new bytes
// or entries: no space, a quota, a file too large, a read-only volume, no
// permission.
bool IsWriteRefusal(int error);

// The system's own wording for the error number, in the user's language
// where the system has it; empty for 0.
std::string SystemErrorText(int error);
