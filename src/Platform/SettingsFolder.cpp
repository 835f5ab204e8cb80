#include "Platform/SettingsFolder.h"

#include "Platform/FolderHandles.h"
#include "Platform/Trust.h"

#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace {

SettingsFolder Refused(SettingsFolder::State state, std::string at, int error)
{
    SettingsFolder folder;
    folder.state = state;
    folder.refused = SystemRefusal{std::move(at), error};
    return folder;
}

} // namespace

std::string UserSettingsFolderPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return (config + QStringLiteral("/Velmo")).toStdString();
}

SettingsFolder OpenSettingsFolder(const std::string& path)
{
    using State = SettingsFolder::State;
    if (path.empty() || path.front() != '/')
        return Refused(State::Unavailable, path, ENOENT);
    const ResolvedPath resolved = ResolveTrustedPath(path);
    if (resolved.path.empty()) {
        if (!resolved.refusedLink.empty())
            return Refused(State::Shared, resolved.refusedLink, 0);
        return Refused(State::Unavailable, resolved.stopped.path.empty() ? path : resolved.stopped.path,
                       resolved.stopped.error != 0 ? resolved.stopped.error : ENOENT);
    }
    // Walked down from the root through the folders the walk resolved, each
    // opened relative to the one above; what is missing is made there.
    UniqueFd folder = OpenTrustedFolderPath("/");
    if (!folder.IsOpen())
        return Refused(State::Unavailable, "/", errno != 0 ? errno : EACCES);
    std::vector<std::string> levels;
    for (std::size_t at = 0; at < resolved.path.size();) {
        const std::size_t next = std::min(resolved.path.find('/', at), resolved.path.size());
        if (next > at)
            levels.push_back(resolved.path.substr(at, next - at));
        at = next + 1;
    }
    std::string reached;
    bool making = false;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string& name = levels[i];
        reached += '/' + name;
        if (name == "." || name == "..")
            return Refused(State::Unavailable, reached, EINVAL);
        UniqueFd level = OpenTrustedSubfolder(folder.Get(), name);
        if (!level.IsOpen() && errno == ENOENT) {
            // Nothing is made on a volume keeping no permissions (a card):
            // what was made there would not be the user's alone.
            if (!making && !KeepsPermissionsAt(folder.Get()))
                return Refused(State::Shared, path, 0);
            making = true;
            // The umask could let group or others write the folder made;
            // the rule below would then refuse the folder just made.
            const mode_t mode = i + 1 == levels.size() ? 0755 : 0777;
            if (::mkdirat(folder.Get(), name.c_str(), mode) != 0 && errno != EEXIST)
                return Refused(State::Unavailable, reached, errno);
            level = OpenTrustedSubfolder(folder.Get(), name);
        }
        if (!level.IsOpen()) {
            // A link, or a folder the trust rule keeps from the user: not
            // one to use; anything else (a file) leaves none to use.
            const int error = errno;
            const bool untrusted = error == ELOOP || error == EPERM;
            return Refused(untrusted ? State::Shared : State::Unavailable, reached, untrusted ? 0 : error);
        }
        folder = std::move(level);
    }
    struct stat st;
    if (::fstat(folder.Get(), &st) != 0)
        return Refused(State::Unavailable, path, errno);
    if (OthersMayChange(st, KeepsPermissionsAt(folder.Get())))
        return Refused(State::Shared, path, 0);
    SettingsFolder usable;
    usable.state = State::Usable;
    usable.handle = std::move(folder);
    usable.refused.path = path;
    return usable;
}
