// What the product registers and installs when a facade starts the layer.
#pragma once

#include "replication/Core/MemoryManager.h"

namespace Replication {

class ProductHooks : public RootObject {
public:
    virtual ~ProductHooks() = default;
    virtual bool Query() = 0;
    // Before the layer's core components start.
    virtual void RegisterClasses() {}
    // After them.
    virtual void InstallExtensions() {}
};

// The product's own: its class-registration node and the global discovery
// extension; the name of the session clock's, which the facade installs.
class DefaultProductHooks : public ProductHooks {
public:
    static constexpr const WChar* GlobalDiscoveryName = u"GlobalDiscovery extension";
    static constexpr const WChar* SessionClockName = u"SessionClock extension";
    bool Query() override { return true; }
    void RegisterClasses() override;
    void InstallExtensions() override;
};

}  // namespace Replication
