// MutexPrimitive over the platform's recursive lock.
#include "replication/Core/CriticalSection.h"

#include "Platform/PlatformShim.h"

namespace Replication {

bool CriticalSection::s_singleThreaded = false;

MutexPrimitive::MutexPrimitive() : m_lock(Shim::CreateLock()) {}
MutexPrimitive::MutexPrimitive(const MutexPrimitive&) : m_lock(Shim::CreateLock()) {}
MutexPrimitive::~MutexPrimitive() { Shim::DestroyLock(m_lock); }
void MutexPrimitive::Enter() { Shim::EnterLock(m_lock); }
void MutexPrimitive::Leave() { Shim::LeaveLock(m_lock); }

}  // namespace Replication
