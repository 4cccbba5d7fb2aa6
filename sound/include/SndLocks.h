// The sound engine's two re-entrant process-wide locks: the engine lock over
// the flat layer and the tool lock over the tool layer (engine lock first).
#pragma once

void SND_fn_vInitThreadSnd();
void SND_fn_vDesInitThreadSnd();

void SND_fn_vEnterCriticalSectionThreadSnd_();
void SND_fn_vQuitCriticalSectionThreadSnd();
void SND_fn_vTraceThreadsnd(const char* Module, int Line);
// The module the main lock's last taker recorded (for diagnostics and tests).
const char* SND_fn_szGetMainLockTrace();

void EnterCriticalSectionTool_();
void QuitCriticalSectionTool();
void TraceThreadTool(const char* Module, int Line);

// Holds the tool lock for a scope, recording the taker first.
class SndToolLock
{
public:
	SndToolLock(const char* Module, int Line)
	{
		EnterCriticalSectionTool_();
		TraceThreadTool(Module, Line);
	}
	~SndToolLock() { QuitCriticalSectionTool(); }
	SndToolLock(const SndToolLock&) = delete;
	SndToolLock& operator=(const SndToolLock&) = delete;
};

// Holds the main lock for a scope, recording the taker's module and line.
class SndMainLock
{
public:
	SndMainLock(const char* Module, int Line)
	{
		SND_fn_vEnterCriticalSectionThreadSnd_();
		SND_fn_vTraceThreadsnd(Module, Line);
	}
	~SndMainLock() { SND_fn_vQuitCriticalSectionThreadSnd(); }
	SndMainLock(const SndMainLock&) = delete;
	SndMainLock& operator=(const SndMainLock&) = delete;
};
