/*
 * Hands out mesh instances and lets an instance answer collision and bounds questions through its
 * mesh. MeshGetInstance keeps one instance in a slot on the actor, reached through the callbacks
 * of the mesh actor link, and falls back to a default instance shared by callers without a usable
 * slot. An actor's instance is reused while both its actor and its mesh match and is replaced
 * otherwise. Two helpers check an object's class by name, for layers that do not have the class
 * itself.
 */
#include "engine/Mesh/Mesh.h"

#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/CoreGlobals.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UMesh)
IMPLEMENT_CLASS(UMeshInstance)
IMPLEMENT_CLASS(ULodMeshInstance)

namespace
{
	const UBOOL InstalledMesh = appInstallStaticClassAccessor(TEXT("UMesh"), &UMesh::StaticClass);
	const UBOOL InstalledMeshInstance = appInstallStaticClassAccessor(TEXT("UMeshInstance"), &UMeshInstance::StaticClass);
	const UBOOL InstalledLodMeshInstance = appInstallStaticClassAccessor(TEXT("ULodMeshInstance"), &ULodMeshInstance::StaticClass);

	FMeshActorLink GMeshActorLink;

	// Object flags of a new mesh instance.
	const DWORD MESH_INSTANCE_FLAGS = 0x84004;
	// A class with this flag has no template object of its own.
	const DWORD CLASS_NO_TEMPLATE = 0x4000;
}

UBOOL appIsObjectOfClassNamed(UObject* Object, const TCHAR* ClassName)
{
	if (!Object) return 0;
	// The name is looked up without being made. A name that does not exist comes back as None, and
	// then no class can bear it.
	const FName Wanted(ClassName, NameFindOnly);
	if (Wanted == FName(NAME_None)) return 0;
	// Climbing the superclasses makes an object of a derived class count as well.
	for (UClass* C = Object->GetClass(); C; C = C->GetSuperClass())
		if (C->GetFName() == Wanted) return 1;
	return 0;
}

void appDropReferenceUnlessOfClassNamed(UObject*& Object, const TCHAR* ClassName)
{
	if (!Object || appIsObjectOfClassNamed(Object, ClassName)) return;
	if (UClass* Class = FindObject<UClass>(ANY_PACKAGE, ClassName))
		appDropMistypedReference(Object, Class);
	// Without the class no object can be of it.
	Object = nullptr;
}

void appSetMeshActorLink(const FMeshActorLink& Link) { GMeshActorLink = Link; }
const FMeshActorLink& appGetMeshActorLink() { return GMeshActorLink; }

UMesh::UMesh(EInternal X)
	: UPrimitive(X), DefaultInstance(nullptr), bAnyRenderFlag5(0), bAnyRenderFlag4(0), bAnyRenderFlag6(0)
{
}

void UMesh::Serialize(FArchive& Ar)
{
	UPrimitive::Serialize(Ar);
	// The instance is runtime state: persistent archives skip it, and MeshGetInstance makes it
	// again on demand.
	if (!Ar.IsPersistent()) Ar << DefaultInstance;
}

UMeshInstance* UMesh::MeshGetInstance(UObject* Actor)
{
	const FMeshActorLink& Link = GMeshActorLink;
	UMeshInstance** Slot = &DefaultInstance;
	UBOOL UseActorSlot = 0;
	// A deleted actor, or a link without an InstanceSlot callback, leads to the mesh's default
	// instance.
	if (Actor && Link.InstanceSlot && !(Link.IsDeleted && Link.IsDeleted(Actor)))
	{
		if (UMeshInstance** ActorSlot = Link.InstanceSlot(Actor))
		{
			Slot = ActorSlot;
			UseActorSlot = 1;
		}
	}
	if (!UseActorSlot)
	{
		if (*Slot) return *Slot;
		// The default instance is shared, so it is tied to no actor even when one was passed in.
		Actor = nullptr;
	}
	else if (UMeshInstance* Old = *Slot)
	{
		// Both tests are needed: the slot follows the actor, which may have changed its mesh since
		// the instance was made.
		if (Old->GetActor() == Actor && Old->GetMesh() == this) return Old;
		// Inside its own update the old instance is left for the update to destroy.
		if (Old->GetStatus() & 1)
			Old->SetStatus(2);
		else
			delete Old;
		*Slot = nullptr;
	}
	UClass* InstanceClass = MeshGetInstanceClass();
	// A mesh that names no instance class gets the base one, so construction has a class to work
	// with.
	if (!InstanceClass) InstanceClass = UMeshInstance::StaticClass();
	const BYTE* Template = (InstanceClass->ClassFlags & CLASS_NO_TEMPLATE) ? nullptr : InstanceClass->GetDefaults();
	UMeshInstance* Instance = static_cast<UMeshInstance*>(UObject::ConstructObject(InstanceClass, GetOuter(),
		FName(NAME_None), MESH_INSTANCE_FLAGS, Template, nullptr));
	// The slot is empty at this point, so after a failure the next call tries again.
	if (!Instance) return nullptr;
	// The mesh and actor are set before the instance enters the slot, as the reuse test above
	// compares both.
	Instance->SetMesh(this);
	Instance->SetActor(Actor);
	*Slot = Instance;
	return Instance;
}

void UMeshInstance::Serialize(FArchive& Ar)
{
	UPrimitive::Serialize(Ar);
}

UBOOL UMeshInstance::PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags)
{
	// The check is forwarded to the mesh with the same arguments; an instance without a mesh
	// answers as a plain primitive. The queries below follow the same pattern.
	UMesh* M = GetMesh();
	return M ? M->PointCheck(Result, Owner, Location, Extent, ExtraNodeFlags)
			 : UPrimitive::PointCheck(Result, Owner, Location, Extent, ExtraNodeFlags);
}

UBOOL UMeshInstance::LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent,
	DWORD ExtraNodeFlags)
{
	UMesh* M = GetMesh();
	return M ? M->LineCheck(Result, Owner, End, Start, Extent, ExtraNodeFlags)
			 : UPrimitive::LineCheck(Result, Owner, End, Start, Extent, ExtraNodeFlags);
}

FBox UMeshInstance::GetRenderBoundingBox(const AActor* Owner)
{
	UMesh* M = GetMesh();
	return M ? M->GetRenderBoundingBox(Owner) : UPrimitive::GetRenderBoundingBox(Owner);
}

FSphere UMeshInstance::GetRenderBoundingSphere(const AActor* Owner)
{
	UMesh* M = GetMesh();
	return M ? M->GetRenderBoundingSphere(Owner) : UPrimitive::GetRenderBoundingSphere(Owner);
}

FBox UMeshInstance::GetCollisionBoundingBox(const AActor* Owner) const
{
	// Asking for the mesh changes nothing in the instance.
	UMesh* M = const_cast<UMeshInstance*>(this)->GetMesh();
	return M ? M->GetCollisionBoundingBox(Owner) : UPrimitive::GetCollisionBoundingBox(Owner);
}

ULodMeshInstance::ULodMeshInstance(EInternal X)
	: UMeshInstance(X), Mesh(nullptr), Actor(nullptr), Status(0), LastFrameStamp(-1), LodWords{ 0, 0 }, bNoMeshOrigin(0), bWorldSpaceFrame(0)
{
}

void ULodMeshInstance::Serialize(FArchive& Ar)
{
	UMeshInstance::Serialize(Ar);
}
