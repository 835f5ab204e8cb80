// Reading the boxes a program test recorded: what stood below a fixed text,
// and all of them at once for a failure's message.
#pragma once

#include "EndToEnd/support/ProgramTest.h"

#include <optional>
#include <string>

// What stood below the fixed text of a recorded box (empty for the text
// alone), or nothing when no box showed that text.
std::optional<std::string> Below(const ProgramTest& test, int textId);
// The first line of a shipped text.
std::string FirstLine(int textId);
std::string AllMessages(const ProgramTest& test);
