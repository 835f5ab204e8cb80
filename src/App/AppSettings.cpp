/*
 * Holds the editor's preferences. Each setter takes a value only inside its range, or only when it
 * is not null, and reports 1 for stored or 0 for refused; the change listener runs only when the
 * stored value actually differs. LoadSettings resets everything to defaults, keeping the install
 * settings and the recent-file list. It uses the install values as defaults for the opening screen
 * and the unit, then reads the "App Info" group through the same setters, so a stored value the
 * setters refuse leaves the default; last it reads "RecentUsedFile". SaveSettings writes the same
 * keys back, and ReadInstallSettings reads the UISetting section of the localisation profile.
 */
#include "App/AppSettings.h"

#include "Platform/ProfileReader.h"

#include <QSettings>
#include <QString>

#include <cstdint>
#include <limits>
#include <utility>

namespace {

// The width and height both equal NeverStored, so WriteRect stores NeverStored for X, Y, W and H,
// and ReadRect reads those four defaults back as this same rectangle.
constexpr Rect NeverStoredRect{NeverStored, NeverStored, 2 * NeverStored, 2 * NeverStored};

// 0 refused; 1 stored; 2 stored and different from before.
int SetInRange(int& member, int value, int low, int high)
{
    if (value < low || value > high)
        return 0;
    return std::exchange(member, value) == value ? 1 : 2;
}

template <typename T> int SetNotNull(T& member, const T* value)
{
    if (!value)
        return 0;
    return std::exchange(member, *value) == *value ? 1 : 2;
}

// A missing key gives the default, and so does a stored value that does not convert to an int.
int ReadInt(QSettings& store, const char* name, int defaultValue)
{
    bool ok = false;
    const int value = store.value(QString::fromLatin1(name), defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}

// X, Y, W, H as stored; a right or bottom that a 32-bit rectangle cannot hold
// counts as never stored.
Rect ReadRect(QSettings& store, const char* prefix)
{
    // The edges are summed in 64 bits so the check itself cannot overflow: X 100 with W 2147483647
    // gives a right edge beyond INT_MAX, so the result is NeverStoredRect.
    const QString p = QString::fromLatin1(prefix);
    const auto read = [&](const char* suffix) {
        return static_cast<std::int64_t>(
            ReadInt(store, (p + QLatin1String(suffix)).toLatin1().constData(), NeverStored));
    };
    const std::int64_t x = read("X"), y = read("Y"), w = read("W"), h = read("H");
    const std::int64_t right = x + w, bottom = y + h;
    constexpr std::int64_t low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    if (right < low || right > high || bottom < low || bottom > high)
        return NeverStoredRect;
    return Rect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(right), static_cast<int>(bottom)};
}

// Stores width and height, not right and bottom: left 10 with right 5 stores W as -5, and
// ReadRect's x + w brings back 5.
void WriteRect(QSettings& store, const char* prefix, const Rect& rect)
{
    const QString p = QString::fromLatin1(prefix);
    store.setValue(p + QLatin1String("X"), rect.left);
    store.setValue(p + QLatin1String("Y"), rect.top);
    // Differences of any two 32-bit edges wrap as the stored 32-bit value would.
    store.setValue(p + QLatin1String("W"), static_cast<int>(static_cast<std::uint32_t>(rect.right) -
                                                            static_cast<std::uint32_t>(rect.left)));
    store.setValue(p + QLatin1String("H"), static_cast<int>(static_cast<std::uint32_t>(rect.bottom) -
                                                            static_cast<std::uint32_t>(rect.top)));
}

// A missing key gives an empty string, which LoadSettings replaces with a default folder.
std::string ReadString(QSettings& store, const char* name)
{
    return store.value(QString::fromLatin1(name), QString()).toString().toStdString();
}

} // namespace

// Falls back to 1, 0, 0, 1 and 0 when keys are missing. Only defaultUnit is range-checked here,
// and a value outside 0..2 becomes 1.
InstallSettings ReadInstallSettings(const std::string& localizeIniPath)
{
    InstallSettings install;
    install.showOpeningFirst = ReadProfileInt(localizeIniPath, "UISetting", "ShowOpeningFirst", 1);
    install.showAutoCutter = ReadProfileInt(localizeIniPath, "UISetting", "ShowAutoCutter", 0);
    install.enableMemoryCardDrive = ReadProfileInt(localizeIniPath, "UISetting", "EnableMemoryCardDrive", 0);
    install.defaultUnit = ReadProfileInt(localizeIniPath, "UISetting", "DefaultUnit", 1);
    if (install.defaultUnit < 0 || install.defaultUnit > 2)
        install.defaultUnit = 1;
    install.editableFrameType = ReadProfileInt(localizeIniPath, "UISetting", "EditableFrameType", 0);
    return install;
}

