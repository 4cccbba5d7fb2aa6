/*
 * Binds the two physics object classes to the engine's class system and carries a rigid body
 * through loading and destruction. The static constructors publish fields as named properties at
 * their byte offsets. After a load, PostLoad ties the serialized kit body to its actor again,
 * through the shape's user data and a new listener, and Destroy takes the listeners down and lets
 * the body go. The kit body may be null at each of these points.
 */
#include "physics/Bodies/EHkRigidBody.h"

#include "physics/World/HkPhysicsFile.h"
#include "physics/World/VortanEntityListener.h"

#include "core/Package/StaticClassRegistry.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnNativeRegistration.h"
#include "engine/Level/Actor.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

IMPLEMENT_CLASS(UEHkObject)
IMPLEMENT_CLASS(UEHkRigidBody)

namespace
{
	// Classes asked for by name (a package's imports, other libraries) are these very classes, not look-alikes.
	const UBOOL GUEHkObjectInstalled = appInstallStaticClassAccessor(TEXT("UEHkObject"), &UEHkObject::StaticClass);
	const UBOOL GUEHkRigidBodyInstalled = appInstallStaticClassAccessor(TEXT("UEHkRigidBody"), &UEHkRigidBody::StaticClass);
}

namespace
{
	void RegisterInt(UObject* Owner, const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UIntProperty>(Owner, Name, Offset, TEXT("Physics"), CPF_Edit); }
	void RegisterFloat(UObject* Owner, const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UFloatProperty>(Owner, Name, Offset, TEXT("Physics"), CPF_Edit); }
	void RegisterByte(UObject* Owner, const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UByteProperty>(Owner, Name, Offset, TEXT("Physics"), CPF_Edit); }
	void RegisterVector(UObject* Owner, const TCHAR* Name, INT Offset)
	{
		appRegisterStructProperty(Owner, Name, Offset, appNativeStruct(NAME_Vector), TEXT("Physics"), CPF_Edit);
	}
}

void UEHkObject::StaticConstructor()
{
	RegisterInt(GetClass(), TEXT("HkObjectFlags"), CPP_PROPERTY_OFFSET(HkObjectFlags));
}

void UEHkRigidBody::StaticConstructor()
{
	// The owner prepends every property: registered last field first, they are stored in field order.
	UClass* Class = GetClass();
	RegisterInt(Class, TEXT("CollisionGroup"), CPP_PROPERTY_OFFSET(CollisionGroup));
	RegisterInt(Class, TEXT("CollisionLayer"), CPP_PROPERTY_OFFSET(CollisionLayer));
	RegisterVector(Class, TEXT("ShapeExtent"), CPP_PROPERTY_OFFSET(ShapeExtent));
	RegisterByte(Class, TEXT("ShapeAxis"), CPP_PROPERTY_OFFSET(ShapeAxis));
	RegisterByte(Class, TEXT("ShapeType"), CPP_PROPERTY_OFFSET(ShapeType));
	RegisterInt(Class, TEXT("BodyFlags"), CPP_PROPERTY_OFFSET(BodyFlags));
	RegisterVector(Class, TEXT("CenterOfMass"), CPP_PROPERTY_OFFSET(CenterOfMass));
	RegisterFloat(Class, TEXT("ShapeRadius"), CPP_PROPERTY_OFFSET(ShapeRadius));
	RegisterFloat(Class, TEXT("AngularDamping"), CPP_PROPERTY_OFFSET(AngularDamping));
	RegisterFloat(Class, TEXT("LinearDamping"), CPP_PROPERTY_OFFSET(LinearDamping));
	RegisterFloat(Class, TEXT("Restitution"), CPP_PROPERTY_OFFSET(Restitution));
	RegisterFloat(Class, TEXT("Friction"), CPP_PROPERTY_OFFSET(Friction));
	RegisterFloat(Class, TEXT("Mass"), CPP_PROPERTY_OFFSET(Mass));
	// Registered without CPF_Edit, unlike the properties above. The class is set afterwards on the
	// property the call returns, and makes this a reference to an actor.
	appRegisterNativeProperty<UObjectProperty>(Class, TEXT("OwnerActor"), CPP_PROPERTY_OFFSET(OwnerActor), TEXT("Physics"), 0)->ObjectClass =
		AActor::StaticClass();
}

void UEHkRigidBody::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	appSerializeHkObjectRef(Ar, KitBody);
}

void UEHkRigidBody::PostLoad()
{
	Super::PostLoad();
	if (GIsEditor || !KitBody || !OwnerActor) return;
	// These are the two links appHkInitBody makes for a new body. It returns early once KitBody is
	// set, so for a loaded body they have to be made here.
	KitBody->GetShape()->SetUserData(OwnerActor);
	new VortanEntityListener(KitBody, OwnerActor);
}

void UEHkRigidBody::Destroy()
{
	if (KitBody)
	{
		// Listeners go first, while the body still exists: giving back the reference may delete
		// it. Clearing the pointer afterwards keeps a second call from releasing it twice.
		DeleteEventListenersOf(KitBody);
		KitBody->RemoveReference();
		KitBody = nullptr;
	}
	Super::Destroy();
}
