#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One line of a section: key=value, or a draw line Name(arguments).
class ZAV_Key
{
public:
    ZAV_Key(const char* name, const char* value, bool isDrawLine);
    ZAV_Key(std::string_view name, std::string_view value, bool isDrawLine);
    virtual ~ZAV_Key() = default;

    bool NameEquals(const char* name) const;
    void GetName(char* buffer, int size) const;
    void GetValue(char* buffer, int size, bool stripQuotes) const;
    int GetKind() const { return isDrawLine; }
    int DrawKind() const;

    unsigned char isDrawLine = 0;
    // At most 64 and 512 bytes, as long as their text and no longer.
    std::string name;
    std::string value;
};

// One bracketed section of a parsed frame file, its keys in file order.
// A section holds its keys' text back to back and a few bytes per key, so
// that a file of many short lines costs memory in proportion to its bytes;
// draw lines and repeated keys are reached by index, never by a walk.
// A section is read by one thread at a time: its name index is built on the
// first look-up after keys were added.
class ZAV_Section
{
public:
    explicit ZAV_Section(const char* name, int tag = 0);
    virtual ~ZAV_Section() = default;

    bool NameEquals(const char* name) const;
    void AddKey(const char* name, const char* value, bool isDrawLine);
    void AddKey(std::string_view name, std::string_view value, bool isDrawLine);
    bool FindValue(const char* keyName, char* buffer, int size, int occurrence, bool stripQuotes) const;
    bool GetDrawLine(int index, char* buffer, int size, int* kind) const;
    int KeyCount() const;
    // A copy of the index-th key in file order (0 to KeyCount() - 1).
    ZAV_Key Key(int index) const;

    char name[65] = {};
    int reserved = 0;
    int tag = 0;

private:
    struct Span
    {
        std::uint32_t at;
        // Name length in the low 7 bits, value length in the next 10, the
        // draw-line mark above them.
        std::uint32_t lengths;
    };
    struct Keys
    {
        std::string text;
        std::vector<Span> spans;
        std::vector<std::uint32_t> drawLines;
        // Key positions ordered by name, then by position; empty while stale.
        std::vector<std::uint32_t> byName;
    };

    std::string_view NameOf(const Span& span) const;
    std::string_view ValueOf(const Span& span) const;
    const std::vector<std::uint32_t>& ByName() const;

    // Absent while the section has no key: a file of many empty sections
    // stays small too.
    std::unique_ptr<Keys> m_keys;
};
