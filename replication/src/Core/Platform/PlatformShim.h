// The few operating-system services the replication layer needs, over POSIX
// and the C++ thread library. Private to the layer: nothing outside
// src/Core includes it.
#pragma once

#include "replication/Core/Types.h"

namespace Replication::Shim {

// Recursive lock (the layer re-enters its locks).
struct LockImpl;
LockImpl* CreateLock();                 // storage from the layer's memory manager
void DestroyLock(LockImpl* lock);
void EnterLock(LockImpl* lock);
void LeaveLock(LockImpl* lock);

// Monotonic high-resolution counter and its frequency (ticks per second).
uint64 ReadCounter();
uint64 CounterFrequency();

void SleepMilliseconds(uint32 ms);
uint32 CurrentThreadId();
uint32 CurrentProcessId();
int LastSystemError();

// Local calendar time.
struct LocalTime { int year, month, day, hour, minute, second; };
LocalTime GetLocalTime();

bool ChangeDirectory(const char* path);

// Unpredictable bytes from the kernel (key material, ids that protect).
bool FillSecureRandom(void* out, std::size_t size);

// Auto-reset events that can be waited on as a set.
struct EventImpl;
EventImpl* CreateEvent();
void DestroyEvent(EventImpl* event);
void SignalEvent(EventImpl* event);
void ResetEvent(EventImpl* event);
bool IsEventSignalled(EventImpl* event);   // zero-time test, does not consume
// Waits until one of the events is signalled (the lowest index wins) or the
// timeout (ms, 0xFFFFFFFF = forever) passes. Returns the index, or -1 on
// timeout. The returned event is reset (auto-reset).
int WaitForAnyEvent(EventImpl* const* events, uint32 count, uint32 timeoutMs);

// Threads.
struct ThreadImpl;
using ThreadEntry = void (*)(void* argument);
ThreadImpl* StartThread(ThreadEntry entry, void* argument);   // null on failure
// Waits for the thread to end; true when it ended (and was joined).
bool WaitThread(ThreadImpl* thread, uint32 timeoutMs);
// Releases the handle; a thread still running is detached.
void CloseThread(ThreadImpl* thread);
void SetThreadPriority(uint32 threadId, int32 priority);

// Socket address helpers (IPv4 only, as the layer uses).
// Parses dotted text as the classic inet_addr does; returns 0xFFFFFFFF
// (network order all ones) when it does not parse.
uint32 ParseDottedAddress(const char* text);
// Resolves a host name; true with the first IPv4 address in network order.
bool ResolveHostName(const char* name, uint32* networkAddress);
// Formats a network-order address as dotted text into out (at least 16 bytes).
void FormatDottedAddress(uint32 networkAddress, char* out, std::size_t size);
uint16 HostToNetwork16(uint16 v);
uint16 NetworkToHost16(uint16 v);
uint32 HostToNetwork32(uint32 v);
uint32 NetworkToHost32(uint32 v);

// A number that is the same for every process of this machine: a hash of
// the machine's identifier file, else the host's IPv4 address in host
// order, else 0.
uint32 MachineIdentifier();

// Writes a finished line to the standard output as UTF-8 and flushes.
void WriteStandardOutputLine(const WChar* line);

}  // namespace Replication::Shim

namespace Replication::Shim {
// The operating system's message text for a system error number; false
// when the system has none.
bool SystemMessageText(uint32 code, char* out, std::size_t size);
}  // namespace Replication::Shim
