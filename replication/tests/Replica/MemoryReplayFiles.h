// A replay file system over byte arrays held by name, for the replay log's
// tests and fuzzing: files keep their bytes after they are closed, so a
// recording can be played back, read as bytes, or damaged on purpose.
#pragma once

#include "replication/Replica/SyncSimReplayLog.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ReplicationTest {

using namespace Replication;

// The file system below creates these and hands them out as bare ReplayFile pointers. One object
// is one opening of a named byte array, and closing it leaves the bytes alone.
class MemoryReplayFile : public ReplayFile {
public:
    MemoryReplayFile(std::vector<uint8>& bytes, bool writable) : m_bytes(bytes), m_writable(writable) {}
    uint32 Size() const override { return static_cast<uint32>(m_bytes.size()); }
    uint32 Read(uint32 offset, uint32 length, void* buffer) override {
        if (offset >= m_bytes.size()) return 0;
        // A read that runs past the end is cut short: with 10 bytes stored, a read of 4 at offset
        // 8 copies 2 and returns 2.
        const uint32 n = std::min<uint32>(length, static_cast<uint32>(m_bytes.size() - offset));
        std::memcpy(buffer, m_bytes.data() + offset, n);
        return n;
    }
    uint32 Write(uint32 offset, uint32 length, const void* buffer) override {
        if (!m_writable) return 0;
        // Writing past the end fills the gap with zeros: with 4 bytes stored, a write of 2 at
        // offset 10 makes the size 12. Writing inside the array overwrites in place and never
        // shortens it.
        if (m_bytes.size() < static_cast<size_t>(offset) + length) m_bytes.resize(static_cast<size_t>(offset) + length);
        std::memcpy(m_bytes.data() + offset, buffer, length);
        return length;
    }

private:
    // Refers to a value in the file system's map. Map entries do not move when other names are
    // added, so it holds until that entry is erased or the file system goes away.
    std::vector<uint8>& m_bytes;
    bool m_writable;
};

class MemoryReplayFileSystem : public ReplayFileSystem {
public:
    ReplayFile* OpenForWrite(const WChar* name) override {
        std::vector<uint8>& bytes = files[std::u16string(name)];
        bytes.clear();
        return Track(new MemoryReplayFile(bytes, true));
    }
    ReplayFile* OpenForRead(const WChar* name) override {
        auto found = files.find(std::u16string(name));
        return found == files.end() ? nullptr : Track(new MemoryReplayFile(found->second, false));
    }
    void Close(ReplayFile* file) override {
        // Counts calls, so a pointer that is not in the open list still adds one. Erasing the
        // entry below destroys the file object.
        ++closed;
        open.erase(std::remove_if(open.begin(), open.end(), [&](const auto& f) { return f.get() == file; }), open.end());
    }
    std::map<std::u16string, std::vector<uint8>> files;
    std::vector<std::unique_ptr<ReplayFile>> open;
    int closed = 0;

private:
    ReplayFile* Track(ReplayFile* file) {
        open.emplace_back(file);
        return file;
    }
};

}  // namespace ReplicationTest
