// Save journal reader: a journal lies in the layout's folder, which in a
// shared folder any user may write, so any bytes must be read or refused
// without a fault, and what was read must write and read back as itself,
// wherever its folder is.
#include "App/SaveJournal.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* folder : {"/a/b", "/"}) {
        const auto journal = ParseSaveJournal(text, folder);
        if (!journal)
            continue;
        const std::string written = FormatSaveJournal(*journal, folder);
        const auto again = ParseSaveJournal(written, folder);
        if (!again || FormatSaveJournal(*again, folder) != written)
            std::abort();
    }
    return 0;
}
