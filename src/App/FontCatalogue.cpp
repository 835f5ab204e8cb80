/*
 * Routes the builders' font questions either to an installed catalogue or to a built-in one that
 * hands each question to the system font functions; GetFontCatalogue chooses on every call, so
 * SetFontCatalogue takes effect at once.
 */
#include "App/FontCatalogue.h"

#include "Core/FontList.h"

namespace {

class SystemFontCatalogue : public IFontCatalogue
{
public:
    bool HasOutlineFamily(std::string_view face) override { return HasTrueTypeFont(face); }
    std::string DefaultInterfaceFace() override { return GetDefaultGuiFontFace(); }
    std::vector<std::string> SortedOutlineNames() override { return CollectTrueTypeFontNames(); }
    std::string ListedName(std::string_view face) override { return ListedFamilyName(face); }
};

IFontCatalogue* g_catalogue = nullptr;

} // namespace

void SetFontCatalogue(IFontCatalogue* catalogue)
{
    g_catalogue = catalogue;
}

IFontCatalogue& GetFontCatalogue()
{
    static SystemFontCatalogue system;
    return g_catalogue ? *g_catalogue : system;
}
