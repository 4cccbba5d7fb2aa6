// What the connection job asks of a NAT-traversal helper when the network
// holds one (the layer installs none itself).
#pragma once

namespace Replication {

class StationURL;

class NATTraversalAgent {
public:
    virtual ~NATTraversalAgent() = default;
    virtual void PrepareNATTraversal(const StationURL& url) = 0;
    // True with the URL as the agent now knows it.
    virtual bool GetUpdatedURL(const StationURL& url, StationURL& updated) = 0;
};

}  // namespace Replication
