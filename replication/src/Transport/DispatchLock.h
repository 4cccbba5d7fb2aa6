// The one lock under which protocol messages are dispatched: the current
// scheduler's, or a process-wide one when no scheduler runs.
#pragma once

namespace Replication {

class MutexPrimitive;

MutexPrimitive& ProtocolDispatchLock();

}  // namespace Replication
