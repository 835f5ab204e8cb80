// The user's secret that proves a save's mark the user's own where nothing
// else can: on a volume that keeps no owners or modes, anyone who reaches it
// may make a mark of the right shape, but only this user's editor can key
// one. Kept in the user's settings folder (Platform/SettingsFolder.h),
// readable by the user alone, so that a save cut off before its journal is
// found again by the next start. Made, checked and repaired here alone.
#pragma once

#include "Platform/SystemRefusal.h"

#include <string>
#include <string_view>

// The file that holds it: "zaveditor-marks.key" in the settings folder.
std::string UserSaveSecretPath();

struct KeptSaveSecret
{
    // Empty where none could be kept.
    std::string secret;
    // What stood at the file's name could not be used and was replaced.
    bool replaced = false;
    // Where none could be kept: the folder, or what refused the key, with
    // the system's reason where there is one.
    SystemRefusal refused;
};

// The secret in the file at `path`, when that is the user's own private
// regular file of the secret's size (one name, no link). Made when nothing
// is there; whatever else stands there (empty, another size, a link, even
// the user's own, another owner's file such as root's after one sudo run,
// one others may read) is replaced by a new private one. None is kept where
// the folder is not one to keep it in (Platform/SettingsFolder.h: others
// may change it, a volume keeping no permissions) or refuses the file; what
// stands there then stays as it is.
KeptSaveSecret KeepSaveSecret(const std::string& path);
// Its secret alone.
std::string ReadOrMakeSaveSecret(const std::string& path);

// The user's file checked anew (made or replaced as above) and its secret
// made this process's; where none can be kept the secret the process had
// stays, or one of its own is made (what a cut-off save left is then known
// only to this process). The start-up calls it, to tell the user.
KeptSaveSecret KeepUserSaveSecret();
// This process's secret: the user's file's, checked at the first need when
// the start-up did not.
std::string UserSaveSecret();

// Sixteen hex digits of the keyed hash of the message under the secret.
std::string SaveProof(std::string_view secret, std::string_view message);
