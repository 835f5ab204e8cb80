// A file layer for the staged writes of the test's thread that does what the
// system does and lets another program (another user, in most tests) move
// once at the making of one folder on the way to a target. Header-only: the
// tests of other folders use it as well.
#pragma once

#include "Platform/AtomicFileWriter.h"

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

// Moves once at the folder named `at`: just before it is made, or right after.
class MovingAtMake final : public IFileWriteCalls
{
public:
    enum When { Before, After };
    MovingAtMake(std::string at, When when, std::function<void()> move)
        : m_at(std::move(at)), m_when(when), m_move(std::move(move)),
          m_previous(SetFileWriteCallsForThread(this))
    {
    }
    ~MovingAtMake() override { SetFileWriteCallsForThread(m_previous); }

    int MakeFolder(int folder, const char* name, mode_t mode) override
    {
        if (m_when == Before)
            MoveAt(name);
        const int made = IFileWriteCalls::MakeFolder(folder, name, mode);
        const int error = errno;
        if (m_when == After && made == 0)
            MoveAt(name);
        errno = error;
        return made;
    }
    bool moved = false;

private:
    void MoveAt(const char* name)
    {
        if (name == m_at && m_move) {
            std::exchange(m_move, nullptr)();
            moved = true;
        }
    }
    std::string m_at;
    When m_when;
    std::function<void()> m_move;
    IFileWriteCalls* m_previous;
};
