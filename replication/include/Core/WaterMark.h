// A named counter with its highest, lowest and time-weighted average value.
#pragma once

#include "replication/Core/Types.h"

#include <atomic>

namespace Replication {

class WaterMark {
public:
    // A share of the count kept by its owner elsewhere (per thread, say),
    // added to current wherever current is read or set; Restart is called
    // when a reset makes high and low start again from current.
    class OutsideCount {
    public:
        virtual int32 Get() const = 0;
        virtual void Restart() = 0;
    protected:
        ~OutsideCount() = default;
    };

    WaterMark(const WChar* name, uint32 periodMs);
    ~WaterMark();
    WaterMark(const WaterMark&) = delete;
    WaterMark& operator=(const WaterMark&) = delete;

    void Reset(int32 value);
    void Reset(int32 value, uint32 now);
    void Set(int32 value);
    void Set(int32 value, uint32 now);
    int32 Increase(int32 amount);
    int32 Increase(int32 amount, uint32 now);
    int32 Decrease(int32 amount);
    int32 Decrease(int32 amount, uint32 now);

    // Counting without the clock and without a lock, for counters changed
    // far more often than they are read (the memory manager's): current,
    // high and low stay exact; the average moves only when SampleAverage
    // runs, under the owner's lock.
    void Count(int32 amount);
    // For an owner that counts outside: the total it has just seen raises
    // high or lowers low as needed; current is left alone.
    void Observe(int32 total);
    // Installed once, before the mark counts anything; the outside share
    // must outlive the mark.
    void SetOutsideCount(OutsideCount* outside);
    void SampleAverage();
    void SampleAverage(uint32 now);

    int32 GetCurrent() const {
        const int32 own = m_current.load(std::memory_order_relaxed);
        if (!m_outside) return own;
        return static_cast<int32>(static_cast<uint32>(own) + static_cast<uint32>(m_outside->Get()));
    }
    int32 GetHigh() const { return m_high.load(std::memory_order_relaxed); }
    int32 GetLow() const { return m_low.load(std::memory_order_relaxed); }
    int32 GetAverage() const;
    float GetExactAverage() const { return m_average; }
    const WChar* GetName() const { return m_name; }

    void Print() const;
    static void PrintAll(bool onlyUsed);
    static void ResetAll();
    // Visits the process-wide list in order of construction.
    static WaterMark* Find(const WChar* name);

private:
    void UpdateAverage(uint32 now);
    static uint32 Now();

    void Raise(int32 value);
    void Lower(int32 value);

    int32 Outside() const { return m_outside ? m_outside->Get() : 0; }

    std::atomic<int32> m_current;   // without the outside share
    std::atomic<int32> m_high;
    std::atomic<int32> m_low;
    const WChar* m_name;
    uint32 m_lastUpdate;
    uint32 m_period;
    float m_average;
    OutsideCount* m_outside = nullptr;
};

}  // namespace Replication
