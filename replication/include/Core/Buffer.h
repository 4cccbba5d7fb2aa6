// The layer's growable byte array: the body of every message and packet.
// Final, so that the reference counting of a message's buffer is inlined.
#pragma once

#include "replication/Core/RefCountedObject.h"

namespace Replication {

class String;

class Buffer final : public RefCountedObject {
public:
    static constexpr uint32 AtEnd = 0xFFFFFFFFu;

    explicit Buffer(uint32 capacity = 1024);
    Buffer(const Buffer& other);
    ~Buffer() override {
        if (m_ownsStorage) MemoryManager::Free(m_data);
    }
    Buffer& operator=(const Buffer&) = delete;
    // Through the buffer's own type: a message's buffer goes with no virtual
    // call when its last holder lets go.
    void Release() override {
        if (DropReference()) delete this;
    }

    // A buffer whose first storage lives in the same block as the object:
    // one allocation instead of two. It grows like any other buffer.
    static Buffer* CreateWithStorage(uint32 capacity) {
        if (capacity > 0xFFFFFFFFu - sizeof(Buffer)) return nullptr;
        void* place = MemoryManager::Allocate(sizeof(Buffer) + capacity);
        if (!place) return nullptr;
        // Released like any buffer: the layer's delete frees the whole block.
        return new (place) Buffer(WithStorage{}, capacity);
    }

    static Buffer* FromHexString(const String& text);
    String ToHexString() const;

    uint8* GetData() { return m_data; }
    const uint8* GetData() const { return m_data; }
    uint32 GetSize() const { return m_size; }
    uint32 GetCapacity() const { return m_capacity; }
    // For callers that wrote into the storage directly; never beyond the
    // capacity.
    bool SetSize(uint32 size);

    bool ReadAt(void* destination, uint32 length, uint32 offset) const;
    // Offset AtEnd appends. Bytes between the old size and a later offset
    // are zero-filled. False only when the end would pass 4 GiB or storage
    // cannot be had.
    bool WriteAt(const void* source, uint32 length, uint32 offset);
    bool Append(const Buffer& other) { return WriteAt(other.m_data, other.m_size, AtEnd); }
    // Makes the content n bytes longer and returns where those bytes start,
    // for the caller to fill; null (nothing changed) when storage cannot be
    // had or the size would pass 4 GiB.
    uint8* Extend(uint32 n) {
        if (n <= m_capacity - m_size) {
            uint8* at = m_data + m_size;
            m_size += n;
            return at;
        }
        return ExtendSlow(n);
    }
    bool Assign(const Buffer& other);
    // Writable byte at index, growing as needed; null if storage cannot be had.
    uint8* At(uint32 index);
    bool Reserve(uint32 capacity);
    void Clear() { m_size = 0; }
    void DropLast() { if (m_size) --m_size; }
    bool Equals(const Buffer& other) const;
    uint8 LastByte() const { return m_size ? m_data[m_size - 1] : 0; }

    uint8 Checksum8(uint32 length, uint8 seed) const;
    bool AppendChecksum(uint8 seed);
    bool VerifyChecksum(uint8 seed) const;

private:
    struct WithStorage {};
    Buffer(WithStorage, uint32 capacity)
        : m_data(reinterpret_cast<uint8*>(this + 1)), m_size(0), m_capacity(capacity), m_ownsStorage(false) {}
    bool GrowFor(uint64 needed);
    uint8* ExtendSlow(uint32 n);
    void FreeStorage();
    uint8* m_data;
    uint32 m_size;
    uint32 m_capacity;
    bool m_ownsStorage = true;   // false while the storage is the object's own block
};

}  // namespace Replication
