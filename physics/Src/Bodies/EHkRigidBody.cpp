#include "physics/Bodies/EHkRigidBody.h"

#include "physics/World/HkPhysicsFile.h"
#include "physics/World/VortanEntityListener.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

IMPLEMENT_CLASS(UEHkObject)
IMPLEMENT_CLASS(UEHkRigidBody)

void UEHkRigidBody::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	appSerializeHkObjectRef(Ar, KitBody);
}

void UEHkRigidBody::PostLoad()
{
	Super::PostLoad();
	if (GIsEditor || !KitBody || !OwnerActor) return;
	KitBody->GetShape()->SetUserData(OwnerActor);
	new VortanEntityListener(KitBody, OwnerActor);
}