// The four window rectangles start as never stored, so saving before any window is placed
// round-trips as never stored.
AppSettings::AppSettings()
    : m_mainWindowRect(NeverStoredRect), m_toolBoxWindowRect(NeverStoredRect),
      m_transparentWindowRect(NeverStoredRect), m_rangeWindowRect(NeverStoredRect)
{
}

// Turns the helpers' 0/1/2 into 0/1 and calls the listener only on a real change; an empty
// listener is skipped.
int AppSettings::Stored(int result)
{
    if (result == 2 && m_changed)
        m_changed();
    return result == 0 ? 0 : 1;
}

// The listener is copied into m_changed before the parameter is moved into the recent list; in the
// other order m_changed would receive a moved-from function.
void AppSettings::SetChangeListener(std::function<void()> listener)
{
    m_changed = listener;
    m_recentFiles.SetChangeListener(std::move(listener));
}

int AppSettings::SetShowOpeningOnStartUp(int value)
{
    return Stored(SetInRange(m_showOpeningOnStartUp, value, 0, 1));
}
int AppSettings::SetShowNewWizardOnStartUp(int value)
{
    return Stored(SetInRange(m_showNewWizardOnStartUp, value, 0, 1));
}
int AppSettings::SetMainWindowRect(const Rect* rect)
{
    return Stored(SetNotNull(m_mainWindowRect, rect));
}
int AppSettings::SetMainWindowMaximize(int value)
{
    return Stored(SetInRange(m_mainWindowMaximize, value, 0, 1));
}
int AppSettings::SetToolBoxWindowRect(const Rect* rect)
{
    return Stored(SetNotNull(m_toolBoxWindowRect, rect));
}
int AppSettings::SetShowToolBoxWindow(int value)
{
    return Stored(SetInRange(m_showToolBoxWindow, value, 0, 1));
}
int AppSettings::SetChangeModeWindowPos(const Point* point)
{
    return Stored(SetNotNull(m_changeModeWindowPos, point));
}
int AppSettings::SetShowChangeModeWindow(int value)
{
    return Stored(SetInRange(m_showChangeModeWindow, value, 0, 1));
}
int AppSettings::SetTransparentWindowRect(const Rect* rect)
{
    return Stored(SetNotNull(m_transparentWindowRect, rect));
}
int AppSettings::SetRangeWindowRect(const Rect* rect)
{
    return Stored(SetNotNull(m_rangeWindowRect, rect));
}
int AppSettings::SetLoadLayoutFolder(const std::string* folder)
{
    return Stored(SetNotNull(m_loadLayoutFolder, folder));
}
int AppSettings::SetLoadImageFolderForInsertFrame(const std::string* folder)
{
    return Stored(SetNotNull(m_loadImageFolderForInsertFrame, folder));
}
int AppSettings::SetLoadImageFolderForBkFrame(const std::string* folder)
{
    return Stored(SetNotNull(m_loadImageFolderForBkFrame, folder));
}
// The unit is stored as an int member, so it takes the same 0..2 range check as the other
// settings.
int AppSettings::SetUnit(DisplayUnit unit)
{
    return Stored(SetInRange(m_unit, unit, 0, 2));
}
int AppSettings::SetInsertFrameImage(int value)
{
    return Stored(SetInRange(m_insertFrameImage, value, 0, 3));
}
int AppSettings::SetSingleZAVDefaultPaperSize(int value)
{
    // Refuses before the range check, so 11 neither changes the member nor calls the listener.
    if (value == 11) // the roll paper without a fixed length cannot start a layout
        return 0;
    return Stored(SetInRange(m_singleZAVDefaultPaperSize, value, 0, 23));
}
int AppSettings::SetSingleZAVDefaultPaperDirection(int value)
{
    return Stored(SetInRange(m_singleZAVDefaultPaperDirection, value, 0, 1));
}
int AppSettings::SetSingleZAVDefaultPaperMargin(int value)
{
    return Stored(SetInRange(m_singleZAVDefaultPaperMargin, value, 0, 6));
}
int AppSettings::SetDSCZAVDefaultPaperDirection(int value)
{
    return Stored(SetInRange(m_dscZAVDefaultPaperDirection, value, 0, 1));
}
int AppSettings::SetGaussianRatio(int value)
{
    return Stored(SetInRange(m_gaussianRatio, value, 0, 100));
}
int AppSettings::SetSetTransparencyRatio(int value)
{
    return Stored(SetInRange(m_setTransparencyRatio, value, 0, 100));
}
int AppSettings::SetCancelTransparencyRatio(int value)
{
    return Stored(SetInRange(m_cancelTransparencyRatio, value, 0, 100));
}
int AppSettings::SetSetTransparency(int value)
{
    return Stored(SetInRange(m_setTransparency, value, 0, 1));
}
int AppSettings::SetOpenFileFilterIndex(int value)
{
    // The filter index is 1-based: 1 to 4.
    return Stored(SetInRange(m_openFileFilterIndex, value, 1, 4));
}

