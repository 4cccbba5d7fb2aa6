#include "replication/Transport/Transport.h"

#include "replication/Transport/Network.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/UDPTransport.h"

namespace Replication {

namespace {
WChar Lower(WChar c) { return (c >= u'A' && c <= u'Z') ? static_cast<WChar>(c + (u'a' - u'A')) : c; }

bool SameTextNoCase(const WChar* a, const WChar* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    return *a == *b;
}
}  // namespace

Transport::Transport(uint8 streamType, RootTransport* underlying)
    : m_streamType(streamType), m_listener(nullptr), m_underlying(underlying), m_localStreamID(0) {
    Network::Start();
}

Transport::~Transport() { Network::Stop(); }

bool Transport::CanHandleURL(const StationURL& url) const {
    WChar scheme[StationURL::SchemeCapacity];
    return *GetSchemeName() && url.GetScheme(scheme, StationURL::SchemeCapacity) &&
           SameTextNoCase(scheme, GetSchemeName());
}

Result Transport::SetListener(TransportListener* listener) {
    if (m_listener) return REPL_RESULT(ResultCode::AlreadySet);
    m_listener = listener;
    return REPL_RESULT(ResultCode::Success);
}

void Transport::ForgetListeners(const TransportListener* listener, const EndPointListener*) {
    if (listener && m_listener == listener) m_listener = nullptr;
}

TransportStatistics* Transport::GetStatistics() const {
    RootTransport* underlying = m_underlying;
    if (!underlying) {
        Network* network = Network::GetCurrent();
        underlying = network ? network->GetTransport() : nullptr;
    }
    return underlying ? underlying->GetStatistics() : nullptr;
}

TransportList::~TransportList() {
    while (!m_entries.empty()) Remove(m_entries.front().transport);
}

void TransportList::Add(Transport* transport, uint8 tag) { m_entries.push_back(Entry{transport, tag}); }

bool TransportList::Remove(Transport* transport) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->transport == transport) {
            m_entries.erase(it);
            return true;
        }
    return false;
}

Transport* TransportList::FindByURL(const StationURL& url) const {
    for (const Entry& e : m_entries)
        if (e.transport && e.transport->CanHandleURL(url)) return e.transport;
    return nullptr;
}

Transport* TransportList::FindByScheme(const WChar* scheme) const {
    for (const Entry& e : m_entries)
        if (e.transport && SameTextNoCase(e.transport->GetSchemeName(), scheme)) return e.transport;
    return nullptr;
}

}  // namespace Replication
