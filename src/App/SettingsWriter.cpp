#include "App/SettingsWriter.h"

#include "App/AppSettings.h"

#include <QMetaObject>
#include <QSettings>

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
    if (!m_queued)
        return;
    m_queued = false;
    const std::unique_ptr<QSettings> store = m_openStore();
    m_settings.SaveSettings(*store);
    store->sync();
}
