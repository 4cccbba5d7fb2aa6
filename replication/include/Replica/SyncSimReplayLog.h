// The lock-step simulation's replay log: a record file (a fixed header, then
// numbered typed records, each block a serialised Message) into which a run
// writes, step by step, the values of the lock-step objects its station
// masters, and from which a later run takes them back instead of fresh
// input. The caller supplies the file system.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class Message;

// One open file of a replay file system.
class ReplayFile {
public:
    virtual ~ReplayFile() = default;
    virtual uint32 Size() const = 0;
    // Bytes actually read or written; fewer at the end of the file or on failure.
    virtual uint32 Read(uint32 offset, uint32 length, void* buffer) = 0;
    virtual uint32 Write(uint32 offset, uint32 length, const void* buffer) = 0;
};

class ReplayFileSystem {
public:
    virtual ~ReplayFileSystem() = default;
    virtual ReplayFile* OpenForWrite(const WChar* name) = 0;
    virtual ReplayFile* OpenForRead(const WChar* name) = 0;
    virtual void Close(ReplayFile* file) = 0;
};

// The header extension: where the recorded run stood at its last record.
struct SyncSimReplayHeader {
    uint32 m_uiRNGSeed = 0;
    uint32 m_uiDivergingStep = 0;
    uint32 m_uiLastInputStep = 0;
    uint32 m_uiLastStep = 0;
    uint32 m_uiLastSimClock = 0;
    uint32 m_uiLastSSF = 0;
};

class SyncSimReplayLog {
public:
    static constexpr uint32 HeaderSize = 556;
    static constexpr uint32 RecordHeaderSize = 16;
    static constexpr uint32 NameBytes = 128;
    static constexpr uint32 ProductBytes = 256;
    static constexpr uint32 FormatVersion = 1;
    static constexpr uint32 StepRecord = 1;
    // A record Message larger than this is taken for damage: a step record
    // holds at most 255 objects' values for one step.
    static constexpr uint32 MaxRecordSize = 1u << 20;

    explicit SyncSimReplayLog(ReplayFileSystem& fileSystem);
    ~SyncSimReplayLog();
    SyncSimReplayLog(const SyncSimReplayLog&) = delete;
    SyncSimReplayLog& operator=(const SyncSimReplayLog&) = delete;

    bool OpenForWrite(const WChar* name);
    bool OpenForRead(const WChar* name);
    bool ReadHeader();
    bool WriteHeader();
    // The new record's index; 0 when no file is open. Short writes are not
    // reported (the header written after each step says where a run stood).
    uint32 WriteRecord(uint32 type, const Message& message);
    // The record's index, 0 on failure (a short read, a record header that
    // does not say what a record header says, or a Message whose length word
    // disagrees with the record's size); nothing advances on failure.
    uint32 ReadRecord(uint32& type, Message& message);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    SyncSimReplayHeader& GetReplayHeader() { return m_replay; }
    const SyncSimReplayHeader& GetReplayHeader() const { return m_replay; }
    uint32 GetRecordCount() const { return m_recordCount; }
    uint32 GetFormatVersion() const { return m_version; }
    const char* GetTypeName() const { return m_typeName; }

private:
    bool IsHeaderValid() const;
    void ParseHeader(Message& block);

    ReplayFileSystem& m_fileSystem;
    ReplayFile* m_file = nullptr;
    const char* m_expectedType;
    char m_typeName[NameBytes + 1] = {};
    char m_secondName[NameBytes + 1] = {};
    uint32 m_version = FormatVersion;
    char m_product[ProductBytes + 1] = {};
    uint32 m_versionWord = 0;
    uint32 m_buildWord = 0;
    uint32 m_recordCount = 0;
    SyncSimReplayHeader m_replay;
    uint32 m_readPosition = 0;
    uint32 m_writePosition = 0;
};

}  // namespace Replication
