/*
 * Tests AppSettings against an INI store in a temporary folder. The tests cover the defaults on an
 * empty store, the range checks in the setters and on loading, and the overflow checks on stored
 * rectangles. They also cover round trips through SaveSettings and LoadSettings, and which calls
 * the change listener hears. Each fixture helper opens its own QSettings on the same file and lets
 * it go out of scope, which writes the file before the next helper reads it. Further tests cover
 * SettingsWriter batching writes through the Qt event loop, ReadInstallSettings with its
 * DefaultUnit fallback, and UIFontHeight.
 */
#include "App/AppSettings.h"
#include "App/SettingsFile.h"
#include "App/SettingsWriter.h"
#include "App/ZAVEditorApp.h"
#include "App/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// What every window rectangle reads as when nothing, or nothing usable, was stored.
const Rect NeverStoredRect{-32768, -32768, -65536, -65536};
// The layout folder defaults to the first folder, and both image folders default to the second
// folder with "Image" appended.
const DefaultFolders Folders{"/home/user/Documents/", "/opt/zav/"};

class AppSettingsTest : public ::testing::Test
{
protected:
    // A fresh QSettings on settings.ini in dir each time, in INI format, so Put and SaveSettings
    // share one file.
    QSettings Store()
    {
        return QSettings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }
    // The install settings are set before loading, because a stored value that a setter refuses
    // falls back to the install defaults. In the test below, Unit 7 reads as 2.
    AppSettings Loaded(const InstallSettings& install = {})
    {
        AppSettings settings;
        settings.SetInstallSettings(install);
        QSettings store = Store();
        settings.LoadSettings(store, Folders);
        return settings;
    }
    // Keys go under the "App Info" group, where LoadSettings and SaveSettings keep them. The store
    // is written out when it goes out of scope at the end of the call.
    void Put(const char* name, const QVariant& value)
    {
        QSettings store = Store();
        store.setValue(QStringLiteral("App Info/") + QLatin1String(name), value);
    }

    // Removed together with the fixture, so each test starts without a settings.ini.
    QTemporaryDir dir;
};

TEST_F(AppSettingsTest, EmptyStoreReadsEveryPlaceAsNeverStoredAndTheDefaultFolders)
{
    const AppSettings settings = Loaded();
    EXPECT_EQ(settings.GetMainWindowRect(), NeverStoredRect);
    EXPECT_EQ(settings.GetToolBoxWindowRect(), NeverStoredRect);
    EXPECT_EQ(settings.GetTransparentWindowRect(), NeverStoredRect);
    EXPECT_EQ(settings.GetRangeWindowRect(), NeverStoredRect);
    EXPECT_EQ(settings.GetChangeModeWindowPos(), (Point{-32768, -32768}));
    EXPECT_EQ(settings.GetLoadLayoutFolder(), "/home/user/Documents/");
    EXPECT_EQ(settings.GetLoadImageFolderForInsertFrame(), "/opt/zav/Image");
    EXPECT_EQ(settings.GetLoadImageFolderForBkFrame(), "/opt/zav/Image");
    EXPECT_EQ(settings.GetSingleZAVDefaultPaperSize(), 3);
    EXPECT_EQ(settings.GetDSCZAVDefaultPaperDirection(), 1);
    EXPECT_EQ(settings.GetOpenFileFilterIndex(), 1);
}

TEST_F(AppSettingsTest, InstallationValuesGiveTwoDefaults)
{
    // With these install values, showing the opening screen at start-up defaults to 0 and the unit
    // defaults to 2.
    const AppSettings settings = Loaded(InstallSettings{0, 0, 0, 2, 0});
    EXPECT_EQ(settings.GetShowOpeningOnStartUp(), 0);
    EXPECT_EQ(settings.GetUnit(), 2);
}

// One setter and its getter as member pointers, the value to try, and whether the setter should
// accept it (1) or refuse it (0).
struct SetterCase
{
    const char* name;
    int (AppSettings::*set)(int);
    int (AppSettings::*get)() const;
    int value;
    int accepted;
};

