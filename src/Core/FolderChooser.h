// Asking the user for a folder, so that the browsing logic runs without a
// dialog; the window layer shows its folder dialog behind it.
#pragma once

#include <optional>
#include <string>

class IFolderChooser
{
public:
    virtual ~IFolderChooser() = default;
    // The chosen folder, or nothing when the user cancels.
    virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                    const std::string& initialFolder) = 0;
};