void AppSettings::LoadSettings(QSettings& store, const DefaultFolders& folders)
{
    // Start from the defaults so that a refused stored value leaves the default.
    AppSettings defaults;
    const InstallSettings install = m_install;
    const RecentFileList recent = m_recentFiles;
    // What loading stores is no change to write back.
    std::function<void()> listener = std::move(m_changed);
    *this = defaults;
    m_install = install;
    m_recentFiles = recent;
    // The install settings become the defaults for these two before the stored values are read.
    m_showOpeningOnStartUp = m_install.showOpeningFirst;
    m_unit = m_install.defaultUnit;

    store.beginGroup(QStringLiteral("App Info"));
    // Each read uses the current member as its default, so a missing key and a refused value both
    // leave that member as it is.
    SetShowOpeningOnStartUp(ReadInt(store, "ShowOpeningOnStartUp", m_showOpeningOnStartUp));
    SetShowNewWizardOnStartUp(ReadInt(store, "ShowNewWizardOnStartUp", m_showNewWizardOnStartUp));
    // A missing or overflowing rectangle is stored as NeverStoredRect, which counts as a valid
    // non-null value.
    const Rect mainRect = ReadRect(store, "MainWindow");
    SetMainWindowRect(&mainRect);
    SetMainWindowMaximize(ReadInt(store, "MainWindowMaximize", m_mainWindowMaximize));
    const Rect toolBoxRect = ReadRect(store, "ToolBoxWindow");
    SetToolBoxWindowRect(&toolBoxRect);
    SetShowToolBoxWindow(ReadInt(store, "ShowToolBoxWindow", m_showToolBoxWindow));
    // Each coordinate falls back to NeverStored on its own.
    const Point modePos{ReadInt(store, "ChangeModeWindowX", NeverStored),
                        ReadInt(store, "ChangeModeWindowY", NeverStored)};
    SetChangeModeWindowPos(&modePos);
    SetShowChangeModeWindow(ReadInt(store, "ShowChangeModeWindow", m_showChangeModeWindow));
    const Rect transparentRect = ReadRect(store, "TransparentWindow");
    SetTransparentWindowRect(&transparentRect);
    const Rect rangeRect = ReadRect(store, "RangeWindow");
    SetRangeWindowRect(&rangeRect);

    std::string folder = ReadString(store, "LoadLayoutFolder");
    // A missing or empty entry falls back to the documents folder.
    if (folder.empty())
        folder = folders.documents;
    SetLoadLayoutFolder(&folder);
    // Joined without a separator, so programFolder is expected to end with one.
    const std::string imageFolder = folders.programFolder + "Image";
    folder = ReadString(store, "LoadImageFolderForInsertFrame");
    if (folder.empty())
        folder = imageFolder;
    SetLoadImageFolderForInsertFrame(&folder);
    folder = ReadString(store, "LoadImageFolderForBkFrame");
    if (folder.empty())
        folder = imageFolder;
    SetLoadImageFolderForBkFrame(&folder);

    SetUnit(ReadInt(store, "Unit", m_unit));
    SetInsertFrameImage(ReadInt(store, "InsertFrameImage", m_insertFrameImage));
    // A stored 11 is refused, and the default paper size stays.
    SetSingleZAVDefaultPaperSize(ReadInt(store, "SingleZAVDefaultPaperSize", m_singleZAVDefaultPaperSize));
    SetSingleZAVDefaultPaperDirection(
        ReadInt(store, "SingleZAVDefaultPaperDirection", m_singleZAVDefaultPaperDirection));
    SetSingleZAVDefaultPaperMargin(
        ReadInt(store, "SingleZAVDefaultPaperMargin", m_singleZAVDefaultPaperMargin));
    SetDSCZAVDefaultPaperDirection(
        ReadInt(store, "DSCZAVDefaultPaperDirection", m_dscZAVDefaultPaperDirection));
    SetGaussianRatio(ReadInt(store, "GaussianRatio", m_gaussianRatio));
    SetSetTransparencyRatio(ReadInt(store, "SetTransparencyRatio", m_setTransparencyRatio));
    SetCancelTransparencyRatio(ReadInt(store, "CancelTransparencyRatio", m_cancelTransparencyRatio));
    SetSetTransparency(ReadInt(store, "SetTransparency", m_setTransparency));
    SetOpenFileFilterIndex(ReadInt(store, "OpenFileFilterIndex", m_openFileFilterIndex));
    store.endGroup();

    store.beginGroup(QStringLiteral("RecentUsedFile"));
    m_recentFiles.Load(store);
    store.endGroup();
    // The listener comes back only after every setter has run, so a load never reports a change.
    m_changed = std::move(listener);
}

