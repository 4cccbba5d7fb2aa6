#include "engine/World/WorldHooks.h"

#include "core/Base/Archive.h"
#include "core/Object/UnClass.h"

namespace
{
	FWorldHooks* GInstalledHooks = nullptr;

	// Whether the object's class or one of its super classes has the name.
	UBOOL IsOfClassNamed(UObject* Object, const TCHAR* ClassName)
	{
		const FName Wanted(ClassName, NameFindOnly);
		if (Wanted == NAME_None) return 0;
		for (UClass* Class = Object->GetClass(); Class; Class = Class->GetSuperClass())
			if (Class->GetFName() == Wanted) return 1;
		return 0;
	}

	// Objects of the named class keep their address as that class: the
	// engine's classes derive from UObject alone, so the object part sits at
	// the start of each of them.
	template <class T> void SerializeRefOfClass(FArchive& Ar, T*& Ref, const TCHAR* ClassName)
	{
		UObject* Object = reinterpret_cast<UObject*>(Ref);
		Ar.SerializeObject(Object);
		if (Ar.IsLoading() && Object && !IsOfClassNamed(Object, ClassName)) Object = nullptr;
		Ref = reinterpret_cast<T*>(Object);
	}
}

FWorldHooks* appGetWorldHooks() { return GInstalledHooks; }
void appSetWorldHooks(FWorldHooks* Hooks) { GInstalledHooks = Hooks; }

UBOOL appDescribePrimitiveOwner(AActor* Owner, FPrimitiveOwner& Out)
{
	Out = FPrimitiveOwner();
	return Owner && GInstalledHooks && GInstalledHooks->DescribeOwner(Owner, Out);
}

void appSerializeMaterialRef(FArchive& Ar, UMaterial*& Material) { SerializeRefOfClass(Ar, Material, TEXT("Material")); }
void appSerializeActorRef(FArchive& Ar, AActor*& Actor) { SerializeRefOfClass(Ar, Actor, TEXT("Actor")); }
