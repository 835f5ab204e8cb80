// Where the Windows folders the editor uses lie on Linux. Paths are native,
// without a trailing "/".
#pragma once

#include <string>

// The user's own temporary folder (mode 0700), where no other user can make
// it first: "zaveditor" in XDG_RUNTIME_DIR when that is an absolute path to a
// folder of this user's that nobody else may write in. Else, under
// QDir::tempPath(), which users share, the folder "zaveditor-<uid>" when this
// user made it, else a private one "zaveditor-<uid>-XXXXXX" made with
// mkdtemp, whose name nobody can take first. Another user's entry at the
// fixed name is never used; a later start of the same user finds the private
// folder again by its owner, which only this user (or the superuser) can be.
// With `create` a missing folder is made; without it nothing is made and the
// path a folder would have is returned (empty where that is not known yet).
struct UserTempFolder
{
    std::string path;
    // Where none could be had: the folder that refused it and the system's
    // reason (errno).
    std::string refused;
    int error = 0;
};
UserTempFolder FindUserTempFolder(bool create);
// Its path; empty when it cannot be had safely.
std::string UserTempPath();
std::string UserTempPath(bool create);
// The XDG documents folder, made when missing; the home folder when it
// cannot be made.
std::string UserDocumentsPath();
// The folder of Localize.ini and the resources: the running executable's
// folder when Localize.ini lies there (the build tree), else the installed
// share folder beside it; empty when the executable cannot be read.
std::string ProgramFolderPath();
// The same rule for a given executable folder.
std::string ProgramFolderFor(const std::string& executableFolder);
// The common application data folder, open to every user: the folder named by
// ZAV_SHARED_DATA_DIR when set, else /var/lib/zaveditor when it exists (made
// by scripts/install-deps), else "zaveditor" in the user's XDG data folder.
std::string CommonAppDataPath();
