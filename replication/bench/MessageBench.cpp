// Encoding and decoding an 86-byte message (4-byte length header and 82 bytes
// of the field kinds a remote call carries: integers, a double, a time, two
// texts, a word array and raw bytes), beside a hand-written packer and reader
// of exactly the same bytes; and the layer's allocation beside the C heap.
// Every pair runs interleaved and prints the median of its per-round ratios
// last.
//
// How to read it: run in a release build, e.g.
//   replication_bench --benchmark_filter='Message'
// The message sides run in turn, round by round, each timed in the thread's
// CPU time; the table after the runs gives the median of the per-round
// ratios last (the machine's load then weighs on both sides of a pair alike). The reference allocates its output once, writes the
// header once at the end and checks every read against the bytes left, as the
// layer must; its texts go into the same destinations. The encoders' argument is the capacity asked
// for: 0 = a fresh message's 1024 bytes, 86 = a message of known size
// (Message(payload size)), the reference reserving the same.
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
    m.AddUInt32(0x2A).AddUInt32(9001).AddByte(3).AddBool(true).AddUInt16(512);
    m.AddUInt64(0x0123456789ABCDEFull).AddDouble(3.25).AddTime(Time(123456789));
    m.AddCString(kPlayer);
    m.AddString(room);
    m.AddUInt32Array(kWords, 4).AddBytes(kRaw, 6);
}

// ---- the hand-written reference -------------------------------------------
struct HandPacker {
    std::vector<uint8> bytes;
    explicit HandPacker(std::size_t capacity = 1024) { bytes.reserve(capacity); bytes.resize(4); }
    void Put(const void* p, std::size_t n) {
        const std::size_t at = bytes.size();
        bytes.resize(at + n);
        std::memcpy(bytes.data() + at, p, n);
    }
    template <typename T> void Value(T v) { Put(&v, sizeof(T)); }
    void Text(const WChar* t) {
        std::size_t n = 0;
        while (t[n]) ++n;
        Value(static_cast<uint16>(n + 1));
        const std::size_t at = bytes.size();
        bytes.resize(at + n + 1);
        for (std::size_t i = 0; i < n; ++i) bytes[at + i] = static_cast<uint8>(t[i] < 256 ? t[i] : '?');
        bytes[at + n] = 0;
    }
    void Finish() {
        const uint32 length = static_cast<uint32>(bytes.size() - 4);
        std::memcpy(bytes.data(), &length, 4);
    }
};

void HandFill(HandPacker& p) {
    p.Value<uint32>(0x2A); p.Value<uint32>(9001); p.Value<uint8>(3); p.Value<uint8>(1); p.Value<uint16>(512);
    p.Value<uint64>(0x0123456789ABCDEFull); p.Value<double>(3.25); p.Value<uint64>(123456789);
    p.Text(kPlayer);
    p.Text(kRoom);
    p.Put(kWords, sizeof(kWords));
    p.Put(kRaw, sizeof(kRaw));
    p.Finish();
}

struct HandReader {
    const uint8* data;
    std::size_t size;
    std::size_t cursor = 4;
    bool ok = true;
    bool Get(void* out, std::size_t n) {
        if (n > size - cursor || cursor > size) { ok = false; cursor += n; return false; }
        std::memcpy(out, data + cursor, n);
        cursor += n;
        return true;
    }
    template <typename T> bool Value(T& v) { return Get(&v, sizeof(T)); }
    bool Text(WChar* out, std::size_t capacity) {
        uint16 n = 0;
        if (!Value(n) || n == 0 || n > size - cursor) return ok = false;
        const std::size_t usable = capacity - 1 < n ? capacity - 1 : n;
        std::size_t i = 0;
        for (; i < usable && data[cursor + i]; ++i) out[i] = data[cursor + i];
        out[i] = 0;
        cursor += n;
        return capacity >= n;
    }
    bool Text(std::u16string& out) {
        uint16 n = 0;
        if (!Value(n) || n > size - cursor) return ok = false;
        std::size_t len = 0;
        while (len < n && data[cursor + len]) ++len;
        out.assign(data + cursor, data + cursor + len);
        cursor += n;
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
    HandPacker p(known ? known : 1024);
    HandFill(p);
    benchmark::DoNotOptimize(p.bytes.data());
    benchmark::ClobberMemory();
}

// Read as the broker reads a message its job holds: through the job's
// reference to the buffer.
[[gnu::noinline]] bool DecodeOurs(Buffer* received, Fields& f, String& room) {
    Message in(received, Message::Borrow);
    bool ok = in.IsValid();
    ok &= in.ExtractUInt32(f.method) && in.ExtractUInt32(f.call) && in.ExtractByte(f.kind);
    ok &= in.ExtractBool(f.flag) && in.ExtractUInt16(f.size) && in.ExtractUInt64(f.id);
    ok &= in.ExtractDouble(f.ratio) && in.ExtractTime(f.when);
    ok &= in.ExtractCString(f.player, 32) && in.ExtractString(room);
    ok &= in.ExtractUInt32Array(f.words, 4) && in.ExtractBytes(f.raw, 6);
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(room);
    room = String(static_cast<const WChar*>(nullptr));
    return ok;
}

[[gnu::noinline]] bool DecodeReference(const std::vector<uint8>& received, Fields& f, std::u16string& room) {
    HandReader in{received.data(), received.size()};
    uint32 length = 0;
    std::memcpy(&length, received.data(), 4);
    bool ok = length == received.size() - 4;
    uint8 flag = 0;
    uint64 when = 0;
    ok &= in.Value(f.method) && in.Value(f.call) && in.Value(f.kind) && in.Value(flag);
    ok &= in.Value(f.size) && in.Value(f.id) && in.Value(f.ratio) && in.Value(when);
    f.flag = flag != 0;
    f.when = Time(when);
    ok &= in.Text(f.player, 32) && in.Text(room);
    ok &= in.Get(f.words, sizeof(f.words)) && in.Get(f.raw, sizeof(f.raw));
    benchmark::DoNotOptimize(f);
    benchmark::DoNotOptimize(room);
    room = std::u16string();
    return ok;
}

constexpr int kRounds = 31;
constexpr int kPerRound = 20000;

// Both sides in turn, round by round, in thread CPU time; the median of the
// per-round ratios goes to the table printed last.
void MessageEncodePaired(benchmark::State& state) {
    const String room(kRoom);
    const uint32 known = static_cast<uint32>(state.range(0));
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
    HandPacker p;
    HandFill(p);
    const std::vector<uint8> bytes = p.bytes;
    // Both sides read the same 86 bytes.
    if (received->GetSize() != 86 || bytes.size() != 86 || std::memcmp(received->GetData(), bytes.data(), 86) != 0) {
        state.SkipWithError("the two sides' messages differ");
        received->Release();
        return;
    }
    Fields f, g;
    String room;
    std::u16string theirs;
    bool ok = true;
    FPairedResult r;
    for (auto _ : state)
        r = RunPairedRounds(
            kRounds, kPerRound, [&] { for (int i = 0; i < kPerRound; ++i) ok &= DecodeOurs(received, f, room); },
            [&] { for (int i = 0; i < kPerRound; ++i) ok &= DecodeReference(bytes, g, theirs); });
    received->Release();
    if (!ok) state.SkipWithError("decode failed");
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
