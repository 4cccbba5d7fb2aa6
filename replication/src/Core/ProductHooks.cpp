#include "replication/Core/ProductHooks.h"

#include "replication/Core/Core.h"
#include "replication/Core/SystemComponents.h"
#include "replication/Core/ClassRegistrationNode.h"

namespace Replication {

void DefaultProductHooks::RegisterClasses() { SessionClockRegistration::Get().Register(); }

void DefaultProductHooks::InstallExtensions() {
    Core* core = Core::GetCurrent();
    SystemComponents* components = core ? core->GetSystemComponents() : nullptr;
    SystemComponentGroup* root = components ? components->GetRootGroup() : nullptr;
    if (!root) return;
    const WChar* names[] = {GlobalDiscoveryName, SessionClockName};
    for (const WChar* name : names) {
        SystemComponent* extension = new SystemComponent(name);
        if (!extension) continue;
        root->AddComponent(extension);
        extension->Release();
    }
}

}  // namespace Replication
