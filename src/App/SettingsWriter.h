// Writes the settings to their store whenever they change, so that a crash
// or a power cut loses none of them: queued, so that a burst of changes (a
// window being dragged) is written once per turn of the event loop. A store
// that cannot be written (a read-only home folder) is said once, with the
// file and the system's reason, not at every change.
#pragma once

#include "Platform/SystemRefusal.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class AppSettings;

// "The settings could not be saved: changes and recent files will not be kept."
inline constexpr int kSettingsNotSavedText = 3480;

class SettingsWriter : public QObject
{
public:
    // Writes every setting; nothing when done (or nothing is to be written),
    // else the entry that refused and why (App/SettingsFile.h).
    using Store = std::function<std::optional<SystemRefusal>(const AppSettings&)>;
    // Listens to the settings until destroyed; `file` is what a refusal names.
    SettingsWriter(AppSettings& settings, std::string file, Store store);
    ~SettingsWriter() override;

    // Writes now what is queued.
    void Flush();
    // Writes every setting now, queued or not (the program's end).
    void WriteAll();
    bool IsQueued() const { return m_queued; }

private:
    void Queue();

    AppSettings& m_settings;
    std::string m_file;
    Store m_store;
    bool m_queued = false;
    bool m_refusalTold = false;
};
