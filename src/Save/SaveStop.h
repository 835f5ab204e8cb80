// What stopped a save: which kind of stop, the entry it was met at and the
// system's error number. It travels by return value from the save's seam up
// to the document's message, so that the message names what stopped this
// save, never what an earlier step or another save left behind.
#pragma once

#include <string>
#include <utility>

struct SaveStop
{
    enum class Kind {
        // Nothing stopped the step: the save goes on.
        None,
        // The system refused a step at the entry.
        Refused,
        // A name the save must make is taken by an entry it did not make.
        EntryInTheWay,
        // Another editor's save of the layout (the entry) holds its lock.
        SaveInProgress,
    };

    Kind kind = Kind::None;
    // Named as the user knows it, whatever handle the save reached it by.
    std::string path;
    // Never 0 for a stop of the layer's own: EIO where the system gave no
    // number, EEXIST for an entry in the way, EAGAIN for a save in progress.
    // A writer above the layer may name an entry without a reason.
    int error = 0;

    bool Stopped() const { return kind != Kind::None; }
    // Takes `later` where it stopped: of the steps of one clear-up that each
    // go on after another failed, the message names the last that did.
    void Keep(SaveStop later)
    {
        if (later.Stopped())
            *this = std::move(later);
    }

    static SaveStop Refused(const std::string& path, int error);
    static SaveStop InTheWay(const std::string& path);
    static SaveStop InProgress(const std::string& layout);
};
