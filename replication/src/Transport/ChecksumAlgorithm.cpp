#include "replication/Transport/ChecksumAlgorithm.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/ByteArray.h"
#include "replication/Transport/DeriveKeyJob.h"
#include "replication/Transport/MD5.h"

#include <cstring>

namespace Replication {

namespace {
Buffer* StageText(const char* text) {
    Buffer* staged = new Buffer(1024);
    if (staged && text) staged->WriteAt(text, static_cast<uint32>(std::strlen(text)), Buffer::AtEnd);
    return staged;
}
}  // namespace

void ChecksumAlgorithm::SetChecksumLength(uint8 length) {
    const uint8 size = GetDigestSize();
    m_length = (length == 0 || length > size) ? size : length;
}

void ChecksumAlgorithm::Fold(Buffer& digest) {
    const uint32 size = digest.GetSize();
    if (m_length == 0 || m_length >= size) return;
    uint8* bytes = digest.GetData();
    for (uint32 i = m_length; i < size; ++i) bytes[m_length - 1] ^= bytes[i];
    digest.SetSize(m_length);
}

bool ChecksumAlgorithm::ComputeFolded(const Buffer& input, Buffer& digest) {
    if (!Compute(input, digest)) return false;
    if (m_length < GetDigestSize()) Fold(digest);
    return true;
}

bool ChecksumAlgorithm::AppendChecksum(Buffer& buffer) {
    if (!IsReady()) return false;
    if (m_length == 0) m_length = GetDigestSize();
    Buffer digest(GetDigestSize());
    if (!ComputeFolded(buffer, digest)) return false;
    return buffer.Append(digest);
}

bool ChecksumAlgorithm::VerifyChecksum(Buffer& buffer) {
    if (!IsReady()) return false;
    if (m_length == 0) m_length = GetDigestSize();
    const uint32 size = buffer.GetSize();
    if (size < m_length) return false;
    uint8 carried[256];
    std::memcpy(carried, buffer.GetData() + size - m_length, m_length);
    buffer.SetSize(size - m_length);
    Buffer digest(GetDigestSize());
    if (!ComputeFolded(buffer, digest)) return false;
    return digest.GetSize() == m_length && std::memcmp(digest.GetData(), carried, m_length) == 0;
}

bool ChecksumAlgorithm::Iterate(Buffer*& key) {
    Buffer* next = new Buffer(GetDigestSize());
    if (!next) return false;
    if (!Compute(*key, *next)) {
        next->Release();
        return false;
    }
    key->Release();
    key = next;
    return true;
}

ByteArray ChecksumAlgorithm::DeriveKey(const Buffer& input, uint32 iterations) {
    Buffer* key = new Buffer(input);
    if (!key) return ByteArray();
    for (uint32 i = 0; i < iterations; ++i)
        if (!Iterate(key)) break;
    ByteArray result(key->GetData(), key->GetSize());
    key->Release();
    return result;
}

ByteArray ChecksumAlgorithm::DeriveKey(const char* text, uint32 iterations) {
    Buffer* staged = StageText(text);
    if (!staged) return ByteArray();
    ByteArray result = DeriveKey(*staged, iterations);
    staged->Release();
    return result;
}

bool ChecksumAlgorithm::DeriveKeyAsync(CallContext* context, ChecksumAlgorithm* algorithm, const Buffer& input,
                                       uint32 iterations, ByteArray* key) {
    Scheduler* scheduler = Scheduler::GetCurrent();
    if (!context || !algorithm || !key || !scheduler) return false;
    ScopedLock guard(scheduler->GetDispatchLock());
    if (context->GetState() != CallContext::Available) return false;
    if (!context->Start() || !context->Register()) return false;
    DeriveKeyJob* job = new DeriveKeyJob(context->GetCallID(), algorithm, input, iterations, key);
    if (!job) {
        context->SetStateAndOutcome(CallContext::CallFailure, REPL_RESULT(ResultCode::InsufficientMemory));
        return false;
    }
    scheduler->QueueJob(job);
    return true;
}

bool ChecksumAlgorithm::DeriveKeyAsync(CallContext* context, ChecksumAlgorithm* algorithm, const char* text,
                                       uint32 iterations, ByteArray* key) {
    Buffer* staged = StageText(text);
    if (!staged) return false;
    const bool queued = DeriveKeyAsync(context, algorithm, *staged, iterations, key);
    staged->Release();
    return queued;
}

bool MD5Checksum::Compute(const Buffer& input, Buffer& output) {
    MD5 md5;
    md5.update(input.GetData(), input.GetSize());
    md5.finalize();
    return output.WriteAt(md5.GetDigest(), MD5::DigestSize, Buffer::AtEnd);
}

}  // namespace Replication
