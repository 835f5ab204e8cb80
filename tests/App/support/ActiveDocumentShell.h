// The document being saved as the active one, as in the editor: what a save
// measures through the shell (a camera set's text image, its size limit)
// comes from that document.
#pragma once

#include "App/ZAVEditorDoc.h"
#include "Layout/LayoutServices.h"

#include <array>
#include <string>
#include <utility>

class ActiveDocumentShell : public ILayoutShell, public ILayoutDocument
{
public:
    ActiveDocumentShell(CZAVEditorDoc& document, std::string localizeIni)
        : m_document(document), m_localizeIni(std::move(localizeIni))
    {
        SetLayoutShell(this);
    }
    ~ActiveDocumentShell() override { SetLayoutShell(nullptr); }
    ActiveDocumentShell(const ActiveDocumentShell&) = delete;
    ActiveDocumentShell& operator=(const ActiveDocumentShell&) = delete;
    ILayoutDocument* GetActiveEditorDoc() override { return this; }
    std::string GetLocalizeIniPath() override { return m_localizeIni; }

    bool IsDSCLayout() const override { return m_document.IsDSCLayout(); }
    int GetPageOrientation() const override { return m_document.GetPageOrientation(); }
    int GetEditMode() const override { return m_document.GetEditMode(); }
    bool GetCurrentModeParams(std::array<int, 14>& params) const override
    {
        return m_document.GetCurrentModeParams(params);
    }
    bool GetModePageRect(int mode, RECT& rect) const override
    {
        return m_document.GetModePageRect(mode, rect);
    }
    long long GetUsmTotalFileSize(const std::string& path) const override
    {
        ++measures;
        return m_document.GetUsmTotalFileSize(path) + extraBytes;
    }

    // Makes the card look fuller than the set's own files.
    long long extraBytes = 0;
    mutable int measures = 0;

private:
    CZAVEditorDoc& m_document;
    std::string m_localizeIni;
};
