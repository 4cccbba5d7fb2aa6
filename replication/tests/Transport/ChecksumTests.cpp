/*
 * Checks the MD5 digest against known results, then the checksum layer that shortens, appends and
 * verifies digests, and finally key derivation by repeated hashing. Derivation is run directly, as
 * a queued job and through the asynchronous entry point, and the queued results are held against
 * the direct result or a known digest. The job cases need a scheduler that the test pumps itself,
 * and completion is reported through a call context. Buffers, jobs and contexts are reference
 * counted, so the tests release what they hold.
 */
#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/String.h"
#include "replication/Transport/ByteArray.h"
#include "replication/Transport/ChecksumAlgorithm.h"
#include "replication/Transport/DeriveKeyJob.h"
#include "replication/Transport/MD5.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace Replication;
using namespace ReplicationTest;

namespace {


// Publication vectors of the MD5 digest (RFC 1321, appendix A.5).
const struct {
    const char* input;
    // Lower case, because it is compared as text with what HexOf and hex_digest produce.
    const char* digest;
} kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// A digest that takes one virtual millisecond, so a derivation meets its
// run's deadline after a known number of iterations.
class SlowMD5 : public MD5Checksum {
public:
    explicit SlowMD5(ManualClock* clock) : m_clock(clock) {}
    bool Compute(const Buffer& input, Buffer& output) override {
        // Time moves before the digest is computed, so each iteration costs exactly 1 ms of the
        // manual clock however fast the machine is.
        m_clock->Advance(1);
        return MD5Checksum::Compute(input, output);
    }

private:
    // Borrowed from the test, which must keep the clock alive as long as the job can still
    // compute.
    ManualClock* m_clock;
};
}  // namespace

TEST(ReplicationMD5, PublicationVectors) {
    for (const auto& v : kVectors) {
        MD5 md5;
        const std::string input = v.input;
        // Fed in uneven pieces so block boundaries fall inside updates.
        for (std::size_t i = 0; i < input.size(); i += 7)
            md5.update(input.data() + i, static_cast<uint32>(std::min<std::size_t>(7, input.size() - i)));
        md5.finalize();
        EXPECT_EQ(HexOf(md5.GetDigest(), 16), v.digest) << v.input;
        char* hex = md5.hex_digest();
        EXPECT_EQ(std::string(hex), v.digest);
        // The four bytes before the text hold its size with the terminator, 32 digits + 1 = 33.
        // The pointer is thus not the start of its allocation and goes back through FreeNarrow.
        EXPECT_EQ(*reinterpret_cast<uint32*>(hex - 4), 33u);
        String::FreeNarrow(hex);
        uint8* raw = md5.raw_digest();
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(HexOf(raw, 16), v.digest);
        // The raw digest is a copy that the caller owns and frees through the memory manager.
        MemoryManager::Free(raw);
    }
}

TEST(ReplicationMD5, MisuseIsReportedAndGivesEmptyResults) {
    LogCapture capture;
    MD5 md5;
    EXPECT_EQ(md5.raw_digest(), nullptr);
    // Unlike raw_digest, the hex form returns an empty string instead of null, and it still has to
    // be freed.
    char* hex = md5.hex_digest();
    EXPECT_EQ(std::string(hex), "");
    String::FreeNarrow(hex);
    md5.update("abc", 3);
    md5.finalize();
    // A late update is logged and ignored: the digest stays that of "abc". The second finalize
    // adds no log line, which is why three events are expected.
    md5.update("x", 1);
    md5.finalize();
    EXPECT_EQ(HexOf(md5.GetDigest(), 16), "900150983cd24fb0d6963f7d28e17f72");
    const auto events = capture.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "(Critical) MD5::raw_digest:  Can't get digest if you haven't finalized the digest!");
    EXPECT_EQ(events[1], "(Critical) MD5::hex_digest:  Can't get digest if you haven't finalized the digest!");
    EXPECT_EQ(events[2], "(Critical) MD5::update:  Can't update a finalized digest!");
}

TEST(ReplicationMD5, WholeFile) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string text;
    // 3000 bytes make two full blocks and a remainder of 952, so the partial last read is covered
    // too.
    for (int i = 0; i < 300; ++i) text += "0123456789";   // several 1024-byte blocks
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    MD5 fromFile(file);   // closes the file
    MD5 direct;
    direct.update(text.data(), static_cast<uint32>(text.size()));
    direct.finalize();
    EXPECT_TRUE(fromFile.IsFinalized());
    EXPECT_EQ(std::memcmp(fromFile.GetDigest(), direct.GetDigest(), 16), 0);
}

