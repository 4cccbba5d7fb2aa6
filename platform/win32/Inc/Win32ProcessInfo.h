// Identity and liveness of processes, for markers that must tell a crashed
// run from one that is still going.
#pragma once

#include <string>

namespace plat
{
	long CurrentProcessId();
	// True while a process with this id exists (also when it belongs to another user).
	bool ProcessIsRunning(long Pid);
	// The executable of a running process as UTF-16 text; empty when it cannot be read.
	std::u16string ProcessExecutable(long Pid);
}
