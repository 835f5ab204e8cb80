/*
 * Keeps the recent-file list newest first and without duplicates that differ only in case. An add
 * removes any such duplicate, puts the path in front and cuts the list to MaxEntries, and it calls
 * the listener only when the list really changed. Load and Save map the entries to numbered values
 * of the store's current group.
 */
#include "App/RecentFileList.h"

#include <QSettings>
#include <QString>

#include <algorithm>

namespace {

bool SamePath(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

QString ValueName(int number)
{
    return QStringLiteral("RecentUsedFile%1").arg(number);
}

} // namespace

void RecentFileList::AddRecentFile(const std::string& path)
{
    // The copy lets re-adding the first entry, spelt the same, notify nothing. Re-adding "a.zvd"
    // over ["A.zvd", "b"] gives ["a.zvd", "b"], which differs, so it notifies.
    const std::vector<std::string> before = m_entries;
    std::erase_if(m_entries, [&](const std::string& entry) { return SamePath(entry, path); });
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > MaxEntries)
        m_entries.resize(MaxEntries);
    if (m_entries != before && m_changed)
        m_changed();
}

int RecentFileList::RemoveRecentFile(const std::string& path)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const std::string& entry) { return SamePath(entry, path); });
    if (it == m_entries.end())
        return 0;
    // Only the first match goes; adds keep no duplicates, so there is at most one.
    m_entries.erase(it);
    if (m_changed)
        m_changed();
    return 1;
}

void RecentFileList::Load(QSettings& store)
{
    m_entries.clear();
    // A missing or empty value ends the list, so values after a gap are never read.
    for (int n = 1; n <= MaxEntries; ++n) {
        const std::string value = store.value(ValueName(n), QString()).toString().toStdString();
        if (value.empty())
            break;
        m_entries.push_back(value);
    }
}

void RecentFileList::Save(QSettings& store) const
{
    for (int n = 1; n <= MaxEntries; ++n) {
        const auto index = static_cast<std::size_t>(n - 1);
        // Empty values past the list's end clear values left by a longer list, so Load stops
        // there.
        const std::string value = index < m_entries.size() ? m_entries[index] : std::string();
        store.setValue(ValueName(n), QString::fromStdString(value));
    }
}
