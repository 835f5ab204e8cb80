// The readers and writers of the layout file kinds as the document reaches
// them: the editor document and the layout script with their companion
// folders, packaged frame files through the frame-file kit, and camera layout
// sets and the camera packages built on them.
#pragma once

#include "App/LayoutFileKinds.h"
#include "App/PackageKit.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class ISaveFileSystem;
struct LayoutSaveStart;

class DocumentFileKinds : public ILayoutFileKinds
{
public:
    // The frame-file kit and the system's folder steps.
    DocumentFileKinds();
    DocumentFileKinds(PackageKitFactory kits, ISaveFileSystem& files);

    int LoadZvdDocument(CZAVEditorDoc& document, const std::string& path) override;
    int LoadUsdLayout(CZAVEditorDoc& document, const std::string& path) override;
    int LoadFdpLayout(CZAVEditorDoc& document, const std::string& path) override;
    int LoadUsmLayout(CZAVEditorDoc& document, const std::string& path) override;
    int SaveZvdDocument(CZAVEditorDoc& document, const std::string& path) override;
    int SaveUsdLayout(CZAVEditorDoc& document, const std::string& path, int printHandOver) override;
    int SaveFdpLayout(CZAVEditorDoc& document, const std::string& path) override;
    int SaveUsmLayout(CZAVEditorDoc& document, const std::string& path) override;
    void RecoverInterruptedSave(const std::string& path) override;
    void TellRecoveryFindings() override;
    // How long a save or an open waits while another editor saves the same
    // layout (by default, the save layer's own wait).
    void SetSaveLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

private:
    // How a save of, or an open of, the layout saved at `savedPath` begins.
    LayoutSaveStart StartOf(const std::string& savedPath) const;
    // Keeps what stays of a cut-off save of `path` that the recovery of an
    // open or a save ("open", "save") found, to be told once it has ended.
    void Found(const char* operation, const std::string& path,
               const std::optional<std::vector<std::string>>& kept);

    PackageKitFactory m_kits;
    ISaveFileSystem& m_files;
    // Nothing: the save layer's own wait.
    std::optional<std::chrono::milliseconds> m_lockWait;
    struct CutOffFound
    {
        const char* operation;
        std::string path;
        std::vector<std::string> kept;
    };
    std::vector<CutOffFound> m_found;
};