TEST_F(AppSettingsTest, SettersRefuseOutOfRangeValuesAndKeepTheOldOne)
{
    const SetterCase cases[] = {
        {"paper 11", &AppSettings::SetSingleZAVDefaultPaperSize, &AppSettings::GetSingleZAVDefaultPaperSize,
         11, 0},
        {"paper 24", &AppSettings::SetSingleZAVDefaultPaperSize, &AppSettings::GetSingleZAVDefaultPaperSize,
         24, 0},
        {"paper 23", &AppSettings::SetSingleZAVDefaultPaperSize, &AppSettings::GetSingleZAVDefaultPaperSize,
         23, 1},
        {"paper -1", &AppSettings::SetSingleZAVDefaultPaperSize, &AppSettings::GetSingleZAVDefaultPaperSize,
         -1, 0},
        {"margin 7", &AppSettings::SetSingleZAVDefaultPaperMargin,
         &AppSettings::GetSingleZAVDefaultPaperMargin, 7, 0},
        {"margin 6", &AppSettings::SetSingleZAVDefaultPaperMargin,
         &AppSettings::GetSingleZAVDefaultPaperMargin, 6, 1},
        {"filter 0", &AppSettings::SetOpenFileFilterIndex, &AppSettings::GetOpenFileFilterIndex, 0, 0},
        {"filter 4", &AppSettings::SetOpenFileFilterIndex, &AppSettings::GetOpenFileFilterIndex, 4, 1},
        {"unit 3", &AppSettings::SetUnit, &AppSettings::GetUnit, 3, 0},
        {"unit 0", &AppSettings::SetUnit, &AppSettings::GetUnit, 0, 1},
        {"insert image 4", &AppSettings::SetInsertFrameImage, &AppSettings::GetInsertFrameImage, 4, 0},
        {"gaussian 101", &AppSettings::SetGaussianRatio, &AppSettings::GetGaussianRatio, 101, 0},
        {"maximize 2", &AppSettings::SetMainWindowMaximize, &AppSettings::GetMainWindowMaximize, 2, 0},
    };
    // Each case gets a fresh AppSettings, so before is the default and a refusal must leave it
    // unchanged. The bounds being tested: paper size takes 23 but not 11, 24 or -1; margin takes 6
    // but not 7; filter index takes 4 but not 0; unit takes 0 but not 3.
    for (const SetterCase& c : cases) {
        AppSettings settings;
        const int before = (settings.*c.get)();
        EXPECT_EQ((settings.*c.set)(c.value), c.accepted) << c.name;
        EXPECT_EQ((settings.*c.get)(), c.accepted ? c.value : before) << c.name;
    }
    AppSettings settings;
    // Setters that take a pointer refuse null.
    EXPECT_EQ(settings.SetMainWindowRect(nullptr), 0);
    EXPECT_EQ(settings.SetLoadLayoutFolder(nullptr), 0);
    EXPECT_EQ(settings.SetChangeModeWindowPos(nullptr), 0);
}

TEST_F(AppSettingsTest, StoredValuesPassTheirSettersAndRefusedOnesKeepTheDefault)
{
    // Unit 7 is out of range and falls back to the install default 2. Paper size 30 falls back to
    // 3, a filter index that is not a number falls back to 1, and 80 is accepted as a Gaussian
    // ratio.
    Put("Unit", 7);
    Put("SingleZAVDefaultPaperSize", 30);
    Put("GaussianRatio", 80);
    Put("OpenFileFilterIndex", "garbage");
    const AppSettings settings = Loaded(InstallSettings{1, 0, 0, 2, 0});
    EXPECT_EQ(settings.GetUnit(), 2);
    EXPECT_EQ(settings.GetSingleZAVDefaultPaperSize(), 3);
    EXPECT_EQ(settings.GetGaussianRatio(), 80);
    EXPECT_EQ(settings.GetOpenFileFilterIndex(), 1);

    // 11 is also out of range, so even a load without install settings gives 3.
    Put("SingleZAVDefaultPaperSize", 11);
    EXPECT_EQ(Loaded().GetSingleZAVDefaultPaperSize(), 3);
}

TEST_F(AppSettingsTest, RectangleWhoseRightOrBottomOverflowsReadsAsNeverStored)
{
    // 2147483600 + 100 passes the int maximum of 2147483647, and -2147483600 - 100 falls below the
    // int minimum. Both rectangles are therefore refused whole.
    Put("MainWindowX", 2147483600);
    Put("MainWindowY", 10);
    Put("MainWindowW", 100);
    Put("MainWindowH", 100);
    Put("ToolBoxWindowX", 10);
    Put("ToolBoxWindowY", -2147483600);
    Put("ToolBoxWindowW", 10);
    Put("ToolBoxWindowH", -100);
    const AppSettings settings = Loaded();
    EXPECT_EQ(settings.GetMainWindowRect(), NeverStoredRect);
    EXPECT_EQ(settings.GetToolBoxWindowRect(), NeverStoredRect);
}