// Writes raw member values under the keys LoadSettings reads; it changes nothing, so the listener
// is not called.
void AppSettings::SaveSettings(QSettings& store) const
{
    store.beginGroup(QStringLiteral("App Info"));
    store.setValue(QStringLiteral("ShowOpeningOnStartUp"), m_showOpeningOnStartUp);
    store.setValue(QStringLiteral("ShowNewWizardOnStartUp"), m_showNewWizardOnStartUp);
    WriteRect(store, "MainWindow", m_mainWindowRect);
    store.setValue(QStringLiteral("MainWindowMaximize"), m_mainWindowMaximize);
    WriteRect(store, "ToolBoxWindow", m_toolBoxWindowRect);
    store.setValue(QStringLiteral("ShowToolBoxWindow"), m_showToolBoxWindow);
    // The position is written as two plain values, so NeverStored in either coordinate reads back
    // as NeverStored.
    store.setValue(QStringLiteral("ChangeModeWindowX"), m_changeModeWindowPos.x);
    store.setValue(QStringLiteral("ChangeModeWindowY"), m_changeModeWindowPos.y);
    store.setValue(QStringLiteral("ShowChangeModeWindow"), m_showChangeModeWindow);
    WriteRect(store, "TransparentWindow", m_transparentWindowRect);
    WriteRect(store, "RangeWindow", m_rangeWindowRect);
    store.setValue(QStringLiteral("LoadLayoutFolder"), QString::fromStdString(m_loadLayoutFolder));
    store.setValue(QStringLiteral("LoadImageFolderForInsertFrame"),
                   QString::fromStdString(m_loadImageFolderForInsertFrame));
    store.setValue(QStringLiteral("LoadImageFolderForBkFrame"),
                   QString::fromStdString(m_loadImageFolderForBkFrame));
    store.setValue(QStringLiteral("Unit"), m_unit);
    store.setValue(QStringLiteral("InsertFrameImage"), m_insertFrameImage);
    store.setValue(QStringLiteral("SingleZAVDefaultPaperSize"), m_singleZAVDefaultPaperSize);
    store.setValue(QStringLiteral("SingleZAVDefaultPaperDirection"), m_singleZAVDefaultPaperDirection);
    store.setValue(QStringLiteral("SingleZAVDefaultPaperMargin"), m_singleZAVDefaultPaperMargin);
    store.setValue(QStringLiteral("DSCZAVDefaultPaperDirection"), m_dscZAVDefaultPaperDirection);
    store.setValue(QStringLiteral("GaussianRatio"), m_gaussianRatio);
    store.setValue(QStringLiteral("SetTransparencyRatio"), m_setTransparencyRatio);
    store.setValue(QStringLiteral("CancelTransparencyRatio"), m_cancelTransparencyRatio);
    store.setValue(QStringLiteral("SetTransparency"), m_setTransparency);
    store.setValue(QStringLiteral("OpenFileFilterIndex"), m_openFileFilterIndex);
    store.endGroup();

    store.beginGroup(QStringLiteral("RecentUsedFile"));
    m_recentFiles.Save(store);
    store.endGroup();
}
