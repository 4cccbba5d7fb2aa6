// Process-wide platform services of the layer: sleeping, the random
// generator, thread ids and the registration of the core message texts.
#pragma once

#include "replication/Core/MemoryManager.h"

namespace Replication {

class ErrorMessageTable;

class Platform : public RootObject {
public:
    static Platform* Create();
    static void Destroy();
    static Platform* GetInstance();

    static void Sleep(uint32 ms);
    static bool SetCurrentDirectory(const char* path);
    static void SeedRandom(uint32 seed);
    static uint32 Random(uint32 n);
    static float RandomFloat(float scale);
    static uint32 GetCurrentThreadId();
    static uint32 GetCurrentProcessId();
    // Kernel randomness for keys and ids that protect anything.
    static bool FillSecureRandom(void* out, std::size_t size);
    // The same for every process of this machine (0 when nothing names it):
    // stations of one machine agree on which of them owns the well-known port.
    static uint32 GetMachineUID();

private:
    Platform();
    ~Platform();
    ErrorMessageTable* m_coreTexts;
};

}  // namespace Replication
