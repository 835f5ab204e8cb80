// A page of each kind saved new on a volume, then changed and saved twice:
// each save lands, says nothing, leaves nothing of itself, and opens afresh
// as the same save on the system's own volume does.
#pragma once

#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"

#include <string>
#include <vector>

// Every name the program makes beside a layout begins with a dot: those in
// each folder from `folder` up to `top`.
std::vector<std::string> LeftoversUpTo(const std::string& folder, const std::string& top);
// The three saves of `kind` at `volume` (its mount point) and their checks,
// as GoogleTest failures.
void SaveNewThenChangedTwice(RealKindsFixture& f, const DocumentSaveKind& kind, const std::string& volume);