TEST(ReplicationChecksum, FoldAppendAndVerify) {
    MD5Checksum md5;
    // Lengths outside the digest's range, here 0 and 200, end up as the full 16 bytes.
    md5.SetChecksumLength(0);
    EXPECT_EQ(md5.GetChecksumLength(), 16);
    md5.SetChecksumLength(200);
    EXPECT_EQ(md5.GetChecksumLength(), 16);

    Buffer* data = BufferOf("abc");
    Buffer full(16);
    md5.Compute(*data, full);
    md5.SetChecksumLength(4);
    Buffer folded(16);
    folded.Assign(full);
    md5.Fold(folded);
    ASSERT_EQ(folded.GetSize(), 4u);
    // Folding to 4 bytes keeps the first three and XORs digest bytes 3 to 15 into the last, so the
    // dropped bytes still affect the result.
    uint8 last = full.GetData()[3];
    for (int i = 4; i < 16; ++i) last ^= full.GetData()[i];
    EXPECT_EQ(std::memcmp(folded.GetData(), full.GetData(), 3), 0);
    EXPECT_EQ(folded.GetData()[3], last);

    ASSERT_TRUE(md5.AppendChecksum(*data));
    EXPECT_EQ(data->GetSize(), 7u);
    EXPECT_EQ(std::memcmp(data->GetData() + 3, folded.GetData(), 4), 0);
    // Verification strips the checksum as it checks: 3 data bytes + 4 checksum bytes = 7, and back
    // to 3 afterwards.
    EXPECT_TRUE(md5.VerifyChecksum(*data));
    EXPECT_EQ(data->GetSize(), 3u);

    md5.AppendChecksum(*data);
    // One flipped bit in the data, with the appended checksum left alone, must fail the check.
    data->GetData()[0] ^= 1;
    EXPECT_FALSE(md5.VerifyChecksum(*data));
    EXPECT_EQ(data->GetSize(), 3u);   // taken off whatever the verdict
    Buffer* tiny = BufferOf("ab");
    // Two bytes cannot hold a 4-byte checksum, so the check fails and, unlike a mismatch, removes
    // nothing.
    EXPECT_FALSE(md5.VerifyChecksum(*tiny));
    EXPECT_EQ(tiny->GetSize(), 2u);
    tiny->Release();
    data->Release();

    Buffer empty(4), out(16);
    ASSERT_TRUE(out.WriteAt("xy", 2, 0));
    md5.Compute(empty, out);   // appends, keeping what the output held
    EXPECT_EQ(out.GetSize(), 18u);
    EXPECT_EQ(HexOf(out.GetData() + 2, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ReplicationChecksum, DeriveKeyAtOnce) {
    MD5Checksum md5;
    // With zero iterations the key is the input's own bytes, unhashed: "secret" in hex.
    EXPECT_EQ(Narrow(md5.DeriveKey("secret", 0).ToString()), "736563726574");
    EXPECT_EQ(Narrow(md5.DeriveKey("abc", 1).ToString()), "900150983cd24fb0d6963f7d28e17f72");
    // Two iterations: the digest of the 16 digest bytes.
    MD5 twice;
    const uint8 first[] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                           0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    twice.update(first, 16);
    twice.finalize();
    EXPECT_EQ(Narrow(md5.DeriveKey("abc", 2).ToString()), HexOf(twice.GetDigest(), 16));
}

TEST(ReplicationChecksum, DeriveKeyJobYieldsAtEachRunsDeadline) {
    CoreFixture fixture(Mode::Pumped);
    ManualClock clock;
    Buffer* input = BufferOf("abc");
    ByteArray key;
    CallContext* context = new CallContext;
    context->Start();
    context->Register();
    // The job is given the call's ID rather than the context itself, which is why the context was
    // started and registered first.
    DeriveKeyJob* job = new DeriveKeyJob(context->GetCallID(), new SlowMD5(&clock), *input, 20, &key);
    // The test's own reference, so that the job's state and counters can still be read after the
    // scheduler has finished with it.
    job->AddRef();
    fixture.Scheduler()->QueueJob(job);
    // The pass limit keeps a job that never completes from hanging the test.
    for (int pass = 0; pass < 100 && job->GetState() != Job::Complete; ++pass) fixture.Scheduler()->Dispatch(5, true);
    EXPECT_EQ(job->GetState(), Job::Complete);
    EXPECT_GE(job->GetExecutions(), 4u);   // 20 iterations of 1 ms in runs that end after 5 ms
    EXPECT_EQ(job->GetIterationsDone(), 20u);
    MD5Checksum md5;
    // Being split over several runs must not change the key: it equals 20 iterations done in one
    // go.
    EXPECT_EQ(key, md5.DeriveKey(*input, 20));
    EXPECT_EQ(context->GetState(), CallContext::CallSuccess);
    job->Release();
    context->Release();
    input->Release();
}

TEST(ReplicationChecksum, DeriveKeyAsyncCompletesTheCallOrNothing) {
    CoreFixture fixture(Mode::Pumped);
    ByteArray key;
    CallContext* context = new CallContext;
    ASSERT_TRUE(ChecksumAlgorithm::DeriveKeyAsync(context, new MD5Checksum, "abc", 1, &key));
    EXPECT_EQ(context->GetState(), CallContext::CallInProgress);
    // A null algorithm is refused at once, and the derivation already in progress on the same
    // context still completes below.
    EXPECT_FALSE(ChecksumAlgorithm::DeriveKeyAsync(context, nullptr, "abc", 1, &key));
    ASSERT_TRUE(fixture.RunUntil([&] { return context->IsComplete(); }));
    EXPECT_EQ(Narrow(key.ToString()), "900150983cd24fb0d6963f7d28e17f72");
    context->Release();

    // A caller that discards its context gets nothing written.
    ByteArray untouched(reinterpret_cast<const uint8*>("k"), 1);
    CallContext* gone = new CallContext;
    ASSERT_TRUE(ChecksumAlgorithm::DeriveKeyAsync(gone, new MD5Checksum, "abc", 3, &untouched));
    // Dropped before the scheduler has been pumped, so the call is gone by the time the derivation
    // could deliver its key.
    gone->Release();
    // With no context left to ask, an empty queue is the sign that the job is over.
    ASSERT_TRUE(fixture.RunUntil([&] { return fixture.Scheduler()->GetTotalQueueSize() == 0; }));
    // Still the single byte "k", 0x6b, that it was built with.
    EXPECT_EQ(Narrow(untouched.ToString()), "6b");
}
