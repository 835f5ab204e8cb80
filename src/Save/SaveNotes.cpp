/*
 * Keeps one note of each kind per thread: a later note replaces the earlier one, and each Take
 * hands the value back and leaves it empty.
 */
#include "Save/SaveNotes.h"

#include <utility>

namespace {

thread_local std::string t_entryInTheWay;
thread_local std::string t_saveInProgress;

} // namespace

void NoteEntryInTheWay(const std::string& path)
{
    t_entryInTheWay = path;
}

std::string TakeEntryInTheWay()
{
    return std::exchange(t_entryInTheWay, std::string());
}

void NoteSaveInProgress(const std::string& path)
{
    t_saveInProgress = path;
}

std::string TakeSaveInProgress()
{
    return std::exchange(t_saveInProgress, std::string());
}
