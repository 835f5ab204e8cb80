#include "Save/SaveStop.h"

#include "Platform/FolderHandles.h"

#include <cerrno>

// Named while the handle a path goes through is still open: by the time the
// message is shown the save has closed it.
SaveStop SaveStop::Refused(const std::string& path, int error)
{
    return SaveStop{Kind::Refused, NamedNow(path), error != 0 ? error : EIO};
}

SaveStop SaveStop::InTheWay(const std::string& path)
{
    return SaveStop{Kind::EntryInTheWay, path, EEXIST};
}

SaveStop SaveStop::InProgress(const std::string& layout)
{
    return SaveStop{Kind::SaveInProgress, layout, EAGAIN};
}
