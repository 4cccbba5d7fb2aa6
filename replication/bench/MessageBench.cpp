// Encoding and decoding an 86-byte message (4-byte length header and 82 bytes
// of the field kinds a remote call carries: integers, a double, a time, two
// texts, a word array and raw bytes), beside a memcpy packer and a one-block
// reader of exactly the same bytes; and the layer's allocation beside the C
// heap. Every pair runs interleaved and prints the median of its per-round
// ratios last.
//
// How to read it: run in a release build, e.g.
//   replication_bench --benchmark_filter='Message'
// The message sides run in turn, round by round, each timed in the thread's
// CPU time; the table after the runs gives the median of the per-round
// ratios last (the machine's load then weighs on both sides of a pair
// alike). Both sides do the same work: the message adds and reads its fixed
// values a run at a time, checking the room or the bytes left once per run
// and once per text, and the reference does the same on one block of the C
// heap with a cursor of its own; its texts go into the same destinations (a
// heap text for the room). Before the timing each pair checks that its sides
// write or read the same bytes and values, and a pair that does not is
// skipped and fails the run. The encoders' argument is the capacity asked
// for: 0 = a fresh message's 1024 bytes, 86 = a message of known size
// (Message(payload size)), the reference allocating the same.
#include "replication/Core/Buffer.h"
#include "replication/Core/MemoryManager.h"
#include "replication/Core/Message.h"
#include "replication/Core/String.h"

#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Replication;

