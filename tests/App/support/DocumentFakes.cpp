/*
 * Fakes and a fixture for document tests: a host that records tool choices and reads its install
 * settings from the temporary program folder's Localize.ini, file kinds that record each load and
 * save and answer set codes, and rule services that answer set codes per name. DocumentFixture
 * wires them into one CZAVEditorDoc, setting the message context and the program log folder before
 * the document exists and clearing both after it is gone. MessageIds maps the recorded boxes back
 * to localisation ids of that same file.
 */
#include "App/support/DocumentFakes.h"

#include "Core/LocalizeScript.h"
#include "Core/Path.h"
#include "Core/ProgramLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FakeDocumentHost::FakeDocumentHost(const AppFolders& folders)
{
    const AppEnvironment env = folders.Environment();
    localizeIniPath = env.programFolder + "Localize.ini";
    documentsFolder = env.documentsFolder;
    settings.SetInstallSettings(ReadInstallSettings(localizeIniPath));
}

void FakeDocumentHost::SelectTool(int tool)
{
    calls.push_back("SelectTool " + std::to_string(tool));
    // Before the fixture sets `document`, a tool choice is only recorded; after, it also reaches
    // the document's drag state.
    if (document)
        document->GetLayoutManager()->GetDragState().currentTool = tool;
}

int FakeFileKinds::Load(const std::string& kind, const std::string& path)
{
    calls.push_back("load " + kind + " " + path);
    // The hook runs after the call is recorded and before the set result is returned, so a test
    // can act in the middle of a load.
    if (duringLoad)
        duringLoad();
    return loadResult;
}

int FakeFileKinds::Save(const std::string& kind, const std::string& path)
{
    calls.push_back("save " + kind + " " + path);
    if (duringSave)
        duringSave();
    return saveResult;
}

int RuleServices::CheckLayoutFileName(const std::string& name)
{
    const auto it = layoutNameResults.find(name);
    // A name with no set result passes with 0.
    return it == layoutNameResults.end() ? 0 : it->second;
}

int RuleServices::CheckNumberedLayoutFileName(const std::string& name)
{
    const auto it = numberedNameResults.find(name);
    return it == numberedNameResults.end() ? 0 : it->second;
}

DocumentFixture::DocumentFixture(const std::vector<std::string>& uiSettings)
    : folders(uiSettings), host(folders)
{
    // The application and the message context must exist before the document is made, so that its
    // boxes find their texts in this folder's Localize.ini.
    EnsureApp();
    SetMessageContext(host.localizeIniPath, nullptr);
    GetProgramLog().SetFolder(Work());
    document = std::make_unique<CZAVEditorDoc>(host, services, ui, kinds);
    // Set only after construction, so a tool the document selects while being made is recorded but
    // not applied to it.
    host.document = document.get();
}

DocumentFixture::~DocumentFixture()
{
    // The document goes first, while the context and log folder still hold, then both are cleared
    // so the next fixture starts without them.
    document.reset();
    SetMessageContext(std::string(), nullptr);
    GetProgramLog().SetFolder(std::string());
}

std::string DocumentFixture::LogText() const
{
    QFile file(QString::fromStdString(Work() + "/" + ProgramLog::kFileName));
    // No log file yet gives an empty text.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::vector<int> DocumentFixture::MessageIds() const
{
    std::vector<int> ids;
    const CLocalizeScript script(host.localizeIniPath);
    for (const RecordedMessage& message : recorder.messages) {
        int found = -1;
        // Ids 1 to 299 are tried in order and the first match wins; a message matching none gives
        // -1, so the result has one id per recorded box, in order. Example: caption "Cannot save."
        // matches a box reading "Cannot save.\n\nx.zav\nreason".
        for (int id = 1; id < 300 && found < 0; ++id) {
            std::string text;
            if (!script.GetCaption(id, text))
                continue;
            // A text about a file has the file (and a reason) on lines below it.
            const QString fixed = QString::fromStdString(text);
            if (fixed == message.text || message.text.startsWith(fixed + QStringLiteral("\n\n")))
                found = id;
        }
        ids.push_back(found);
    }
    return ids;
}

std::string DocumentFixture::Work() const
{
    return m_work.path().toStdString();
}

std::string DocumentFixture::MakeFile(const std::string& relative, const std::string& bytes) const
{
    const QString path = m_work.filePath(QString::fromStdString(relative));
    // Missing parent folders of `relative` are made first; the returned path is the full one under
    // the work folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path.toStdString();
}
