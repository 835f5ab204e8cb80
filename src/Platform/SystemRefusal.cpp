#include "Platform/SystemRefusal.h"

#include "Platform/FolderHandles.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

thread_local SystemRefusal t_refusal;

} // namespace

void NoteSystemRefusal(const std::string& path, int error)
{
    t_refusal = SystemRefusal{NamedNow(path), error};
}

SystemRefusal TakeSystemRefusal()
{
    return std::exchange(t_refusal, SystemRefusal{});
}

bool IsWriteRefusal(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case EACCES:
    case EPERM:
        return true;
    default:
        return false;
    }
}

std::string SystemErrorText(int error)
{
    if (error == 0)
        return {};
    // The GNU form: the text may lie in the buffer or be a static one, and
    // follows LC_MESSAGES as the application set it.
    char buffer[256] = "";
    return strerror_r(error, buffer, sizeof buffer);
}
