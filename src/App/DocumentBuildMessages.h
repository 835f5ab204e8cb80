// What a build tells the user once at its end, and the paper check behind
// the last of its messages.
#pragma once

#include <string>
#include <vector>

struct BuildMessages
{
    bool corrected = false;
    bool fontReplaced = false;
    bool paperRefused = false;
    // Pictures the layout names that did not come in, named below text 169.
    std::vector<std::string> droppedPictures;

    // A picture the file names was left out (missing or unreadable): a correction.
    void DropPicture(const std::string& path);
    // Through the active view, each at most once: 169 (naming the file and the
    // dropped pictures), 208, then 240; each is written to the program's log
    // as an end of the open of `file`.
    void Show(const std::string& localizeIniPath, const std::string& file) const;
};

// The lines below text 169: the file, then each dropped picture with what
// became of it (the first line of text 150 when it is missing, of text 25
// when it could not be read).
std::string CorrectionLines(const std::string& localizeIniPath, const std::string& file,
                            const std::vector<std::string>& droppedPictures);

// Whether the editor offers the margin mode on the paper (the paper rules);
// a paper without a display name is not offered.
bool IsPaperOffered(const std::string& displayName, int paperIndex, int marginMode);