TEST_F(AppSettingsTest, SavedValuesLoadBackUnderTheirNames)
{
    AppSettings settings;
    const Rect main{-32768, 20, 500, 620};
    const Point mode{-5, 7};
    const std::string folder = "/data/layouts";
    settings.SetMainWindowRect(&main);
    settings.SetChangeModeWindowPos(&mode);
    settings.SetLoadLayoutFolder(&folder);
    settings.SetSingleZAVDefaultPaperSize(23);
    settings.SetShowToolBoxWindow(0);
    {
        QSettings store = Store();
        settings.SaveSettings(store);
    }
    QSettings store = Store();
    EXPECT_EQ(store.value(QStringLiteral("App Info/MainWindowX")).toInt(), -32768);
    // Widths are stored as right minus left: 500 - (-32768) = 33268.
    EXPECT_EQ(store.value(QStringLiteral("App Info/MainWindowW")).toInt(), 33268);
    EXPECT_EQ(store.value(QStringLiteral("App Info/ShowToolBoxWindow")).toInt(), 0);
    const AppSettings loaded = Loaded();
    EXPECT_EQ(loaded.GetMainWindowRect(), main);
    EXPECT_EQ(loaded.GetChangeModeWindowPos(), mode);
    EXPECT_EQ(loaded.GetLoadLayoutFolder(), folder);
    EXPECT_EQ(loaded.GetSingleZAVDefaultPaperSize(), 23);
    EXPECT_EQ(loaded.GetShowToolBoxWindow(), 0);
}

TEST_F(AppSettingsTest, EveryChangeIsHeardButNotARefusalARepeatOrTheLoading)
{
    // The listener must not hear this value being taken while loading.
    Put("Unit", 2);
    AppSettings settings;
    int heard = 0;
    settings.SetChangeListener([&heard] { ++heard; });
    {
        QSettings store = Store();
        settings.LoadSettings(store, Folders);
    }
    EXPECT_EQ(settings.GetUnit(), 2);
    EXPECT_EQ(heard, 0) << "loading";

    const Rect rect{1, 2, 30, 40};
    const Point point{5, 6};
    const std::string folder = "/data/pictures";
    struct Change
    {
        const char* what;
        std::function<int()> set;
    };
    // Each entry makes one change from the state the previous entries left. The recent-file
    // entries depend on their order: "/A.ZVD" names "/a.zvd" in another case and moves it back
    // above "/b.zvd", which counts as a change.
    const Change changes[] = {
        {"ShowOpeningOnStartUp", [&] { return settings.SetShowOpeningOnStartUp(0); }},
        {"ShowNewWizardOnStartUp", [&] { return settings.SetShowNewWizardOnStartUp(0); }},
        {"MainWindowRect", [&] { return settings.SetMainWindowRect(&rect); }},
        {"MainWindowMaximize", [&] { return settings.SetMainWindowMaximize(1); }},
        {"ToolBoxWindowRect", [&] { return settings.SetToolBoxWindowRect(&rect); }},
        {"ShowToolBoxWindow", [&] { return settings.SetShowToolBoxWindow(0); }},
        {"ChangeModeWindowPos", [&] { return settings.SetChangeModeWindowPos(&point); }},
        {"ShowChangeModeWindow", [&] { return settings.SetShowChangeModeWindow(0); }},
        {"TransparentWindowRect", [&] { return settings.SetTransparentWindowRect(&rect); }},
        {"RangeWindowRect", [&] { return settings.SetRangeWindowRect(&rect); }},
        {"LoadLayoutFolder", [&] { return settings.SetLoadLayoutFolder(&folder); }},
        {"LoadImageFolderForInsertFrame", [&] { return settings.SetLoadImageFolderForInsertFrame(&folder); }},
        {"LoadImageFolderForBkFrame", [&] { return settings.SetLoadImageFolderForBkFrame(&folder); }},
        {"Unit", [&] { return settings.SetUnit(0); }},
        {"InsertFrameImage", [&] { return settings.SetInsertFrameImage(3); }},
        {"SingleZAVDefaultPaperSize", [&] { return settings.SetSingleZAVDefaultPaperSize(23); }},
        {"SingleZAVDefaultPaperDirection", [&] { return settings.SetSingleZAVDefaultPaperDirection(1); }},
        {"SingleZAVDefaultPaperMargin", [&] { return settings.SetSingleZAVDefaultPaperMargin(6); }},
        {"DSCZAVDefaultPaperDirection", [&] { return settings.SetDSCZAVDefaultPaperDirection(0); }},
        {"GaussianRatio", [&] { return settings.SetGaussianRatio(7); }},
        {"SetTransparencyRatio", [&] { return settings.SetSetTransparencyRatio(8); }},
        {"CancelTransparencyRatio", [&] { return settings.SetCancelTransparencyRatio(9); }},
        {"SetTransparency", [&] { return settings.SetSetTransparency(1); }},
        {"OpenFileFilterIndex", [&] { return settings.SetOpenFileFilterIndex(4); }},
        {"a recent file",
         [&] {
             settings.RecentFiles().AddRecentFile("/a.zvd");
             return 1;
         }},
        {"another recent file",
         [&] {
             settings.RecentFiles().AddRecentFile("/b.zvd");
             return 1;
         }},
        {"a recent file moved up",
         [&] {
             settings.RecentFiles().AddRecentFile("/A.ZVD");
             return 1;
         }},
        {"a recent file removed", [&] { return settings.RecentFiles().RemoveRecentFile("/b.zvd"); }},
    };
    // Each change must return 1 and be heard exactly once. Repeating the same call right after
    // must be heard zero times.
    for (const Change& change : changes) {
        heard = 0;
        EXPECT_EQ(change.set(), 1) << change.what;
        EXPECT_EQ(heard, 1) << change.what;
        heard = 0;
        change.set();
        // Setting the same value again, or a recent file already first, changes nothing.
        if (std::string(change.what) != "a recent file removed") {
            EXPECT_EQ(heard, 0) << change.what << " again";
        }
    }
    heard = 0;
    // Refusals: unit 3 is out of range, the rectangle is null, and the removed file is unknown.
    // None of them may notify.
    EXPECT_EQ(settings.SetUnit(3), 0);
    EXPECT_EQ(settings.SetMainWindowRect(nullptr), 0);
    EXPECT_EQ(settings.RecentFiles().RemoveRecentFile("/none.zvd"), 0);
    EXPECT_EQ(heard, 0) << "refusals";
}

