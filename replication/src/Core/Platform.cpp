/*
 * Keeps one process-wide Platform behind an atomic pointer and forwards system requests to the
 * Shim functions. Create builds the object when there is none and Destroy removes it, while the
 * ordinary random numbers come from a generator that lives outside the object.
 */
#include "replication/Core/Platform.h"

#include "replication/Core/RandomGenerator.h"
#include "replication/Core/Result.h"
#include "replication/Core/Time.h"
#include "Platform/PlatformShim.h"

#include <atomic>
#include <new>

namespace Replication {

namespace {
std::atomic<Platform*> g_platform{nullptr};
RandomGenerator& ProcessGenerator() {
    static RandomGenerator generator;   // seeded with 1 at load
    return generator;
}
}  // namespace

Platform::Platform() : m_coreTexts(nullptr) {
    uint32 count = 0;
    const WChar* const* texts = ErrorMessageTable::CoreTexts(count);
    void* place = MemoryManager::Allocate(sizeof(ErrorMessageTable));
    // When the allocation fails the pointer stays null, which the destructor tests for.
    if (place) m_coreTexts = new (place) ErrorMessageTable(texts, count, 0);
    // Each new Platform reseeds the shared generator, so a SeedRandom made before the object is
    // built has no lasting effect.
    ProcessGenerator().Seed(static_cast<uint32>(Time::GetSystemTime().GetValue()));
}

Platform::~Platform() {
    if (m_coreTexts) {
        // Placement new built the table, so its destructor is called by hand before the memory is
        // freed.
        m_coreTexts->~ErrorMessageTable();
        MemoryManager::Free(m_coreTexts);
    }
}

Platform* Platform::Create() {
    Platform* existing = g_platform.load();
    if (existing) return existing;
    Platform* made = new Platform;
    g_platform.store(made);
    return made;
}

void Platform::Destroy() {
    // The pointer is cleared before the delete, so GetInstance gives null while the destructor
    // runs; a repeated Destroy deletes null, which does nothing.
    Platform* p = g_platform.exchange(nullptr);
    delete p;
}

Platform* Platform::GetInstance() { return g_platform.load(); }
void Platform::Sleep(uint32 ms) { Shim::SleepMilliseconds(ms); }
bool Platform::SetCurrentDirectory(const char* path) { return Shim::ChangeDirectory(path); }
void Platform::SeedRandom(uint32 seed) { ProcessGenerator().Seed(seed); }
uint32 Platform::Random(uint32 n) { return ProcessGenerator().Next(n); }
float Platform::RandomFloat(float scale) { return ProcessGenerator().NextFloat(scale); }
uint32 Platform::GetCurrentThreadId() { return Shim::CurrentThreadId(); }
uint32 Platform::GetCurrentProcessId() { return Shim::CurrentProcessId(); }
bool Platform::FillSecureRandom(void* out, std::size_t size) { return Shim::FillSecureRandom(out, size); }
uint32 Platform::GetMachineUID() { return Shim::MachineIdentifier(); }

}  // namespace Replication
