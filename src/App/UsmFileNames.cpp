#include "App/UsmFileNames.h"

#include "Core/Path.h"
#include "Platform/RegularFile.h"
#include "Platform/ShiftJis.h"
#include "Script/ScriptText.h"
#include "Script/UDLHeaderInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kNameKey = "HdFilename";

// The largest index a camera set's writer makes is the section line and five
// keys of short values, the title and the comment, and nine names (the
// eight member scripts and the camera thumbnail), each text quoted with
// every byte escaped and each line ended by CR LF.
constexpr std::uint64_t kShortLineBytes = 64;
constexpr std::uint64_t QuotedLineBytes(std::size_t field)
{
    return kShortLineBytes + 2 * field;
}

} // namespace

const std::uint64_t kCameraSetIndexMostBytes =
    6 * kShortLineBytes + 2 * QuotedLineBytes(kHeaderTextField) + 9 * QuotedLineBytes(kFileNameField);

namespace {

bool StartsWithNameKey(std::string_view line)
{
    if (line.size() < kNameKey.size())
        return false;
    return QString::fromLatin1(line.data(), static_cast<qsizetype>(kNameKey.size()))
               .compare(QLatin1String(kNameKey.data(), static_cast<qsizetype>(kNameKey.size())),
                        Qt::CaseInsensitive) == 0;
}

// The name a line lists, or nothing.
std::optional<std::string> NameOfLine(std::string bytes)
{
    StripShiftJisComment(bytes);
    const std::string_view line = TrimScriptBlanks(bytes);
    if (!StartsWithNameKey(line))
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || line.size() - equals - 1 < 2)
        return std::nullopt;
    std::optional<std::string> value = ShiftJisToUtf8(line.substr(equals + 1));
    if (!value)
        return std::nullopt;
    UnquoteString(*value);
    if (value->empty())
        return std::nullopt;
    return value;
}

// Every byte of the open file where it holds at most `most`; else nothing.
std::optional<std::string> ReadAtMost(int fd, std::uint64_t most)
{
    std::string bytes(static_cast<std::size_t>(most) + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t read = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    if (got > most)
        return std::nullopt;
    bytes.resize(got);
    return bytes;
}

bool IsBareFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

} // namespace

int ReadUsmHeaderFileNames(const std::string& usmPath, std::vector<std::string>* list)
{
    if (usmPath.empty() || !list)
        return 0;
    // Its size is looked at before a byte is read.
    const UniqueFd file = OpenRegularFile(usmPath);
    struct stat st;
    if (!file.IsOpen() || ::fstat(file.Get(), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_size) > kCameraSetIndexMostBytes)
        return 0;
    const std::optional<std::string> text = ReadAtMost(file.Get(), kCameraSetIndexMostBytes);
    if (!text)
        return 0;
    std::size_t start = 0;
    while (start < text->size()) {
        const std::size_t end = std::min(text->find('\n', start), text->size());
        if (std::optional<std::string> name = NameOfLine(text->substr(start, end - start)))
            list->push_back(std::move(*name));
        start = end + 1;
    }
    return 1;
}

int CollectUsmNamedFiles(const std::string& folder, std::vector<std::string>* list)
{
    if (folder.empty() || !list)
        return 0;
    const QDir dir(QString::fromStdString(folder));
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Each name is looked up once, as spelled and then without regard to
    // case (the first file in name order), however many files and names.
    const QSet<QString> spelled(files.begin(), files.end());
    QHash<QString, QString> folded;
    for (const QString& file : files) {
        const QString key = file.toCaseFolded();
        if (!folded.contains(key))
            folded.insert(key, file);
    }
    for (const QString& index : files) {
        if (!index.endsWith(QStringLiteral(".usm"), Qt::CaseInsensitive))
            continue;
        std::vector<std::string> names;
        ReadUsmHeaderFileNames(CombinePath(folder, index.toStdString()), &names);
        for (const std::string& name : names) {
            if (!IsBareFileName(name))
                continue;
            // Names written elsewhere may differ in case from the file here.
            const QString wanted = QString::fromStdString(name);
            if (spelled.contains(wanted)) {
                list->push_back(CombinePath(folder, name));
                continue;
            }
            if (const auto file = folded.constFind(wanted.toCaseFolded()); file != folded.constEnd())
                list->push_back(CombinePath(folder, file.value().toStdString()));
        }
    }
    return 1;
}

int IsNamedByUsmInFolder(const std::string& path)
{
    std::vector<std::string> named;
    if (!CollectUsmNamedFiles(GetFolderFromPath(path), &named))
        return 0;
    const QString wanted = QString::fromStdString(path);
    for (const std::string& file : named)
        if (QString::fromStdString(file).compare(wanted, Qt::CaseInsensitive) == 0)
            return 1;
    return 0;
}
