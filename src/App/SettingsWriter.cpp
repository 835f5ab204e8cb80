/*
 * Turns every change of the settings into one queued write through the store, and reports only the
 * first refusal.
 */
#include "App/SettingsWriter.h"

#include "App/AppSettings.h"
#include "App/MessageBoxes.h"

#include <QMetaObject>

SettingsWriter::SettingsWriter(AppSettings& settings, std::string file, Store store)
    : m_settings(settings), m_file(std::move(file)), m_store(std::move(store))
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
    // A WriteAll in between has cleared the flag, so this queued call then writes nothing.
    if (m_queued)
        WriteAll();
}

void SettingsWriter::WriteAll()
{
    m_queued = false;
    const std::optional<SystemRefusal> refused = m_store(m_settings);
    // Later refusals stay unreported for this writer's life.
    if (!refused || m_refusalTold)
        return;
    m_refusalTold = true;
    ReportOperationEnd("settings", m_file, kSettingsNotSavedText, FileAndReasonLines(m_file, *refused),
                       MB_ICONWARNING);
}
