// The navigation-mesh actor: the mesh's owner in a level, its load step, its
// traces and the door switches that reach the mesh through it.
#include "ai/NavMesh/NavMeshActor.h"

#include "ai/NavMesh/NavLevelWorld.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/Model.h"
#include "engine/World/TraceFlags.h"

#include <algorithm>

IMPLEMENT_CLASS(ANavMeshActor)

namespace
{
	// A map's mesh actor loads before anything in the game names its class.
	const UBOOL GNavMeshActorInstalled = appInstallStaticClassAccessor(TEXT("ANavMeshActor"), &ANavMeshActor::StaticClass);

	// Traces with this flag pass through the actors of the ignore list.
	constexpr DWORD TRACE_IGNORE_LISTED = 0x2000;
}

void ANavMeshActor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("TraceIgnoreList"), CPP_PROPERTY_OFFSET(TraceIgnoreList), NMK_ObjectArray, 1, AActor::StaticClass()},
		{TEXT("NavMesh"), CPP_PROPERTY_OFFSET(NavMesh), NMK_Object, 1, UENavMesh::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void ANavMeshActor::Serialize(FArchive& Ar)
{
	AStaticMeshActor::Serialize(Ar);
	if (NavMesh && !Ar.IsTransacting()) Ar.Preload(NavMesh);
}

ULevel* ANavMeshActor::OwnLevel() const
{
	// A loaded actor learns its level only after every object of the map is
	// loaded; its level is the one that shares its package.
	ULevel* Mine = Level;
	for (TObjectIterator<ULevel> It; It && !Mine; ++It)
		if (It->GetOuter() == GetOuter()) Mine = *It;
	return Mine;
}

FNavLevelWorld* ANavMeshActor::World()
{
	if (LevelWorld) return LevelWorld;
	if (ULevel* Mine = OwnLevel()) LevelWorld = new FNavLevelWorld(*Mine);
	return LevelWorld;
}

void ANavMeshActor::PostLoad()
{
	if (NavMesh)
	{
		NavMesh->World = World();
		NavMesh->OwnerLoaded(this, GIsEditor);
	}
	// The drawn mesh's first section draws every triangle of its indices.
	if (StaticMesh && StaticMesh->Materials.Num() > 0)
	{
		const _WORD Primitives = static_cast<_WORD>(std::min(StaticMesh->IndexBuffer.Indices.Num() / 3, 0xFFFF));
		FStaticMeshSection& First = StaticMesh->Materials(0);
		if (First.NumPrimitives != Primitives)
		{
			First.NumPrimitives = Primitives;
			StaticMesh->IndexBuffer.AdvanceRevision(StaticMesh->IndexBuffer.Revision);
		}
	}
	// The editor shows the drawn triangles in the level's own navigation-mesh material.
	ULevel* Mine = GIsEditor && StaticMesh ? OwnLevel() : nullptr;
	if (ALevelInfo* Info = Mine ? Mine->GetLevelInfo() : nullptr)
		for (INT i = 0; i < StaticMesh->Materials.Num(); ++i)
			if (StaticMesh->Materials(i).Material) StaticMesh->Materials(i).Material = Info->NavMeshMaterial;
	AStaticMeshActor::PostLoad();
	// A mesh actor answering channel 2 with its primitive only blocks on it.
	if (ChannelResponse[2] == 3) ChannelResponse[2] = 1;
}

void ANavMeshActor::TakeNavMesh(UENavMesh* Mesh)
{
	NavMesh = Mesh;
	if (Mesh) Mesh->Owner = this;
}

void ANavMeshActor::Destroy()
{
	if (NavMesh && NavMesh->World == LevelWorld) NavMesh->World = nullptr;
	delete LevelWorld;
	LevelWorld = nullptr;
	AStaticMeshActor::Destroy();
}

void ANavMeshActor::OnDestroyActor()
{
	if (ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr)
		for (INT s = Info->DoorSwitches.Num() - 1; s >= 0; --s)
			if (Info->DoorSwitches(s).NavMeshActor == this) Info->DoorSwitches.Remove(s);
	AStaticMeshActor::OnDestroyActor();
}

INT ANavMeshActor::GetTraceCollisionMode(AActor* Tested, DWORD QueryFlags)
{
	if ((QueryFlags & TRACE_IGNORE_LISTED) && Tested && TraceIgnoreList.ContainsItem(Tested)) return 0;
	return AStaticMeshActor::GetTraceCollisionMode(Tested, QueryFlags | TF_Channel2);
}

void ANavMeshActor::ApplyNavDoorSwitch(FNavDoorSwitch& Switch, INT Quiet)
{
	FNavLevelWorld* Level = World();
	if (NavMesh && Level) NavMesh->ApplyDoorSwitch(Switch, Quiet, *Level);
}

void ANavMeshActor::GetNavMeshLeaves(TArray<INT>& Out)
{
	if (!GIsEditor || !NavMesh || !Level || !Level->Model) return;
	Out.Empty();
	NavMesh->CollectVertexLeaves(*Level->Model, Out);
}

static void intANavMeshActorexecSetNavTriangleEnabled(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Triangle)
	P_GET(INT, Value)
	P_FINISH
	ANavMeshActor* Actor = Cast<ANavMeshActor>(Self ? Self : Stack.Object);
	if (Actor && Actor->NavMesh) Actor->NavMesh->SetTriangleEnabled(Triangle, Value);
}
IMPLEMENT_NATIVE_FUNCTION(intANavMeshActorexecSetNavTriangleEnabled, 2224)
