// The application's wait cursor; between entries only posted and paint work
// runs, while the user's input stays queued and is delivered afterwards.
// Called on any other thread, it does nothing.
#pragma once

#include "Core/WaitFeedback.h"

class CQtWaitFeedback : public IWaitFeedback
{
public:
    void BeginWait() override;
    void EndWait() override;
    void KeepPainted() override;
};
