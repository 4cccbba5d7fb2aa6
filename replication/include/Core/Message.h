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

namespace Replication {

class RefCountedObject;
class SocketAddress;
class String;

class Message : public RootObject {
public:
    static constexpr uint32 HeaderSize = 4;
    static constexpr uint32 InitialCapacity = 1024;
    static constexpr uint32 MaxTextCharacters = 65534;

    Message();
    // An outgoing message whose payload size is known: its buffer holds that
    // many bytes behind the header and is allocated once with the message's
    // bookkeeping block.
    explicit Message(uint32 payloadCapacity);
    explicit Message(Buffer* received);
    // A received message over a buffer that its caller holds, and goes on
    // holding, for the message's whole life (a job reading the buffer it
    // keeps): the message reads through the caller's reference instead of
    // taking one of its own, so no count changes on the way in or out.
    // Release and Reset let go of the buffer without touching its count or
    // its bytes, as they leave a shared buffer to its other holders.
    enum BorrowTag { Borrow };
    Message(Buffer* received, BorrowTag);
    ~Message();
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
    void UpdateLengthHeader();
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

private:
    void SetFailure(uint32 code, const WChar* origin, int32 line);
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
    void StartHeader();
    void WriteHeader(uint32 value) const;
    // A received message keeps the header it came with.
    void SyncHeader() const { if (m_headerStale && !m_received) UpdateStaleHeader(); }
    void UpdateStaleHeader() const;
    void Advance(uint64 bytes);
    void FailOverflow(uint64 bytes);
    // The count bytes at the cursor, in place, after checking that they are
    // there; the cursor moves past them either way.
    const char* TakeCountedBytes(uint16 count);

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

}  // namespace Replication
