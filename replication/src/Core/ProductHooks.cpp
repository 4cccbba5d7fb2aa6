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
    // The session clock's extension needs the object layer: the facade
    // adds it to the "Session" group after this.
    SystemComponent* extension = new SystemComponent(GlobalDiscoveryName);
    if (!extension) return;
    root->AddComponent(extension);
    extension->Release();
}

}  // namespace Replication
