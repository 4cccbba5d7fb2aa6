// Reliable messages per second over real loopback, and the bytes that go on
// the wire per message beyond its payload (headers, acknowledgements, the
// 28 bytes of IPv4 and UDP per datagram), for comparison with other
// reliable-datagram libraries.
#include "replication/Transport/TransportStatistics.h"
#include "replication/Transport/PerfCounter.h"
#include "../tests/Transport/LoopbackPair.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Replication;
using namespace ReplicationTest;

namespace {

void ReliableMessages(benchmark::State& state) {
    const uint32 size = static_cast<uint32>(state.range(0));
    const uint32 batch = 64;
    LoopbackPair pair;
    pair.serverListener.keep = false;
    if (!pair.ok || !pair.Connect()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    TransportStatistics* stats = pair.Datagrams()->GetStatistics();
    const uint32 bitsBefore = stats->Get(TransportStatistics::BitsSent, PerfCounter::Total);
    Buffer message(size ? size : 1);
    message.SetSize(size);
    std::size_t sent = 0;
    for (auto _ : state) {
        for (uint32 i = 0; i < batch; ++i) pair.endPoint->Send(message, RUDPEndPoint::SendReliable);
        sent += batch;
        while (pair.serverListener.count < sent) pair.Pump();
    }
    const double bytes = (stats->Get(TransportStatistics::BitsSent, PerfCounter::Total) - bitsBefore) / 8.0;
    state.SetItemsProcessed(static_cast<int64_t>(sent));
    state.SetBytesProcessed(static_cast<int64_t>(sent) * size);
    state.counters["wire_overhead_bytes_per_message"] = sent ? bytes / static_cast<double>(sent) - size : 0.0;
}

}  // namespace

BENCHMARK(ReliableMessages)->Arg(1)->Arg(100)->Arg(984)->Arg(16 * 984)->Unit(benchmark::kMillisecond);
