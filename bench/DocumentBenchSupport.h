// What the benchmarks of whole documents share: one document over the
// editor's own readers and writers, and items placed on its page.
#pragma once

#include "App/DocumentFileKinds.h"
#include "App/support/DocumentFakes.h"
#include "Layout/LayoutManager.h"

#include <memory>
#include <string>
#include <utility>

struct DocumentSession
{
    DocumentFixture fixture;
    DocumentFileKinds kinds;
    CZAVEditorDoc& Document() { return *fixture.document; }
    CLayoutManager& Layout() { return *Document().GetLayoutManager(); }
    std::string Target(const char* name) const { return fixture.Work() + "/" + name + ".zvd"; }
};

template <class T> bool Put(CLayoutManager& layout, std::unique_ptr<T> item, RECT rect)
{
    item->SetRect(rect);
    item->SetVisible(true);
    return layout.AddItem(layout.GetItemCount(-1, -1, nullptr), std::move(item));
}
