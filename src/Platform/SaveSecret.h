// The user's secret that proves a save's mark the user's own where nothing
// else can: on a volume that keeps no owners or modes, anyone who reaches it
// may make a mark of the right shape, but only this user's editor can key
// one. Kept in the user's config folder, readable by the user alone, so
// that a save cut off before its journal is found again by the next start.
#pragma once

#include <string>
#include <string_view>

// The file that holds it: "zaveditor-marks.key" in the settings folder.
std::string UserSaveSecretPath();
// The secret, read once per process, made on first need. Where the file
// cannot be made, or is not the user's private file on a volume keeping
// owners, a secret of this process alone stands in (what a cut-off save left
// is then known only to the editor that made it).
const std::string& UserSaveSecret();
// The secret as read from `path`, made there when missing; empty when the
// file there cannot be trusted or made.
std::string ReadOrMakeSaveSecret(const std::string& path);
// Sixteen hex digits of the keyed hash of the message under the secret.
std::string SaveProof(std::string_view secret, std::string_view message);
