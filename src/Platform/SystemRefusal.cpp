#include "Platform/SystemRefusal.h"

#include <climits>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

thread_local SystemRefusal t_refusal;

} // namespace

namespace {

// A path through an open folder's handle (HandlePath, then the rest), as a
// save hands its writers the folders it made, is named by the folder's name
// now: the user knows no handle.
std::string NamedForTheUser(const std::string& path)
{
    constexpr std::string_view kHandles = "/proc/self/fd/";
    if (!path.starts_with(kHandles))
        return path;
    const std::size_t end = path.find('/', kHandles.size());
    const std::string handle = path.substr(0, end);
    char folder[PATH_MAX];
    const ssize_t size = ::readlink(handle.c_str(), folder, sizeof folder);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof folder || folder[0] != '/')
        return path;
    return std::string(folder, static_cast<std::size_t>(size)) +
           (end == std::string::npos ? std::string() : path.substr(end));
}

} // namespace

void NoteSystemRefusal(const std::string& path, int error)
{
    t_refusal = SystemRefusal{NamedForTheUser(path), error};
}

SystemRefusal TakeSystemRefusal()
{
    return std::exchange(t_refusal, SystemRefusal{});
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
