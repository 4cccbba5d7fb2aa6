// The time-sliced form of key derivation: each run hashes until the run's
// deadline, then yields; the last run completes the caller's context.
#pragma once

#include "replication/Core/Job.h"

namespace Replication {

class Buffer;
class ByteArray;
class ChecksumAlgorithm;

class DeriveKeyJob : public Job {
public:
    // Takes ownership of the algorithm; copies the input.
    DeriveKeyJob(uint32 callID, ChecksumAlgorithm* algorithm, const Buffer& input, uint32 iterations,
                 ByteArray* destination);
    ~DeriveKeyJob() override;
    void Execute() override;
    uint32 GetIterationsDone() const { return m_done; }

private:
    uint32 m_callID;
    ChecksumAlgorithm* m_algorithm;
    Buffer* m_key;
    uint32 m_done;
    uint32 m_iterations;
    ByteArray* m_destination;
};

}  // namespace Replication
