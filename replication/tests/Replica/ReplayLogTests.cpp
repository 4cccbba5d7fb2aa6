// The lock-step replay log: its stored form, what its reader refuses, and a
// session of two stations recorded and played back step for step.
#include "Replica/LockStepStations.h"
#include "Replica/MemoryReplayFiles.h"
#include "replication/Core/Message.h"
#include "replication/Replica/SyncSimReplayLog.h"
#include "replication/Replica/VersionInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace Replication;
using namespace ReplicationTest;

// Builds replay logs in an in-memory file system and checks them from three sides: the bytes that
// were stored, what the reader refuses once those bytes are changed, and a two-station session
// that is recorded and then played back. The byte-level tests share one closed log of three equal
// records, so fixed offsets reach into it. The session tests go through one driver that runs
// either mode and collects a hash per completed step. Recorded files stay in the file system
// object between runs, so a recording must come before the playback that reads it.
uint32 WordAt(const std::vector<uint8>& bytes, size_t offset) {
    uint32 v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
// Overwrites in the host's byte order, as WordAt reads. The vector must already hold offset + 4
// bytes.
void PutWord(std::vector<uint8>& bytes, size_t offset, uint32 v) { std::memcpy(bytes.data() + offset, &v, 4); }

// The step goes first, so a reader can tell from the first word which record it got. The equal
// payload lengths keep the records evenly spaced, which the fixed offsets in the tests rely on.
Message& StepPayload(Message& m, uint32 step) {
    m.AddUInt32(step).AddUInt32(step + 6).AddByte(0);
    return m;
}

// A log of three step records, closed.
std::vector<uint8> ThreeRecordLog(MemoryReplayFileSystem& files) {
    SyncSimReplayLog log(files);
    EXPECT_TRUE(log.OpenForWrite(u"three"));
    // Set after the file is open, yet expected in the stored header, so the header's final values
    // have to reach the file later than this line.
    log.GetReplayHeader().m_uiRNGSeed = 4357;
    for (uint32 step = 1; step <= 3; ++step) {
        Message m;
        // WriteRecord returns the record's index, which counts from 1.
        EXPECT_EQ(log.WriteRecord(SyncSimReplayLog::StepRecord, StepPayload(m, step)), step);
    }
    log.Close();
    return files.files[u"three"];
}

TEST(ReplayLogTest, TheHeaderAndThreeRecordsAreStoredAsTheFormatSays) {
    MemoryReplayFileSystem files;
    const std::vector<uint8> bytes = ThreeRecordLog(files);
    // Step payload: 4 + 4 + 1, behind its length word; each behind a 16-byte record header.
    ASSERT_EQ(bytes.size(), 556u + 3 * (16 + 13));
    // The length word does not count itself: 4 + 552 = 556, where the first record starts.
    EXPECT_EQ(WordAt(bytes, 0), 552u);
    // Seventeen bytes are the 16 characters and the terminating zero.
    EXPECT_EQ(std::memcmp(bytes.data() + 4, "SyncSimReplayLog", 17), 0);
    EXPECT_EQ(bytes[132], 0);
    EXPECT_EQ(WordAt(bytes, 260), 1u);
    EXPECT_EQ(bytes[264], 'G');
    EXPECT_EQ(WordAt(bytes, 520), VersionInfo::VersionWord);
    EXPECT_EQ(WordAt(bytes, 524), VersionInfo::BuildWord);
    EXPECT_EQ(WordAt(bytes, 528), 3u);
    EXPECT_EQ(WordAt(bytes, 532), 4357u);
    for (uint32 r = 0; r < 3; ++r) {
        // For r = 2 the record starts at 614, its message at 630, and it ends at 643, the size of
        // the file.
        const size_t at = 556 + r * 29;
        EXPECT_EQ(WordAt(bytes, at), 12u);
        EXPECT_EQ(WordAt(bytes, at + 4), r + 1);
        // This size includes the message's own length word, 4 + 9 = 13, while the word at offset
        // 16 counts only the 9 payload bytes.
        EXPECT_EQ(WordAt(bytes, at + 8), 13u);
        EXPECT_EQ(WordAt(bytes, at + 12), SyncSimReplayLog::StepRecord);
        EXPECT_EQ(WordAt(bytes, at + 16), 9u);
    }

    SyncSimReplayLog reader(files);
    ASSERT_TRUE(reader.OpenForRead(u"three"));
    ASSERT_TRUE(reader.ReadHeader());
    EXPECT_EQ(reader.GetRecordCount(), 3u);
    EXPECT_EQ(reader.GetReplayHeader().m_uiRNGSeed, 4357u);
    for (uint32 r = 1; r <= 3; ++r) {
        Message m;
        uint32 type = 0, step = 0;
        ASSERT_EQ(reader.ReadRecord(type, m), r);
        EXPECT_EQ(type, SyncSimReplayLog::StepRecord);
        ASSERT_TRUE(m.ExtractUInt32(step));
        EXPECT_EQ(step, r);
    }
    Message past;
    uint32 type = 0;
    // Indexes start at 1, so 0 is free to mean that no record was read.
    EXPECT_EQ(reader.ReadRecord(type, past), 0u);
}

TEST(ReplayLogTest, OnlyAHeaderOfAReplayLogOfVersionOneIsAccepted) {
    // Zero could not serve as the marker: one case patches offset 0 and another cuts the file to 0
    // bytes.
    constexpr size_t Keep = ~size_t(0);
    struct Case {
        const char* what;
        size_t offset;  // a word to change, or Keep
        uint32 value;
        size_t size;    // the file cut to this size, or Keep
        bool accepted;
    } cases[] = {
        {"as written", Keep, 0, Keep, true},
        {"another product name", 264, 0x41414141, Keep, true},
        {"another version word", 520, 7, Keep, true},
        {"another build word", 524, 9, Keep, true},
        {"format version 2", 260, 2, Keep, false},
        {"format version 0", 260, 0, Keep, false},
        {"another type name", 4, 0x636E7954, Keep, false},
        {"a header length word that lies", 0, 551, Keep, false},
        {"a file of 555 bytes", Keep, 0, 555, false},
        {"an empty file", Keep, 0, 0, false},
    };
    for (const Case& c : cases) {
        MemoryReplayFileSystem files;
        std::vector<uint8> bytes = ThreeRecordLog(files);
        if (c.offset != Keep) PutWord(bytes, c.offset, c.value);
        if (c.size != Keep) bytes.resize(c.size);
        files.files[u"log"] = bytes;
        SyncSimReplayLog log(files);
        // Opening succeeds even for the empty file; the refusal is ReadHeader's task.
        ASSERT_TRUE(log.OpenForRead(u"log")) << c.what;
        EXPECT_EQ(log.ReadHeader(), c.accepted) << c.what;
    }
}

TEST(ReplayLogTest, DamagedRecordsAreRefusedAndTheReaderStaysWhereItWas) {
    struct Case {
        const char* what;
        size_t offset;  // in the second record's header
        uint32 value;
        size_t cutTo;   // 0 keeps the size
    } cases[] = {
        {"record header payload length not 12", 0, 13, 0},
        {"record index 0", 4, 0, 0},
        {"a size beyond the file", 8, 1000, 0},
        {"a size past the bound", 8, 0x7FFFFFFF, 0},
        {"a size below a length word", 8, 3, 0},
        {"a size that disagrees with the Message's length word", 8, 12, 0},
        {"a Message length word that lies", 16, 200, 0},
        {"the file ending inside the record", 0, 12, 556 + 29 + 20},
        {"the file ending inside the record header", 0, 12, 556 + 29 + 10},
    };
    for (const Case& c : cases) {
        MemoryReplayFileSystem files;
        std::vector<uint8> bytes = ThreeRecordLog(files);
        // The second record starts at 556 + 29 = 585. Offsets 0 to 12 are words of its header, and
        // 16 is the length word of the message behind it. The two cut cases write the 12 that is
        // already there, so only the missing bytes matter to them.
        PutWord(bytes, 556 + 29 + c.offset, c.value);
        if (c.cutTo) bytes.resize(c.cutTo);
        files.files[u"log"] = bytes;
        SyncSimReplayLog log(files);
        ASSERT_TRUE(log.OpenForRead(u"log") && log.ReadHeader()) << c.what;
        Message m;
        uint32 type = 0;
        // The first record is untouched and must still be read, so the refusal that follows
        // belongs to the second one.
        ASSERT_EQ(log.ReadRecord(type, m), 1u) << c.what;
        EXPECT_EQ(log.ReadRecord(type, m), 0u) << c.what;
        // A reader that had stepped over the damaged record would return 3 here, because the third
        // record is intact in the cases that keep the size.
        EXPECT_EQ(log.ReadRecord(type, m), 0u) << c.what << " (read again)";
    }
}

// Each station records its own log (or plays it back); the state hash of a
// step mixes both stations' inputs and a number of the simulation's
// generator, and goes into the user checksum that playback checks.
struct ReplayRun {
    // One entry per completed step, indexed by side. The entry is the true hash even in a run that
    // tampers with the checksum.
    std::vector<uint32> hashes[2];
    // Stays Stepped unless a station ends on a result other than Stepped, Waiting or TooEarly.
    StepResult last[2] = {StepResult::Stepped, StepResult::Stepped};
};

// Folds each word in by xor and multiply, with unsigned wrap-around. The order counts, so swapping
// the two stations' inputs gives another hash.
uint32 StateHash(uint32 a, uint32 b, uint32 random, uint32 step) {
    uint32 h = 2166136261u;
    for (uint32 v : {a, b, random, step}) h = (h ^ v) * 16777619u;
    return h;
}

// Runs both stations until each reaches the target step or stops with another result. The logs
// have to be started before Prepare, since a station accepts one only while idle. A tamperAt of 0
// is passed for an untouched run.
void RunSession(MemoryReplayFileSystem& files, bool playback, uint32 target, uint32 tamperAt, ReplayRun& out) {
    LockStepStations pair;
    pair.Open();
    SyncSim* sims[2] = {pair.simA, pair.simB};
    ReplicaProtocol* protocols[2] = {&pair.rig.a, &pair.rig.b};
    const WChar* names[2] = {u"a.log", u"b.log"};
    if (playback) {
        // The recorded seed must win over whatever this run holds.
        pair.simA->SetAttributes(pair.simA->GetRNGSeed() + 77, pair.simA->GetSimulationID());
        pair.simB->SetAttributes(pair.simB->GetRNGSeed() + 91, pair.simB->GetSimulationID());
    }
    for (int side = 0; side < 2; ++side) {
        ASSERT_TRUE(playback ? sims[side]->StartPlayback(files, names[side]) : sims[side]->StartRecording(files, names[side]));
        EXPECT_EQ(sims[side]->IsPlayingBack(), playback);
        EXPECT_EQ(sims[side]->IsRecording(), !playback);
        // One log at a time.
        EXPECT_FALSE(sims[side]->StartRecording(files, u"other.log"));
    }
    pair.Prepare();
    ASSERT_TRUE(pair.StartBoth());
    // Remembers the input step already served, because the loop below polls a station many times
    // within one step.
    uint32 lastSet[2] = {0, 0};
    bool done[2] = {false, false};
    pair.rig.RunUntil([&] {
        for (int side = 0; side < 2; ++side) {
            if (done[side]) continue;
            SyncSim& sim = *sims[side];
            ObjectStore& store = protocols[side]->GetStore();
            // Playback sets no inputs, so equal hashes can only come from the inputs in the log.
            if (!playback && sim.GetInputStep() != lastSet[side]) {
                lastSet[side] = sim.GetInputStep();
                const uint32 s = sim.GetInputStep();
                // Each station writes only its own input. For step 10, side 0 gives 31 and side 1
                // gives 3.
                pair.Input(store, static_cast<uint32>(side))->values.SetValue(0, side == 0 ? s * 3 + 1 : s % 7, s);
            }
            const StepResult r = sim.Step(*protocols[side], pair.Now());
            if (r == StepResult::Stepped) {
                // One random number is drawn per completed step. An extra draw on one station
                // would shift its generator and change its later hashes.
                const uint32 h = StateHash(pair.Input(store, 0)->Current(), pair.Input(store, 1)->Current(),
                                           sim.GetRandom(1000), sim.GetCurrentStep());
                out.hashes[side].push_back(h);
                // Only the checksum is altered, not the hash kept in the results.
                sim.AddUserChecksum(*protocols[side], 0, sim.GetCurrentStep() == tamperAt ? h + 1 : h);
                done[side] = sim.GetCurrentStep() >= target;
            } else if (r != StepResult::Waiting && r != StepResult::TooEarly) {
                // Waiting and TooEarly are tried again on the next poll; any other result is final
                // for this station.
                out.last[side] = r;
                done[side] = true;
            }
        }
        return done[0] && done[1];
    }, 20000);
    // The callers read these files after the run, so both logs are closed before the pair goes
    // away.
    for (SyncSim* sim : sims) sim->CloseReplayLog();
    pair.Close();
}

TEST(ReplayLogSessionTest, ARecordedSessionOfTwoStationsPlaysBackToTheSameStateHashAtEveryStep) {
    MemoryReplayFileSystem files;
    ReplayRun recorded;
    RunSession(files, false, 120, 0, recorded);
    // The first completed step already counts as step 2, so reaching step 120 takes 119 hashes.
    ASSERT_EQ(recorded.hashes[0].size(), 119u);
    ASSERT_EQ(recorded.hashes[0], recorded.hashes[1]);
    // The header describes the last record written.
    for (const char16_t* name : {u"a.log", u"b.log"}) {
        SyncSimReplayLog log(files);
        ASSERT_TRUE(log.OpenForRead(name) && log.ReadHeader());
        EXPECT_GE(log.GetRecordCount(), 119u);
        EXPECT_EQ(log.GetReplayHeader().m_uiDivergingStep, 0u);
        EXPECT_EQ(log.GetReplayHeader().m_uiLastStep, log.GetRecordCount());
        EXPECT_EQ(log.GetReplayHeader().m_uiLastSSF, 30u);
    }

    ReplayRun replayed;
    RunSession(files, true, 120, 0, replayed);
    // The seeds were shifted by 77 and 91 before playback, and the hash includes a random number,
    // so equality also shows that the recorded seed was used.
    EXPECT_EQ(replayed.hashes[0], recorded.hashes[0]);
    EXPECT_EQ(replayed.hashes[1], recorded.hashes[1]);

    // A game whose state differs during playback is caught as a divergence.
    ReplayRun diverged;
    RunSession(files, true, 120, 50, diverged);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(diverged.last[side], StepResult::Divergence) << side;
        // Step 50 is the 49th hash, so the bound leaves room for one more step before the
        // divergence is reported.
        EXPECT_LE(diverged.hashes[side].size(), 50u);
    }
}

TEST(ReplayLogSessionTest, PlaybackNeedsALogThatOpensAndHasAReplayHeader) {
    MemoryReplayFileSystem files;
    // One byte less than a whole header, so this file opens but its header is refused.
    files.files[u"short.log"] = std::vector<uint8>(555, 0);
    LockStepStations pair;
    pair.Open();
    EXPECT_FALSE(pair.simA->StartPlayback(files, u"missing.log"));
    EXPECT_FALSE(pair.simA->StartPlayback(files, u"short.log"));
    EXPECT_FALSE(pair.simA->IsPlayingBack());
    // Both failed attempts must leave no file open, including the one that got as far as opening.
    EXPECT_EQ(files.open.size(), 0u);
    // Only while idle.
    pair.Prepare();
    EXPECT_FALSE(pair.simA->StartRecording(files, u"late.log"));
    // The refusal has to come before the file is created.
    EXPECT_EQ(files.files.count(u"late.log"), 0u);
    pair.Close();
}

}  // namespace
