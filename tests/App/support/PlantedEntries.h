// Entries another user or program places at the names a save makes, for the
// tests of what a save trusts.
#pragma once

#include <string>

// As another user placed it, where the test may act as another user.
void GiveToAnotherUser(const std::string& path);
// A link at `at` to `target`, as another user placed it.
void PlantLinkOfAnotherUser(const std::string& at, const std::string& target);
// A named pipe at `at`: a save that opened it to write would wait forever.
void PlantPipe(const std::string& at);
