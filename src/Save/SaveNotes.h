// What stopped the calling thread's last save, kept for the message it ends
// with: every part of the save layer notes here, and only the document's
// message takes it, so no part needs the layer above it to say why.
#pragma once

#include <string>

// The entry that stopped the calling thread's last save by taking a name the
// save had to make (a journal, a staged file, a link not to be followed), so
// that the message can name it; taking it clears it.
void NoteEntryInTheWay(const std::string& path);
std::string TakeEntryInTheWay();

// The layout whose save another editor held on to while the calling
// thread's last save waited for it; taking it clears it.
void NoteSaveInProgress(const std::string& path);
std::string TakeSaveInProgress();
