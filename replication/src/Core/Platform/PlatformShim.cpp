// POSIX and C++ thread-library backing of the layer's platform services.
#include "Platform/PlatformShim.h"

#include "replication/Core/MemoryManager.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

namespace Replication::Shim {

namespace {
template <typename T, typename... Args>
T* MakeLayerObject(Args&&... args) {
    void* place = MemoryManager::Allocate(sizeof(T));
    if (!place) return nullptr;
    return new (place) T(static_cast<Args&&>(args)...);
}
template <typename T>
void DestroyLayerObject(T* object) {
    if (!object) return;
    object->~T();
    MemoryManager::Free(object);
}
}  // namespace

// ---- locks -----------------------------------------------------------------
struct LockImpl { std::recursive_mutex mutex; };

LockImpl* CreateLock() { return MakeLayerObject<LockImpl>(); }
void DestroyLock(LockImpl* lock) { DestroyLayerObject(lock); }
void EnterLock(LockImpl* lock) { if (lock) lock->mutex.lock(); }
void LeaveLock(LockImpl* lock) { if (lock) lock->mutex.unlock(); }

// ---- time ------------------------------------------------------------------
uint64 ReadCounter() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64>(ts.tv_sec) * 1000000000ull + static_cast<uint64>(ts.tv_nsec);
}
uint64 CounterFrequency() { return 1000000000ull; }

void SleepMilliseconds(uint32 ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32 CurrentThreadId() { return static_cast<uint32>(::syscall(SYS_gettid)); }
uint32 CurrentProcessId() { return static_cast<uint32>(::getpid()); }
int LastSystemError() { return errno; }

LocalTime GetLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour, parts.tm_min, parts.tm_sec};
}

bool ChangeDirectory(const char* path) { return path && ::chdir(path) == 0; }

bool FillSecureRandom(void* out, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    while (size > 0) {
        ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// ---- events ----------------------------------------------------------------
// All events share one monitor so that a set of them can be waited on at
// once; the layer has few threads, so the shared wake-up costs little.
namespace {
std::mutex& EventMonitorMutex() { static std::mutex m; return m; }
std::condition_variable& EventMonitorCondition() { static std::condition_variable c; return c; }
}  // namespace

struct EventImpl { bool signalled = false; };

EventImpl* CreateEvent() { return MakeLayerObject<EventImpl>(); }
void DestroyEvent(EventImpl* event) {
    if (!event) return;
    { std::lock_guard<std::mutex> guard(EventMonitorMutex()); event->signalled = false; }
    DestroyLayerObject(event);
}
void SignalEvent(EventImpl* event) {
    if (!event) return;
    { std::lock_guard<std::mutex> guard(EventMonitorMutex()); event->signalled = true; }
    EventMonitorCondition().notify_all();
}
void ResetEvent(EventImpl* event) {
    if (!event) return;
    std::lock_guard<std::mutex> guard(EventMonitorMutex());
    event->signalled = false;
}
bool IsEventSignalled(EventImpl* event) {
    if (!event) return false;
    std::lock_guard<std::mutex> guard(EventMonitorMutex());
    return event->signalled;
}
int WaitForAnyEvent(EventImpl* const* events, uint32 count, uint32 timeoutMs) {
    std::unique_lock<std::mutex> guard(EventMonitorMutex());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (uint32 i = 0; i < count; ++i) {
            if (events[i] && events[i]->signalled) {
                events[i]->signalled = false;
                return static_cast<int>(i);
            }
        }
        if (timeoutMs == 0xFFFFFFFFu) {
            EventMonitorCondition().wait(guard);
        } else if (EventMonitorCondition().wait_until(guard, deadline) == std::cv_status::timeout) {
            for (uint32 i = 0; i < count; ++i) {
                if (events[i] && events[i]->signalled) {
                    events[i]->signalled = false;
                    return static_cast<int>(i);
                }
            }
            return -1;
        }
    }
}

// ---- threads ---------------------------------------------------------------
// The control block is shared by the handle and the running thread, so that
// a handle closed while its thread still runs stays sound.
struct ThreadImpl {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool joined = false;
    int references = 2;
    std::thread thread;
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
};

namespace {
void DropThreadReference(ThreadImpl* impl) {
    bool last;
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        last = --impl->references == 0;
    }
    if (last) DestroyLayerObject(impl);
}
void ThreadTrampoline(ThreadImpl* impl) {
    impl->entry(impl->argument);
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        impl->done = true;
    }
    impl->finished.notify_all();
    DropThreadReference(impl);
}
}  // namespace

