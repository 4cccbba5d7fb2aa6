#include "replication/Core/WaterMark.h"

#include "replication/Core/CriticalSection.h"
#include "replication/Core/Log.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/TextFormat.h"
#include "replication/Core/Time.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Replication {

namespace {
// The list outlives every watermark that is a static object: it is made on
// first use and never destroyed. Its lock allocates nothing, because the
// default memory manager registers a watermark of its own while it is made.
struct WaterMarkList {
    std::recursive_mutex lock;
    std::vector<WaterMark*, LayerAllocator<WaterMark*>> marks;
};
WaterMarkList& List() {
    static WaterMarkList* list = [] {
        void* place = MemoryManager::Allocate(nullptr, sizeof(WaterMarkList));
        return new (place) WaterMarkList();
    }();
    return *list;
}
int32 WrapAdd(int32 a, int32 b) {
    return static_cast<int32>(static_cast<uint32>(a) + static_cast<uint32>(b));
}
int32 WrapNegate(int32 a) { return static_cast<int32>(0u - static_cast<uint32>(a)); }
}  // namespace

WaterMark::WaterMark(const WChar* name, uint32 periodMs)
    : m_current(0), m_high(0), m_low(0), m_name(name), m_lastUpdate(0), m_period(periodMs), m_average(0) {
    Reset(0);
    // Made first, so that adding to the list below never starts making it
    // (its own watermark would re-enter the list).
    MemoryManager::GetDefaultMemoryManager();
    WaterMarkList& list = List();
    std::lock_guard<std::recursive_mutex> guard(list.lock);
    list.marks.push_back(this);
}

WaterMark::~WaterMark() {
    WaterMarkList& list = List();
    std::lock_guard<std::recursive_mutex> guard(list.lock);
    auto it = std::find(list.marks.begin(), list.marks.end(), this);
    if (it != list.marks.end()) list.marks.erase(it);
}

uint32 WaterMark::Now() { return static_cast<uint32>(Time::GetLayerTime().GetValue()); }

void WaterMark::Reset(int32 value) { Reset(value, Now()); }
void WaterMark::Reset(int32 value, uint32 now) {
    m_current.store(WrapAdd(value, WrapNegate(Outside())), std::memory_order_relaxed);
    m_high.store(value, std::memory_order_relaxed);
    m_low.store(value, std::memory_order_relaxed);
    m_average = static_cast<float>(value);
    m_lastUpdate = now;
    if (m_outside) m_outside->Restart();
}

void WaterMark::UpdateAverage(uint32 now) {
    float w = 1.0f;
    if (m_period != 0) {
        w = static_cast<float>(static_cast<uint32>(now - m_lastUpdate)) / static_cast<float>(m_period);
        if (w > 1.0f) w = 1.0f;
    }
    m_average = (1.0f - w) * m_average + w * static_cast<float>(GetCurrent());
    m_lastUpdate = now;
}

void WaterMark::Raise(int32 value) {
    int32 high = m_high.load(std::memory_order_relaxed);
    while (value > high && !m_high.compare_exchange_weak(high, value, std::memory_order_relaxed)) {}
}

void WaterMark::Lower(int32 value) {
    int32 low = m_low.load(std::memory_order_relaxed);
    while (value < low && !m_low.compare_exchange_weak(low, value, std::memory_order_relaxed)) {}
}

void WaterMark::Set(int32 value) { Set(value, Now()); }
void WaterMark::Set(int32 value, uint32 now) {
    m_current.store(WrapAdd(value, WrapNegate(Outside())), std::memory_order_relaxed);
    UpdateAverage(now);
    Raise(value);
    Lower(value);
}

int32 WaterMark::Increase(int32 amount) { return Increase(amount, Now()); }
int32 WaterMark::Increase(int32 amount, uint32 now) {
    const int32 current = WrapAdd(WrapAdd(m_current.fetch_add(amount, std::memory_order_relaxed), amount), Outside());
    UpdateAverage(now);
    Raise(current);
    return current;
}

int32 WaterMark::Decrease(int32 amount) { return Decrease(amount, Now()); }
int32 WaterMark::Decrease(int32 amount, uint32 now) {
    const int32 current =
        WrapAdd(WrapAdd(m_current.fetch_sub(amount, std::memory_order_relaxed), WrapNegate(amount)), Outside());
    UpdateAverage(now);
    Lower(current);
    return current;
}

void WaterMark::Count(int32 amount) {
    const int32 current = WrapAdd(WrapAdd(m_current.fetch_add(amount, std::memory_order_relaxed), amount), Outside());
    if (amount > 0) Raise(current);
    else Lower(current);
}

void WaterMark::Observe(int32 total) {
    Raise(total);
    Lower(total);
}

void WaterMark::SetOutsideCount(OutsideCount* outside) { m_outside = outside; }

void WaterMark::SampleAverage() { SampleAverage(Now()); }
void WaterMark::SampleAverage(uint32 now) { UpdateAverage(now); }

int32 WaterMark::GetAverage() const { return ClampToInt32(static_cast<double>(m_average) + 0.5); }

void WaterMark::Print() const {
    Log::GetTraceLog().PrintIfLevel(2, u"WaterMark %s: Current = %d, High = %d, Low = %d, Average = %7.2f",
                                    m_name ? m_name : u"", GetCurrent(), GetHigh(), GetLow(),
                                    static_cast<double>(m_average));
}

void WaterMark::PrintAll(bool onlyUsed) {
    WaterMarkList& list = List();
    std::lock_guard<std::recursive_mutex> guard(list.lock);
    for (WaterMark* mark : list.marks)
        if (!onlyUsed || mark->GetHigh() != 0) mark->Print();
}

void WaterMark::ResetAll() {
    WaterMarkList& list = List();
    std::lock_guard<std::recursive_mutex> guard(list.lock);
    for (WaterMark* mark : list.marks) mark->Reset(0);
}

WaterMark* WaterMark::Find(const WChar* name) {
    WaterMarkList& list = List();
    std::lock_guard<std::recursive_mutex> guard(list.lock);
    for (WaterMark* mark : list.marks)
        if (CompareText(mark->m_name, name) == 0) return mark;
    return nullptr;
}

}  // namespace Replication
