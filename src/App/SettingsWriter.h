// Writes the settings to their store whenever they change, so that a crash
// or a power cut loses none of them: queued, so that a burst of changes (a
// window being dragged) is written once per turn of the event loop. A store
// that cannot be written (a read-only home folder) is said once, with the
// file and the system's reason, not at every change.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class AppSettings;
class QSettings;

// "The settings could not be saved: changes and recent files will not be kept."
inline constexpr int kSettingsNotSavedText = 3480;

class SettingsWriter : public QObject
{
public:
    using StoreOpener = std::function<std::unique_ptr<QSettings>()>;
    // Listens to the settings until destroyed.
    SettingsWriter(AppSettings& settings, StoreOpener openStore);
    ~SettingsWriter() override;

    // Writes now what is queued.
    void Flush();
    // Writes every setting now, queued or not (the program's end).
    void WriteAll();
    bool IsQueued() const { return m_queued; }

private:
    void Queue();

    AppSettings& m_settings;
    StoreOpener m_openStore;
    bool m_queued = false;
    bool m_refusalTold = false;
};
