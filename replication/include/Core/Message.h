// The layer's serialisation buffer: a 4-byte little-endian payload length,
// then the values packed in the order they were written. Every read is
// checked against the bytes that remain.
#pragma once

#include "replication/Core/Buffer.h"
#include "replication/Core/Result.h"
#include "replication/Core/Time.h"
#include "replication/Core/MemoryManager.h"

#include <atomic>
#include <cstring>
#include <type_traits>

namespace Replication {

class RefCountedObject;
class SocketAddress;
class String;
template <typename T> struct MessageValue;

class Message : public RootObject {
public:
    static constexpr uint32 HeaderSize = 4;
    static constexpr uint32 InitialCapacity = 1024;
    static constexpr uint32 MaxTextCharacters = 65534;

    // Inline, as the buffer's making and its header of zeros are: a message
    // is made for every call and answer.
    Message() : Message(Buffer::CreateWithStorage(InitialCapacity), FreshTag{}) {}
    // An outgoing message whose payload size is known: its buffer holds that
    // many bytes behind the header and is allocated once with the message's
    // bookkeeping block.
    explicit Message(uint32 payloadCapacity)
        : Message(payloadCapacity <= 0xFFFFFFFFu - HeaderSize ? Buffer::CreateWithStorage(HeaderSize + payloadCapacity)
                                                              : nullptr,
                  FreshTag{}) {}
    explicit Message(Buffer* received);
    // A received message over a buffer that its caller holds, and goes on
    // holding, for the message's whole life (a job reading the buffer it
    // keeps): the message reads through the caller's reference instead of
    // taking one of its own, so no count changes on the way in or out.
    // Release and Reset let go of the buffer without touching its count or
    // its bytes, as they leave a shared buffer to its other holders.
    enum BorrowTag { Borrow };
    // Inline: a job makes one for every message it reads.
    Message(Buffer* received, BorrowTag)
        : m_buffer(received), m_cursor(HeaderSize), m_result(true), m_received(true), m_borrowed(received != nullptr),
          m_headerStale(false), m_time(0), m_sourceStation(0), m_sourceAddress(nullptr), m_endPoint(nullptr) {}
    ~Message() {
        if (m_buffer && !m_borrowed) m_buffer->Release();
        if (m_endPoint) m_endPoint->Release();
        if (m_sourceAddress) MemoryManager::Free(m_sourceAddress);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    void Reset();
    void Rewind();
    void Release();
    bool IsValid() const {
        SyncHeader();
        if (!m_buffer || m_buffer->GetSize() < HeaderSize) return false;
        uint32 length;
        std::memcpy(&length, m_buffer->GetData(), 4);   // the host is little-endian
        if (IsByteSwapping()) length = __builtin_bswap32(length);
        return length == m_buffer->GetSize() - HeaderSize;
    }
    uint32 GetPayloadLength() const;
    uint32 GetPayloadSize() const;
    static uint32 GetHeaderSize() { return HeaderSize; }
    // Writes the header now. Outgoing messages also get it written whenever
    // their bytes are looked at (GetBuffer, GetPayloadLength, IsValid), so
    // it always equals the payload length where anyone can see it; adding a
    // field leaves it to then instead of rewriting it every time.
    void UpdateLengthHeader() { PutLengthHeader(); }
    // Bytes left for reading after the cursor.
    uint32 GetRemaining() const;
    uint32 GetCursor() const { return m_cursor; }
    // Back to a position GetCursor gave; false (cursor unchanged) for one
    // inside the header or past the bytes there are.
    bool SetCursor(uint32 position);

    Buffer* GetBuffer() const { SyncHeader(); return m_buffer; }
    const Result& GetResult() const { return m_result; }
    Time GetTime() const { return m_time; }
    void SetTime(Time t) { m_time = t; }
    const SocketAddress* GetSourceAddress() const { return m_sourceAddress; }
    void SetSourceAddress(const SocketAddress* address);
    uint32 GetSourceStation() const { return m_sourceStation; }
    void SetSourceStation(uint32 station) { m_sourceStation = station; }
    RefCountedObject* GetEndPoint() const { return m_endPoint; }
    void SetEndPoint(RefCountedObject* endPoint);
    bool IsReceived() const { return m_received; }
    bool IsBorrowed() const { return m_borrowed; }

    // Process-wide byte order switch: on, every multi-byte value is reversed.
    static void SetByteSwapping(bool on);
    static bool IsByteSwapping() { return s_byteSwapping.load(std::memory_order_relaxed); }

    // ---- writing ----
    bool AddData(const void* values, uint32 count, uint32 width);
    Message& AddBool(bool v) { const uint8 b = v ? 1 : 0; AddFixed(&b, 1); return *this; }
    Message& AddByte(uint8 v) { AddFixed(&v, 1); return *this; }
    Message& AddUInt16(uint16 v) { AddFixed(&v, 2); return *this; }
    Message& AddUInt32(uint32 v) { AddFixed(&v, 4); return *this; }
    Message& AddInt32(int32 v) { AddFixed(&v, 4); return *this; }
    Message& AddUInt64(uint64 v) { AddFixed(&v, 8); return *this; }
    Message& AddDouble(double v) { AddFixed(&v, 8); return *this; }
    Message& AddTime(Time v) { const uint64 t = v.GetValue(); AddFixed(&t, 8); return *this; }
    Message& AddBytes(const void* bytes, uint32 n) { AddRun(bytes, n, 1); return *this; }
    Message& AddUInt16Array(const uint16* values, uint32 n) { AddRun(values, n, 2); return *this; }
    Message& AddUInt32Array(const uint32* values, uint32 n) { AddRun(values, n, 4); return *this; }
    Message& AddUInt64Array(const uint64* values, uint32 n) { AddRun(values, n, 8); return *this; }
    bool AddCString(const WChar* text, uint32 bufferCharacters, uint32 length);
    bool AddCString(const WChar* text);
    bool AddCString(const WChar* text, uint32 bufferCharacters);
    bool AddString(const String& text);
    Message& AddBuffer(const Buffer& buffer);
    Message& AddMessage(const Message& other);
    // Several fixed-width values at once: the same bytes as each one's own
    // Add in turn (a bool one byte, a time its 64 bits, an array of words its
    // elements in order), with one room check and one header mark for them
    // all. Each value goes out at its own type's width, so a field is passed
    // as the type it has on the wire. True when every value went in.
    template <typename... V> [[gnu::always_inline]] bool AddValues(const V&... values);

    // ---- reading ----
    bool ExtractData(void* values, uint32 count, uint32 width);
    bool ExtractBool(bool& v) {
        uint8 b = 0;
        if (!ExtractFixed(&b, 1)) return false;
        v = b != 0;
        return true;
    }
    bool ExtractByte(uint8& v) { return ExtractFixed(&v, 1); }
    bool ExtractUInt16(uint16& v) { return ExtractFixed(&v, 2); }
    bool ExtractUInt32(uint32& v) { return ExtractFixed(&v, 4); }
    bool ExtractInt32(int32& v) { return ExtractFixed(&v, 4); }
    Message& ExtractValue32(uint32& v) { ExtractUInt32(v); return *this; }
    bool ExtractUInt64(uint64& v) { return ExtractFixed(&v, 8); }
    bool ExtractDouble(double& v) { return ExtractFixed(&v, 8); }
    bool ExtractTime(Time& v) {
        uint64 t = 0;
        if (!ExtractFixed(&t, 8)) return false;
        v = Time(t);
        return true;
    }
    bool ExtractBytes(void* bytes, uint32 n) { return ExtractRun(bytes, n, 1); }
    bool ExtractUInt16Array(uint16* values, uint32 n) { return ExtractRun(values, n, 2); }
    bool ExtractUInt32Array(uint32* values, uint32 n) { return ExtractRun(values, n, 4); }
    bool ExtractUInt64Array(uint64* values, uint32 n) { return ExtractRun(values, n, 8); }
    bool ExtractCString(WChar* destination, uint32 destinationCharacters);
    // A count of 0 leaves the destination unchanged and succeeds.
    bool ExtractString(String& destination);
    bool ExtractMessage(Message& target);
    // The values in turn, as their own Extracts joined with && read them,
    // with one check of the bytes left for them all. When fewer remain they
    // are read one by one: those before the shortfall get their values and
    // the short one fails as it fails alone, moving the cursor past it.
    template <typename... V> [[gnu::always_inline]] bool ExtractValues(V&... values);

private:
    // The general forms of AddValues and ExtractValues, out of the way of
    // the straight copies.
    template <typename... V> [[gnu::noinline]] bool AddValuesOneByOne(const V&... values);
    template <typename... V> [[gnu::noinline]] bool ExtractValuesOneByOne(V&... values);
    void SetFailure(uint32 code, const WChar* origin, int32 line);
    // Inlined into each text write: every text sent is one.
    [[gnu::always_inline]] inline bool PutText(const WChar* text, uint32 length);
    // One value of a fixed width: straight into or out of the buffer when
    // it fits and no byte order is to be reversed, else the general form.
    bool AddFixed(const void* value, uint32 width) {
        if (m_buffer && width <= m_buffer->GetCapacity() - m_buffer->GetSize() && (width == 1 || !IsByteSwapping())) {
            std::memcpy(m_buffer->Extend(width), value, width);
            m_headerStale = true;
            return true;
        }
        return AddData(value, 1, width);
    }
    bool ExtractFixed(void* value, uint32 width) {
        if (m_buffer && m_cursor <= m_buffer->GetSize() && width <= m_buffer->GetSize() - m_cursor &&
            (width == 1 || !IsByteSwapping())) {
            std::memcpy(value, m_buffer->GetData() + m_cursor, width);
            m_cursor += width;
            return true;
        }
        return ExtractData(value, 1, width);
    }
    // A run of values: the same straight copy when the run fits and no byte
    // order is to be reversed (a null source or destination only with a
    // count of 0), else the general form, which checks and reports.
    bool AddRun(const void* values, uint32 count, uint32 width) {
        const uint64 bytes = static_cast<uint64>(count) * width;
        if (m_buffer && (values || !count) && bytes <= m_buffer->GetCapacity() - m_buffer->GetSize() &&
            (width == 1 || !IsByteSwapping())) {
            if (bytes) std::memcpy(m_buffer->Extend(static_cast<uint32>(bytes)), values, static_cast<std::size_t>(bytes));
            m_headerStale = true;
            return true;
        }
        return AddData(values, count, width);
    }
    bool ExtractRun(void* values, uint32 count, uint32 width) {
        const uint64 bytes = static_cast<uint64>(count) * width;
        if (m_buffer && (values || !count) && m_cursor <= m_buffer->GetSize() &&
            bytes <= m_buffer->GetSize() - m_cursor && (width == 1 || !IsByteSwapping())) {
            if (bytes) std::memcpy(values, m_buffer->GetData() + m_cursor, static_cast<std::size_t>(bytes));
            m_cursor += static_cast<uint32>(bytes);
            return true;
        }
        return ExtractData(values, count, width);
    }
    static std::atomic<bool> s_byteSwapping;
    struct FreshTag {};
    // An outgoing message over a fresh buffer (null when none could be had),
    // whose header starts as four zeros (in either byte order).
    Message(Buffer* fresh, FreshTag)
        : m_buffer(fresh), m_cursor(HeaderSize), m_result(true), m_received(false), m_borrowed(false),
          m_headerStale(false), m_time(0), m_sourceStation(0), m_sourceAddress(nullptr), m_endPoint(nullptr) {
        if (uint8* header = m_buffer ? m_buffer->Extend(HeaderSize) : nullptr) std::memset(header, 0, HeaderSize);
    }
    void StartHeader();
    void WriteHeader(uint32 value) const;
    // A received message keeps the header it came with.
    void SyncHeader() const { if (m_headerStale && !m_received) PutLengthHeader(); }
    // The payload length into the header, straight when no byte order is to
    // be reversed.
    void PutLengthHeader() const {
        m_headerStale = false;
        if (!m_buffer || m_buffer->GetSize() < HeaderSize) return;
        const uint32 length = m_buffer->GetSize() - HeaderSize;
        if (IsByteSwapping()) WriteHeader(length);
        else std::memcpy(m_buffer->GetData(), &length, 4);   // the host is little-endian
    }
    void Advance(uint64 bytes);
    void FailOverflow(uint64 bytes);
    // The count bytes at the cursor, in place, after checking that they are
    // there; the cursor moves past them either way. Inline: each text read
    // takes its bytes here, and the call cost as much as the check.
    const char* TakeCountedBytes(uint16 count) {
        // The count comes from outside: check it against what remains.
        if (m_buffer && m_cursor <= m_buffer->GetSize() && count <= m_buffer->GetSize() - m_cursor) {
            const char* bytes = reinterpret_cast<const char*>(m_buffer->GetData()) + m_cursor;
            m_cursor += count;
            return bytes;
        }
        FailOverflow(count);
        return nullptr;
    }

    Buffer* m_buffer;
    uint32 m_cursor;
    Result m_result;
    bool m_received;
    bool m_borrowed;              // the buffer is read through its caller's reference
    mutable bool m_headerStale;   // the header may lag the size (written only for outgoing messages)
    Time m_time;
    uint32 m_sourceStation;
    SocketAddress* m_sourceAddress;
    RefCountedObject* m_endPoint;
};

// How a value of each kind a message carries goes on the wire when several
// are added or read at once: its width, whether its byte order can be
// reversed, its copy into and out of the bytes, and the general form
// (checked, reported, byte order reversed) it falls back on.
template <typename T> struct MessageWord {
    static constexpr uint32 Width = sizeof(T);
    static constexpr bool Ordered = sizeof(T) > 1;
    static void Put(uint8* at, const T& v) { std::memcpy(at, &v, sizeof(T)); }
    static void Get(const uint8* at, T& v) { std::memcpy(&v, at, sizeof(T)); }
    static bool Add(Message& m, const T& v) { return m.AddData(&v, 1, sizeof(T)); }
    static bool Extract(Message& m, T& v) { return m.ExtractData(&v, 1, sizeof(T)); }
};
template <> struct MessageValue<uint8> : MessageWord<uint8> {};
template <> struct MessageValue<uint16> : MessageWord<uint16> {};
template <> struct MessageValue<uint32> : MessageWord<uint32> {};
template <> struct MessageValue<int32> : MessageWord<int32> {};
template <> struct MessageValue<uint64> : MessageWord<uint64> {};
template <> struct MessageValue<double> : MessageWord<double> {};
template <> struct MessageValue<bool> {
    static constexpr uint32 Width = 1;
    static constexpr bool Ordered = false;
    static void Put(uint8* at, bool v) { *at = v ? 1 : 0; }
    static void Get(const uint8* at, bool& v) { v = *at != 0; }
    static bool Add(Message& m, bool v) {
        const uint8 b = v ? 1 : 0;
        return m.AddData(&b, 1, 1);
    }
    static bool Extract(Message& m, bool& v) { return m.ExtractBool(v); }
};
template <> struct MessageValue<Time> {
    static constexpr uint32 Width = 8;
    static constexpr bool Ordered = true;
    static void Put(uint8* at, const Time& v) { MessageWord<uint64>::Put(at, v.GetValue()); }
    static void Get(const uint8* at, Time& v) {
        uint64 t;
        MessageWord<uint64>::Get(at, t);
        v = Time(t);
    }
    static bool Add(Message& m, const Time& v) { return MessageWord<uint64>::Add(m, v.GetValue()); }
    static bool Extract(Message& m, Time& v) { return m.ExtractTime(v); }
};
// An array of words: its elements in order, as the Add and Extract of a run.
template <typename T, std::size_t N> struct MessageValue<T[N]> {
    static_assert(std::is_same_v<T, uint8> || std::is_same_v<T, uint16> || std::is_same_v<T, uint32> ||
                      std::is_same_v<T, uint64>,
                  "a message carries arrays of 8, 16, 32 and 64-bit words");
    static_assert(N * sizeof(T) <= 0xFFFFu, "a run of values added at once stays small");
    static constexpr uint32 Width = static_cast<uint32>(N * sizeof(T));
    static constexpr bool Ordered = sizeof(T) > 1;
    static void Put(uint8* at, const T (&v)[N]) { std::memcpy(at, v, Width); }
    static void Get(const uint8* at, T (&v)[N]) { std::memcpy(v, at, Width); }
    static bool Add(Message& m, const T (&v)[N]) { return m.AddData(v, N, sizeof(T)); }
    static bool Extract(Message& m, T (&v)[N]) { return m.ExtractData(v, N, sizeof(T)); }
};

template <typename... V> inline bool Message::AddValues(const V&... values) {
    constexpr uint32 total = (MessageValue<V>::Width + ...);
    constexpr bool ordered = (MessageValue<V>::Ordered || ...);
    if (m_buffer && (!ordered || !IsByteSwapping())) {
        if (uint8* at = m_buffer->Extend(total)) {
            ((MessageValue<V>::Put(at, values), at += MessageValue<V>::Width), ...);
            m_headerStale = true;
            return true;
        }
    }
    return AddValuesOneByOne(values...);
}

// Each as its own Add, in turn, every one tried as a chain of Adds tries them.
template <typename... V> bool Message::AddValuesOneByOne(const V&... values) {
    bool ok = true;
    ((ok &= MessageValue<V>::Add(*this, values)), ...);
    return ok;
}

template <typename... V> inline bool Message::ExtractValues(V&... values) {
    constexpr uint32 total = (MessageValue<V>::Width + ...);
    constexpr bool ordered = (MessageValue<V>::Ordered || ...);
    if (m_buffer && (!ordered || !IsByteSwapping())) {
        const uint32 size = m_buffer->GetSize();
        if (m_cursor <= size && total <= size - m_cursor) {
            const uint8* at = m_buffer->GetData() + m_cursor;
            m_cursor += total;
            ((MessageValue<V>::Get(at, values), at += MessageValue<V>::Width), ...);
            return true;
        }
    }
    return ExtractValuesOneByOne(values...);
}

template <typename... V> bool Message::ExtractValuesOneByOne(V&... values) {
    return (MessageValue<V>::Extract(*this, values) && ...);
}

}  // namespace Replication
