// The continue flag of the calling thread, polled by long pixel loops. Each
// thread has its own, so a worker that starts its next file never clears a
// stop request made for another thread.
#include "Core/ErrorCheck.h"
#include "ImageProcessing/PixelConversion.h"

#include <cstdio>

namespace {

// The flag is made when it is first set or handed out; until then the thread
// counts as not stopped. The plain pointer keeps the per-pixel polls cheap.
thread_local std::atomic<int>* t_flag = nullptr;

struct ThreadFlagOwner
{
    std::shared_ptr<std::atomic<int>> flag;
    ~ThreadFlagOwner() { t_flag = nullptr; }
};
thread_local ThreadFlagOwner t_owner;
// The flag of the thread whose work this one does, when it does some.
thread_local const std::atomic<int>* t_observed = nullptr;
// Polls left before a stop a test asked for; 0 when none was.
thread_local long t_pollsToStop = 0;

void CountPoll()
{
    if (t_pollsToStop > 0 && --t_pollsToStop == 0)
        RequestCancel();
}

const std::shared_ptr<std::atomic<int>>& OwnFlag()
{
    if (!t_owner.flag) {
        t_owner.flag = std::make_shared<std::atomic<int>>(0);
        t_flag = t_owner.flag.get();
    }
    return t_owner.flag;
}

} // namespace

void ContinueFlagHandle::RequestCancel() const
{
    if (m_flag)
        m_flag->store(1, std::memory_order_relaxed);
}

ContinueFlagHandle ThisThreadContinueFlag()
{
    ContinueFlagHandle handle;
    handle.m_flag = OwnFlag();
    return handle;
}

ObservedContinueFlag::ObservedContinueFlag(const ContinueFlagHandle& owner)
    : m_flag(owner.m_flag), m_previous(t_observed)
{
    t_observed = m_flag.get();
}

ObservedContinueFlag::~ObservedContinueFlag()
{
    t_observed = m_previous;
}

void RequestCancel()
{
    OwnFlag()->store(1, std::memory_order_relaxed);
}

void ResetCancel()
{
    if (std::atomic<int>* flag = t_flag)
        flag->store(0, std::memory_order_relaxed);
}

void RequestCancelAtPoll(long polls)
{
    t_pollsToStop = polls > 0 ? polls : 0;
}

bool CanContinue()
{
    CountPoll();
    const std::atomic<int>* flag = t_flag;
    const std::atomic<int>* observed = t_observed;
    return (!flag || flag->load(std::memory_order_relaxed) <= 0) &&
           (!observed || observed->load(std::memory_order_relaxed) <= 0);
}

bool CanContinueOrThrow(const char* file, int line)
{
    CountPoll();
    const std::atomic<int>* flag = t_flag;
    const std::atomic<int>* observed = t_observed;
    if ((flag && flag->load(std::memory_order_relaxed) != 0) ||
        (observed && observed->load(std::memory_order_relaxed) != 0)) {
        // Kept for a debugger; shown nowhere.
        char note[512];
        std::snprintf(note, sizeof note, "CanContinue Fail - %s : %d\n", file ? file : "", line);
        (void)note;
        throw ErrorIdCancelled;
    }
    return true;
}
