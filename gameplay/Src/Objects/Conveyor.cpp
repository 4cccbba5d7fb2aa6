#include "gameplay/Objects/Conveyor.h"

#include "ai/NavMesh/NavMeshRecords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"

#include <cstddef>

IMPLEMENT_CLASS(AEConveyor)

namespace
{
	const UBOOL GConveyorInstalled = appInstallStaticClassAccessor(TEXT("AEConveyor"), &AEConveyor::StaticClass);
}

void AEConveyor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("BeltSpeed"), CPP_PROPERTY_OFFSET(BeltSpeed), NMK_Float},
		{TEXT("BeltVolume"), CPP_PROPERTY_OFFSET(BeltVolume), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("MaxSpawned"), CPP_PROPERTY_OFFSET(MaxSpawned), NMK_Int},
		{TEXT("SpawnInterval"), CPP_PROPERTY_OFFSET(SpawnInterval), NMK_Float},
		{TEXT("CacheNext"), CPP_PROPERTY_OFFSET(CacheNext), NMK_Int},
		{TEXT("SpawnClass"), CPP_PROPERTY_OFFSET(SpawnClass), NMK_Object, 1, UClass::StaticClass()},
		{TEXT("SpawnStartTime"), CPP_PROPERTY_OFFSET(SpawnStartTime), NMK_Float},
		{TEXT("SpawnCount"), CPP_PROPERTY_OFFSET(SpawnCount), NMK_Int},
		{TEXT("ConveyorFlags"), CPP_PROPERTY_OFFSET(ConveyorFlags), NMK_Int},
		{TEXT("InitialActors"), CPP_PROPERTY_OFFSET(InitialActors), NMK_ObjectArray, 1, AActor::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

INT AEConveyor::NextTriangle(const TArray<FNavTriangle>& Triangles, INT T)
{
	if (T < 0 || T >= Triangles.Num()) return -1;
	for (INT k = 0; k < 3; ++k)
	{
		const INT N = Triangles(T).N[k];
		if (N == -1) continue;
		// A stored neighbour the mesh does not hold ends the chain here.
		return N >= 0 && N < Triangles.Num() ? N : -1;
	}
	return -1;
}

UBOOL AEConveyor::IsLoopOrLong(const TArray<FNavTriangle>& Triangles, INT T, UBOOL& bLoop)
{
	bLoop = 0;
	if (T < 0 || T >= Triangles.Num()) return 0;
	INT At = T;
	for (INT Steps = 0; Steps < Triangles.Num(); ++Steps)
	{
		At = NextTriangle(Triangles, At);
		if (At < 0) return 0;
		if (At == T)
		{
			bLoop = 1;
			return 1;
		}
	}
	return 1;
}

INT AEConveyor::FindPredecessorScan(const TArray<FNavTriangle>& Triangles, INT T)
{
	if (T < 0) return -1;
	for (INT i = 0; i < Triangles.Num(); ++i)
		if (NextTriangle(Triangles, i) == T) return i;
	return -1;
}

INT AEConveyor::FindPredecessorCached(const TArray<FNavTriangle>& Triangles, INT T)
{
	for (const FConveyorPredecessor& Entry : PredecessorCache)
		if (Entry.Triangle == T && Entry.Predecessor >= 0) return Entry.Predecessor;
	if (T < 0 || T >= Triangles.Num()) return -1;
	// A walk that has not come back after every triangle is on a tail, not the loop.
	INT Before = T, At = NextTriangle(Triangles, T);
	for (INT Steps = 0; At != T; ++Steps)
	{
		if (At < 0 || Steps >= Triangles.Num()) return -1;
		Before = At;
		At = NextTriangle(Triangles, At);
	}
	const INT Slot = CacheNext >= 0 && CacheNext < CONVEYOR_CacheSize ? CacheNext : 0;
	PredecessorCache[Slot] = FConveyorPredecessor{T, Before};
	CacheNext = (Slot + 1) % CONVEYOR_CacheSize;
	return Before;
}

UBOOL AEConveyor::IsSpawnDue(FLOAT LevelTime) const
{
	return SpawnClass && SpawnCount < MaxSpawned && LevelTime - SpawnStartTime > static_cast<FLOAT>(SpawnCount) * SpawnInterval;
}