TEST_F(AppSettingsTest, TheWriterWritesEachBurstOfChangesOnceFromTheEventLoop)
{
    EnsureApp();
    AppSettings settings;
    int writes = 0;
    const SettingsFile file(dir.filePath(QStringLiteral("settings.ini")).toStdString());
    // The write callback counts its calls and writes the same file that loaded() reads back.
    auto writer = std::make_unique<SettingsWriter>(settings, file.Path(), [&](const AppSettings& written) {
        ++writes;
        return file.Write(written);
    });
    // Read back as the next start reads it.
    const auto loaded = [&] {
        AppSettings read;
        file.Load(read, Folders);
        return read;
    };
    const Rect rect{10, 20, 300, 400};
    settings.SetMainWindowRect(&rect);
    settings.SetUnit(0);
    settings.RecentFiles().AddRecentFile("/home/user/a.zvd");
    // Three changes made in a row have not been written yet.
    EXPECT_EQ(writes, 0) << "queued";
    QCoreApplication::processEvents();
    // Running the event loop writes all three changes in one write.
    EXPECT_EQ(writes, 1);
    {
        const AppSettings read = loaded();
        EXPECT_EQ(read.GetMainWindowRect(), rect);
        EXPECT_EQ(read.GetUnit(), 0);
        EXPECT_EQ(read.RecentFiles().Entries(), std::vector<std::string>{"/home/user/a.zvd"});
    }
    // Flush writes what is queued at once; nothing queued writes nothing.
    settings.SetUnit(2);
    // Flush clears what was queued, so the processEvents after it finds nothing left to write.
    writer->Flush();
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(loaded().GetUnit(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 2);
    // A writer gone no longer listens.
    writer.reset();
    settings.SetUnit(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 2);
}

TEST(InstallSettingsTest, DefaultUnitOutsideTheUnitsBecomesMillimetres)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Localize.ini"));
    // 5 and -1 lie outside the units and become 1 (millimetres), while 2 and 0 are kept as stored.
    for (const auto& [stored, expected] : {std::pair{"5", 1}, {"-1", 1}, {"2", 2}, {"0", 0}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file holds no entry for the opening screen, so showOpeningFirst reads as 1 in every
        // case.
        file.write(QByteArray("[UISetting]\r\nDefaultUnit=") + stored + "\r\nEditableFrameType=7\r\n");
        file.close();
        const InstallSettings install = ReadInstallSettings(path.toStdString());
        EXPECT_EQ(install.defaultUnit, expected) << stored;
        EXPECT_EQ(install.editableFrameType, 7);
        EXPECT_EQ(install.showOpeningFirst, 1);
    }
}

TEST(UIFontTest, HeightIsMinusThePointSizeAtNinetySixDotsPerInch)
{
    // The point size times 96/72, rounded to nearest and negated: 9 gives exactly 12, 14 gives
    // 18.67 and so 19, and 10 gives 13.33 and so 13.
    EXPECT_EQ(UIFontHeight(9), -12);
    EXPECT_EQ(UIFontHeight(14), -19);
    EXPECT_EQ(UIFontHeight(10), -13);
}

} // namespace
