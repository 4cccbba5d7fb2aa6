#include "replication/Transport/RootTransport.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Transport/EmulationDevice.h"
#include "replication/Transport/StationURL.h"
#include "replication/Transport/TransportStatistics.h"

#include <algorithm>
#include <atomic>

namespace Replication {

namespace {
std::atomic<bool> g_threadsInUse{true};
}

void RootTransport::SetThreadsInUse(bool on) { g_threadsInUse.store(on); }
bool RootTransport::GetThreadsInUse() { return g_threadsInUse.load(); }

RootTransport::RootTransport()
    : m_maxDatagramSize(DefaultMaxDatagramSize), m_servicePeriod(DefaultServicePeriod), m_flushAtOnce(true),
      m_statistics(nullptr), m_outputDevice(nullptr), m_inputDevice(nullptr), m_mainPort(0) {}

RootTransport::~RootTransport() {
    delete m_outputDevice;
    delete m_inputDevice;
    delete m_statistics;
}

Result RootTransport::Initialize() {
    if (!m_outputDevice) m_outputDevice = new OutputEmulationDevice;
    if (!m_inputDevice) m_inputDevice = new InputEmulationDevice;
    if (!m_statistics) m_statistics = new TransportStatistics;
    if (!m_outputDevice || !m_inputDevice || !m_statistics) return REPL_RESULT(ResultCode::InsufficientMemory);
    return REPL_RESULT(ResultCode::Success);
}

bool RootTransport::AddPacketListener(ForeignPacketListener* listener) {
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return false;
    m_listeners.push_back(listener);
    return true;
}

bool RootTransport::RemovePacketListener(ForeignPacketListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return false;
    m_listeners.erase(it);
    return true;
}

bool RootTransport::OfferForeignPacket(const Buffer& datagram, const SocketAddress& sender) {
    if (m_listeners.empty()) return true;
    StationURL url;
    url.FromSocketAddress(sender);
    for (ForeignPacketListener* listener : m_listeners)
        if (listener->ClaimPacket(datagram, url)) return false;
    return true;
}

}  // namespace Replication
