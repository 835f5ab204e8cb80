// Save journal reader: a journal lies in the layout's folder, which in a
// shared folder any user may write, so any bytes must be read or refused
// without a fault, and what was read must write and read back as itself,
// wherever its folder is. The bytes are also read closed by the end line a
// whole journal has, so that the lines before it are reached at all.
#include "Save/SaveJournal.h"

#include <QCryptographicHash>

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string sealed =
        body + "end\t" + std::to_string(body.size()) + "\t" +
        QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256)
            .toHex()
            .toStdString() +
        "\n";
    for (const std::string& text : {body, sealed}) {
        // A journal that reads is never one whose writing was cut off.
        const bool cut = IsCutOffJournal(text);
        for (const char* folder : {"/a/b", "/"}) {
            const auto journal = ParseSaveJournal(text, folder);
            if (!journal)
                continue;
            if (cut)
                std::abort();
            const std::string written = FormatSaveJournal(*journal, folder);
            const auto again = ParseSaveJournal(written, folder);
            if (!again || FormatSaveJournal(*again, folder) != written)
                std::abort();
        }
    }
    return 0;
}