namespace {

FBenchTarget kEncodeTarget("MessageEncode", 1.5);
FBenchTarget kDecodeTarget("MessageDecode", 1.3);
FBenchTarget kMemoryTarget("MemoryAllocateFree", 0);

constexpr uint32 kWords[4] = {7, 0x10000, 0xFFFFFFFFu, 12345};
constexpr uint8 kRaw[6] = {10, 0, 0, 5, 0x13, 0x88};
const WChar kPlayer[] = u"PlayerOne";
const WChar kRoom[] = u"Warehouse";

void Fill(Message& m, const String& room) {
    m.AddValues(uint32(0x2A), uint32(9001), uint8(3), true, uint16(512), uint64(0x0123456789ABCDEFull), 3.25,
                Time(123456789));
    m.AddCString(kPlayer);
    m.AddString(room);
    m.AddValues(kWords, kRaw);
}

// ---- the hand-written reference -------------------------------------------
// A memcpy packer: one block from the C heap, a cursor in a register, room
// checked once for each run of fixed-width values and once for each text
// (whose length only the text knows), growing by doubling as a message does.
struct MemcpyPacker {
    uint8* data;
    std::size_t capacity;
    std::size_t size = 4;
    bool ok = true;
    explicit MemcpyPacker(std::size_t wanted) : data(static_cast<uint8*>(std::malloc(wanted))), capacity(data ? wanted : 0) {
        ok = data != nullptr && capacity >= 4;
    }
    ~MemcpyPacker() { std::free(data); }
    MemcpyPacker(const MemcpyPacker&) = delete;
    MemcpyPacker& operator=(const MemcpyPacker&) = delete;
    // n bytes at the end, null when they cannot be had.
    uint8* Room(std::size_t n) {
        if (n > capacity - size) {
            if (!ok) return nullptr;
            std::size_t grown = capacity ? capacity : n;
            while (grown < size + n) grown *= 2;
            auto* moved = static_cast<uint8*>(std::realloc(data, grown));
            if (!moved) return ok = false, nullptr;
            data = moved;
            capacity = grown;
        }
        uint8* at = data + size;
        size += n;
        return at;
    }
    template <typename T> static uint8* Put(uint8* at, T v) {
        std::memcpy(at, &v, sizeof(T));
        return at + sizeof(T);
    }
    void Text(const WChar* t) {
        std::size_t n = 0;
        while (t[n]) ++n;
        uint8* at = Room(2 + n + 1);
        if (!at) return;
        at = Put(at, static_cast<uint16>(n + 1));
        for (std::size_t i = 0; i < n; ++i) at[i] = static_cast<uint8>(t[i] < 256 ? t[i] : '?');
        at[n] = 0;
    }
    void Finish() {
        if (!ok) return;
        const uint32 length = static_cast<uint32>(size - 4);
        std::memcpy(data, &length, 4);
    }
};

void HandFill(MemcpyPacker& p) {
    if (uint8* at = p.Room(36)) {
        at = p.Put<uint32>(at, 0x2A); at = p.Put<uint32>(at, 9001); at = p.Put<uint8>(at, 3); at = p.Put<uint8>(at, 1);
        at = p.Put<uint16>(at, 512); at = p.Put<uint64>(at, 0x0123456789ABCDEFull); at = p.Put<double>(at, 3.25);
        p.Put<uint64>(at, 123456789);
    }
    p.Text(kPlayer);
    p.Text(kRoom);
    if (uint8* at = p.Room(sizeof(kWords) + sizeof(kRaw))) {
        std::memcpy(at, kWords, sizeof(kWords));
        std::memcpy(at + sizeof(kWords), kRaw, sizeof(kRaw));
    }
    p.Finish();
}

// A one-block reader: each run of fixed-width values is checked once
// against the bytes left and then copied from known offsets; each text's
// count is checked against what is left before a byte of it is read.
struct BlockReader {
    const uint8* data;
    std::size_t size;
    std::size_t cursor = 4;
    // The next n bytes, null (and every later take refused) when fewer are left.
    const uint8* Take(std::size_t n) {
        if (cursor > size || n > size - cursor) { cursor = size + 1; return nullptr; }
        const uint8* at = data + cursor;
        cursor += n;
        return at;
    }
    template <typename T> static const uint8* Get(const uint8* at, T& v) {
        std::memcpy(&v, at, sizeof(T));
        return at + sizeof(T);
    }
    bool Text(WChar* out, std::size_t capacity) {
        uint16 n = 0;
        const uint8* at = Take(2);
        if (!at) return false;
        Get(at, n);
        if (n == 0 || !(at = Take(n))) return false;
        const std::size_t usable = capacity - 1 < n ? capacity - 1 : n;
        std::size_t i = 0;
        for (; i < usable && at[i]; ++i) out[i] = at[i];
        out[i] = 0;
        return capacity >= n;
    }
    bool Text(std::u16string& out) {
        uint16 n = 0;
        const uint8* at = Take(2);
        if (!at) return false;
        Get(at, n);
        if (n == 0) return true;
        if (!(at = Take(n))) return false;
        std::size_t len = 0;
        while (len < n && at[len]) ++len;
        out.assign(at, at + len);
        return true;
    }
};

struct Fields {
    uint32 method = 0, call = 0;
    uint8 kind = 0;
    bool flag = false;
    uint16 size = 0;
    uint64 id = 0;
    double ratio = 0;
    Time when;
    WChar player[32];
    uint32 words[4];
    uint8 raw[6];
};

// ---- benchmarks --------------------------------------------------------------
// One encode of each side; known is the capacity asked for (0: a fresh message).
// Each side is a call of its own, so that an instruction count
// (valgrind --tool=callgrind) gives each side's cost per message.
[[gnu::noinline]] void EncodeOurs(uint32 known, const String& room) {
    Message m = known ? Message(known - Message::HeaderSize) : Message();
    Fill(m, room);
    m.UpdateLengthHeader();
    benchmark::DoNotOptimize(m.GetBuffer()->GetData());
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void EncodeReference(std::size_t known) {
    MemcpyPacker p(known ? known : 1024);
    HandFill(p);
    benchmark::DoNotOptimize(p.data);
    benchmark::ClobberMemory();
}

// Read as the broker reads a message its job holds: through the job's
// reference to the buffer.
[[gnu::noinline]] bool DecodeOurs(Buffer* received, Fields& f, String& room) {
    room = String(static_cast<const WChar*>(nullptr));   // the last read's text, done with
    Message in(received, Message::Borrow);
    bool ok = in.IsValid();
    ok &= in.ExtractValues(f.method, f.call, f.kind, f.flag, f.size, f.id, f.ratio, f.when);
    ok &= in.ExtractCString(f.player, 32) && in.ExtractString(room);
    ok &= in.ExtractValues(f.words, f.raw);
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(room);
    return ok;
}

[[gnu::noinline]] bool DecodeReference(const std::vector<uint8>& received, Fields& f, std::u16string& room) {
    // The last read's text, done with. The string keeps its block, and the
    // assign below makes one from the 8-bit bytes that it copies: one block
    // per read, as the message's text gets.
    room = std::u16string();
    BlockReader in{received.data(), received.size()};
    uint32 length = 0;
    bool ok = received.size() >= 4;
    if (ok) std::memcpy(&length, received.data(), 4);
    ok &= length == received.size() - 4;
    if (const uint8* at = in.Take(36)) {
        uint8 flag = 0;
        uint64 when = 0;
        at = in.Get(at, f.method); at = in.Get(at, f.call); at = in.Get(at, f.kind); at = in.Get(at, flag);
        at = in.Get(at, f.size); at = in.Get(at, f.id); at = in.Get(at, f.ratio); in.Get(at, when);
        f.flag = flag != 0;
        f.when = Time(when);
    } else {
        ok = false;
    }
    ok &= in.Text(f.player, 32) && in.Text(room);
    if (const uint8* at = in.Take(sizeof(f.words) + sizeof(f.raw))) {
        std::memcpy(f.words, at, sizeof(f.words));
        std::memcpy(f.raw, at + sizeof(f.words), sizeof(f.raw));
    } else {
        ok = false;
    }
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(room);
    return ok;
}

// A pair whose sides do other work (other bytes out, other values read)
// compares nothing: it is skipped with the reason, which fails the run once
// its tables are printed (the shared entry's exit status).
void FailSelfCheck(benchmark::State& state, const char* why) {
    state.SkipWithError(why);
}

constexpr int kRounds = 31;
constexpr int kPerRound = 20000;

// Both sides in turn, round by round, in thread CPU time; the median of the
// per-round ratios goes to the table printed last.
void MessageEncodePaired(benchmark::State& state) {
    const String room(kRoom);
    const uint32 known = static_cast<uint32>(state.range(0));
    // Both sides write the same 86 bytes.
    Message ours = known ? Message(known - Message::HeaderSize) : Message();
    Fill(ours, room);
    MemcpyPacker theirs(known ? known : 1024);
    HandFill(theirs);
    const Buffer* out = ours.GetBuffer();
    if (!out || out->GetSize() != 86 || !theirs.ok || theirs.size != 86 ||
        std::memcmp(out->GetData(), theirs.data, 86) != 0) {
        FailSelfCheck(state, "the two sides write different messages");
        return;
    }
    FPairedResult r;
    for (auto _ : state)
        r = RunPairedRounds(
            kRounds, kPerRound, [&] { for (int i = 0; i < kPerRound; ++i) EncodeOurs(known, room); },
            [&] { for (int i = 0; i < kPerRound; ++i) EncodeReference(known); });
    RecordPaired("MessageEncode/" + std::to_string(known), r);
    state.counters["ratio"] = r.Ratio;
}

void MessageDecodePaired(benchmark::State& state) {
    Message source;
    Fill(source, String(kRoom));
    source.UpdateLengthHeader();
    Buffer* received = new Buffer(*source.GetBuffer());
    MemcpyPacker p(1024);
    HandFill(p);
    const std::vector<uint8> bytes(p.data, p.data + (p.ok ? p.size : 0));
    // Both sides read the same 86 bytes.
    if (received->GetSize() != 86 || bytes.size() != 86 || std::memcmp(received->GetData(), bytes.data(), 86) != 0) {
        FailSelfCheck(state, "the two sides read different messages");
        received->Release();
        return;
    }
    Fields f, g;
    String room;
    std::u16string theirs;
    // Both sides read the same values, their texts included.
    bool ok = DecodeOurs(received, f, room) && DecodeReference(bytes, g, theirs);
    const bool same = f.method == g.method && f.call == g.call && f.kind == g.kind && f.flag == g.flag &&
                      f.size == g.size && f.id == g.id && f.ratio == g.ratio && f.when == g.when &&
                      std::memcmp(f.player, g.player, sizeof(kPlayer)) == 0 &&
                      std::memcmp(f.words, g.words, sizeof(f.words)) == 0 &&
                      std::memcmp(f.raw, g.raw, sizeof(f.raw)) == 0 && room.CStr() && theirs == room.CStr();
    if (!ok || !same) {
        received->Release();
        FailSelfCheck(state, ok ? "the two sides read different values" : "a side failed to read the message");
        return;
    }
    FPairedResult r;
    for (auto _ : state)
        r = RunPairedRounds(
            kRounds, kPerRound, [&] { for (int i = 0; i < kPerRound; ++i) ok &= DecodeOurs(received, f, room); },
            [&] { for (int i = 0; i < kPerRound; ++i) ok &= DecodeReference(bytes, g, theirs); });
    received->Release();
    if (!ok) {
        FailSelfCheck(state, "a side failed to read the message");
        return;
    }
    RecordPaired("MessageDecode", r);
    state.counters["ratio"] = r.Ratio;
}

// A block of the layer allocated, written and freed again and again beside
// the same block size from the C heap, interleaved round by round; 1064
// bytes is a fresh message's block (its buffer and a kilobyte of storage).
[[gnu::noinline]] void AllocateFreeOurs(std::size_t size, int times) {
    for (int i = 0; i < times; ++i) {
        auto* p = static_cast<unsigned char*>(MemoryManager::Allocate(size));
        p[0] = 1;
        p[size - 1] = 2;
        benchmark::DoNotOptimize(p);
        MemoryManager::Free(p);
    }
}

[[gnu::noinline]] void AllocateFreeReference(std::size_t size, int times) {
    // The same block size the layer asks of the heap, the same bytes written.
    const std::size_t block = MemoryManager::BlockSizeFor(size);
    for (int i = 0; i < times; ++i) {
        auto* p = static_cast<unsigned char*>(std::malloc(block)) + MemoryManager::HeaderSize;
        p[0] = 1;
        p[size - 1] = 2;
        benchmark::DoNotOptimize(p);
        std::free(p - MemoryManager::HeaderSize);
    }
}

void MemoryAllocateFreePaired(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    FPairedResult r;
    for (auto _ : state)
        r = RunPairedRounds(
            kRounds, kPerRound, [&] { AllocateFreeOurs(size, kPerRound); },
            [&] { AllocateFreeReference(size, kPerRound); });
    RecordPaired("MemoryAllocateFree/" + std::to_string(size), r);
    state.counters["ratio"] = r.Ratio;
}

}  // namespace

BENCHMARK(MessageEncodePaired)->Name("MessageEncodePaired")->Arg(0)->Arg(86)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MessageDecodePaired)->Name("MessageDecodePaired")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryAllocateFreePaired)->Name("MemoryAllocateFreePaired")->Arg(64)->Arg(1000)->Arg(1064)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
