#include "App/SettingsWriter.h"

#include "App/AppSettings.h"
#include "App/MessageBoxes.h"
#include "Platform/SystemRefusal.h"

#include <QMetaObject>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The store says only that it failed: a nameless file in the nearest folder
// of its path that exists is asked why (a full or read-only volume, no right
// to write there), else the file itself.
SystemRefusal WhyNotWritable(const std::string& file)
{
    std::string folder = file;
    do {
        const std::size_t slash = folder.find_last_of('/');
        folder =
            slash == std::string::npos ? std::string() : folder.substr(0, std::max<std::size_t>(slash, 1));
    } while (!folder.empty() && folder != "/" && ::access(folder.c_str(), F_OK) != 0);
    if (folder.empty())
        return {file, EIO};
    const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0 && errno != EOPNOTSUPP && errno != EISDIR)
        return {folder, errno};
    if (probe >= 0) {
        static const char block[4096] = {};
        const ssize_t put = ::write(probe, block, sizeof block);
        const int error = put < 0 ? errno : put < static_cast<ssize_t>(sizeof block) ? ENOSPC : 0;
        ::close(probe);
        if (error != 0)
            return {folder, error};
    }
    if (::access(file.c_str(), W_OK) != 0 && errno != ENOENT)
        return {file, errno};
    return {file, EIO};
}

} // namespace

SettingsWriter::SettingsWriter(AppSettings& settings, StoreOpener openStore)
    : m_settings(settings), m_openStore(std::move(openStore))
{
    m_settings.SetChangeListener([this] { Queue(); });
}

SettingsWriter::~SettingsWriter()
{
    m_settings.SetChangeListener({});
}

void SettingsWriter::Queue()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &SettingsWriter::Flush, Qt::QueuedConnection);
}

void SettingsWriter::Flush()
{
    if (m_queued)
        WriteAll();
}

void SettingsWriter::WriteAll()
{
    m_queued = false;
    const std::unique_ptr<QSettings> store = m_openStore();
    m_settings.SaveSettings(*store);
    store->sync();
    if (store->status() == QSettings::NoError || m_refusalTold)
        return;
    m_refusalTold = true;
    const std::string file = store->fileName().toStdString();
    ReportOperationEnd("settings", file, kSettingsNotSavedText,
                       FileAndReasonLines(file, WhyNotWritable(file)), MB_ICONWARNING);
}
