#include "replication/Replica/SyncSimReplayLog.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Replica/VersionInfo.h"

#include <cstring>
#include <vector>

namespace Replication {

namespace {

constexpr const char* LogTypeName = "SyncSimReplayLog";

// Fixed-size text fields are zero-padded and not terminated when full.
void CopyField(char* to, uint32 capacity, const char* from) {
    std::memset(to, 0, capacity + 1);
    std::strncpy(to, from, capacity);
}

// Reads length bytes at offset into a fresh message; null on a short read
// or when the bytes are not one whole Message.
Buffer* ReadBlock(ReplayFile& file, uint32 offset, uint32 length) {
    Buffer* buffer = Buffer::CreateWithStorage(length);
    if (!buffer) return nullptr;
    if (!buffer->SetSize(length) || file.Read(offset, length, buffer->GetData()) != length) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

}  // namespace

SyncSimReplayLog::SyncSimReplayLog(ReplayFileSystem& fileSystem) : m_fileSystem(fileSystem), m_expectedType(LogTypeName) {
    CopyField(m_typeName, NameBytes, LogTypeName);
    const WChar* product = VersionInfo::GetProductName();
    uint32 i = 0;
    for (; i < ProductBytes && product[i]; ++i) m_product[i] = product[i] < 256 ? static_cast<char>(product[i]) : '?';
    m_versionWord = VersionInfo::VersionWord;
    m_buildWord = VersionInfo::BuildWord;
}

SyncSimReplayLog::~SyncSimReplayLog() { Close(); }

bool SyncSimReplayLog::OpenForWrite(const WChar* name) {
    Close();
    m_file = m_fileSystem.OpenForWrite(name);
    m_readPosition = 0;
    m_writePosition = 0;
    return m_file != nullptr;
}

bool SyncSimReplayLog::OpenForRead(const WChar* name) {
    Close();
    m_file = m_fileSystem.OpenForRead(name);
    if (!m_file) return false;
    m_readPosition = 0;
    const uint32 size = m_file->Size();
    m_writePosition = size >= HeaderSize ? size - HeaderSize : 0;
    return true;
}

bool SyncSimReplayLog::IsHeaderValid() const {
    return (m_expectedType[0] == 0 || std::strcmp(m_expectedType, m_typeName) == 0) && m_version == FormatVersion;
}

void SyncSimReplayLog::ParseHeader(Message& block) {
    char name[NameBytes] = {};
    char second[NameBytes] = {};
    char product[ProductBytes] = {};
    block.ExtractBytes(name, NameBytes);
    block.ExtractBytes(second, NameBytes);
    block.ExtractUInt32(m_version);
    block.ExtractBytes(product, ProductBytes);
    std::memcpy(m_typeName, name, NameBytes);
    m_typeName[NameBytes] = 0;
    std::memcpy(m_secondName, second, NameBytes);
    m_secondName[NameBytes] = 0;
    std::memcpy(m_product, product, ProductBytes);
    m_product[ProductBytes] = 0;
    block.ExtractValues(m_versionWord, m_buildWord, m_recordCount);
}

bool SyncSimReplayLog::ReadHeader() {
    if (!m_file || m_file->Size() < HeaderSize) return false;
    Buffer* buffer = ReadBlock(*m_file, 0, HeaderSize);
    if (!buffer) return false;
    Message block(buffer);
    buffer->Release();
    if (!block.IsValid()) return false;
    ParseHeader(block);
    SyncSimReplayHeader replay;
    if (!block.ExtractValues(replay.m_uiRNGSeed, replay.m_uiDivergingStep, replay.m_uiLastInputStep, replay.m_uiLastStep,
                             replay.m_uiLastSimClock, replay.m_uiLastSSF))
        return false;
    if (!IsHeaderValid()) return false;
    m_replay = replay;
    return true;
}

bool SyncSimReplayLog::WriteHeader() {
    if (!m_file) return false;
    Message block(HeaderSize - Message::GetHeaderSize());
    block.AddBytes(m_typeName, NameBytes);
    block.AddBytes(m_secondName, NameBytes);
    block.AddUInt32(m_version);
    block.AddBytes(m_product, ProductBytes);
    block.AddValues(m_versionWord, m_buildWord, m_recordCount, m_replay.m_uiRNGSeed, m_replay.m_uiDivergingStep,
                    m_replay.m_uiLastInputStep, m_replay.m_uiLastStep, m_replay.m_uiLastSimClock, m_replay.m_uiLastSSF);
    const Buffer* bytes = block.GetBuffer();
    if (!bytes || bytes->GetSize() != HeaderSize) return false;
    return m_file->Write(0, HeaderSize, bytes->GetData()) == HeaderSize;
}

uint32 SyncSimReplayLog::WriteRecord(uint32 type, const Message& message) {
    const Buffer* body = message.GetBuffer();
    if (!m_file || !body) return 0;
    const uint32 size = body->GetSize();
    ++m_recordCount;
    Message header(RecordHeaderSize - Message::GetHeaderSize());
    header.AddValues(m_recordCount, size, type);
    const uint32 at = HeaderSize + m_writePosition;
    m_file->Write(at, RecordHeaderSize, header.GetBuffer()->GetData());
    m_file->Write(at + RecordHeaderSize, size, body->GetData());
    m_writePosition += RecordHeaderSize + size;
    return m_recordCount;
}

uint32 SyncSimReplayLog::ReadRecord(uint32& type, Message& message) {
    if (!m_file) return 0;
    const uint32 fileSize = m_file->Size();
    const uint64 at = static_cast<uint64>(HeaderSize) + m_readPosition;
    if (at + RecordHeaderSize > fileSize) return 0;
    Buffer* headerBytes = ReadBlock(*m_file, static_cast<uint32>(at), RecordHeaderSize);
    if (!headerBytes) return 0;
    Message header(headerBytes);
    headerBytes->Release();
    uint32 index = 0, size = 0, recordType = 0;
    if (!header.IsValid() || !header.ExtractValues(index, size, recordType) || index == 0) return 0;
    // The size comes from the file: it must hold at least a length word and
    // fit both the bound and what the file still holds.
    if (size < Message::GetHeaderSize() || size > MaxRecordSize || at + RecordHeaderSize + size > fileSize) return 0;
    Buffer* bodyBytes = ReadBlock(*m_file, static_cast<uint32>(at + RecordHeaderSize), size);
    if (!bodyBytes) return 0;
    Message body(bodyBytes);
    bodyBytes->Release();
    if (!body.IsValid()) return 0;
    message.Reset();
    message.AddMessage(body);
    message.Rewind();
    m_readPosition += RecordHeaderSize + size;
    type = recordType;
    return index;
}

void SyncSimReplayLog::Close() {
    if (!m_file) return;
    if (IsHeaderValid()) WriteHeader();
    m_fileSystem.Close(m_file);
    m_file = nullptr;
}

}  // namespace Replication