ThreadImpl* StartThread(ThreadEntry entry, void* argument) {
    ThreadImpl* impl = MakeLayerObject<ThreadImpl>();
    if (!impl) return nullptr;
    impl->entry = entry;
    impl->argument = argument;
    try {
        impl->thread = std::thread(ThreadTrampoline, impl);
    } catch (...) {
        DestroyLayerObject(impl);
        return nullptr;
    }
    return impl;
}

bool WaitThread(ThreadImpl* impl, uint32 timeoutMs) {
    if (!impl) return true;
    {
        std::unique_lock<std::mutex> guard(impl->mutex);
        if (timeoutMs == 0xFFFFFFFFu) {
            impl->finished.wait(guard, [impl] { return impl->done; });
        } else if (!impl->finished.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                            [impl] { return impl->done; })) {
            return false;
        }
        if (impl->joined) return true;
        impl->joined = true;
    }
    if (impl->thread.joinable()) impl->thread.join();
    return true;
}

void CloseThread(ThreadImpl* impl) {
    if (!impl) return;
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        if (!impl->joined && impl->thread.joinable()) {
            impl->joined = true;
            impl->thread.detach();
        }
    }
    DropThreadReference(impl);
}

void SetThreadPriority(uint32 threadId, int32 priority) {
    // Only lowering is applied: raising needs privileges the game never has.
    if (priority <= 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), -priority);
}

// ---- sockets ---------------------------------------------------------------
uint32 ParseDottedAddress(const char* text) {
    if (!text) return 0xFFFFFFFFu;
    in_addr parsed{};
    if (::inet_aton(text, &parsed) == 0) return 0xFFFFFFFFu;
    return parsed.s_addr;
}

uint32 MachineIdentifier() {
    if (std::FILE* file = std::fopen("/etc/machine-id", "r")) {
        char text[128] = {};
        const bool read = std::fgets(text, sizeof text, file) != nullptr;
        std::fclose(file);
        // FNV-1a over the identifier's characters, the line end left out.
        uint32 hash = 2166136261u;
        std::size_t length = 0;
        for (const char* c = text; read && *c && *c != '\n' && *c != '\r'; ++c, ++length)
            hash = (hash ^ static_cast<uint8>(*c)) * 16777619u;
        if (length) return hash;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return 0;
    uint32 address = ParseDottedAddress(host);
    if (address == 0xFFFFFFFFu && !ResolveHostName(host, &address)) return 0;
    return address == 0xFFFFFFFFu ? 0 : NetworkToHost32(address);
}

bool ResolveHostName(const char* name, uint32* networkAddress) {
    if (!name || !networkAddress) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* it = found; it; it = it->ai_next) {
        if (it->ai_family == AF_INET && it->ai_addr) {
            *networkAddress = reinterpret_cast<sockaddr_in*>(it->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

void FormatDottedAddress(uint32 networkAddress, char* out, std::size_t size) {
    in_addr a{};
    a.s_addr = networkAddress;
    if (!::inet_ntop(AF_INET, &a, out, static_cast<socklen_t>(size)) && size) out[0] = 0;
}

uint16 HostToNetwork16(uint16 v) { return htons(v); }
uint16 NetworkToHost16(uint16 v) { return ntohs(v); }
uint32 HostToNetwork32(uint32 v) { return htonl(v); }
uint32 NetworkToHost32(uint32 v) { return ntohl(v); }

// ---- standard output ---------------------------------------------------------
void WriteStandardOutputLine(const WChar* line) {
    std::string utf8;
    for (const WChar* p = line; p && *p; ++p) {
        uint32 c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32>(p[1]) - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    std::fprintf(stdout, "%s\n", utf8.c_str());
    std::fflush(stdout);
}

}  // namespace Replication::Shim

namespace Replication::Shim {
bool SystemMessageText(uint32 code, char* out, std::size_t size) {
    if (!out || size == 0 || code == 0 || code > 4095) return false;
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    const char* text = std::strerror(static_cast<int>(code));
    if (!text || std::strncmp(text, "Unknown error", 13) == 0) return false;
    std::snprintf(out, size, "%s", text);
    return true;
}
}  // namespace Replication::Shim
