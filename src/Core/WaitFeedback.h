// What the user sees while a long walk runs: a wait cursor, and the windows
// kept painted between entries. The window layer implements it.
#pragma once

class IWaitFeedback
{
public:
    virtual ~IWaitFeedback() = default;
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;
    // Called between entries. Must not drop queued input.
    virtual void KeepPainted() = 0;
};
