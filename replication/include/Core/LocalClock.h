// The process-wide clock of the layer's facades: milliseconds since it was
// made.
#pragma once

#include "replication/Core/Time.h"
#include "replication/Core/MemoryManager.h"

namespace Replication {

class LocalClock : public RootObject {
public:
    static LocalClock* GetInstance();
    static void Destroy();
    Time GetTime() const;
    Time GetCreationTime() const { return m_created; }

private:
    LocalClock();
    Time m_created;
};

}  // namespace Replication
