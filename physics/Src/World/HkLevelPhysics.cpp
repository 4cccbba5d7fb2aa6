// The level physics the engine calls: installed when the program starts, it
// steps each level's physics data, makes, places and removes actor bodies and
// carries the physics world through the ends of map and save files.
#include "engine/Level/LevelPhysics.h"

#include "physics/Bodies/HkActorBody.h"
#include "physics/Ragdoll/EHkSkeletalSystem.h"
#include "physics/Scene/HkSceneObjectImport.h"
#include "physics/World/HkLevelData.h"
#include "physics/World/HkPhysicsFile.h"

#include "core/Base/CoreGlobals.h"
#include "platform/physicskit/KitDiagnostics.h"
#include "core/Base/OutputDevice.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"

namespace
{
	UHkLevelData* LevelDataOf(ULevel* Level)
	{
		return Level ? Cast<UHkLevelData>(Level->PhysicsData) : nullptr;
	}

	class FHkLevelPhysics : public FLevelPhysics
	{
	public:
		void StepLevel(ULevel* Level, FLOAT DeltaSeconds) override
		{
			// The monitor stream holds one frame's timer marks: nothing reads it
			// across frames, and left to fill it grew by every step's marks
			// until its capacity, a megabyte, for minutes of play.
			KitPerformanceMonitor().Reset();
			if (UHkLevelData* Data = LevelDataOf(Level)) Data->StepPhysicsWorld(DeltaSeconds);
		}
		void InitBody(AActor* Actor) override { appHkInitBody(Actor, 0); }
		void SetBodyTransform(AActor* Actor) override { appHkSetBodyTransform(Actor); }
		void TermBody(AActor* Actor) override { appHkTermBody(Actor); }
		void RefreshBody(AActor* Actor) override { appHkRefreshBody(Actor); }
		void EndRagdoll(AActor* Actor, UBOOL bTeleport, const FVector& Location, const FRotator& Rotation) override
		{
			appHkEndRagdoll(Actor, bTeleport, Location, Rotation);
		}
		UBOOL ApplyImpulse(AActor* Actor, const FVector& Impulse, const FVector& Point) override
		{
			return appHkApplyImpulse(Actor, Impulse, Point);
		}

		UBOOL ReadWorldFile(const TCHAR* FileName) override { return LoadPhysicsFile(FileName); }
		UBOOL ReadWorldArchive(const BYTE* Data, INT Size) override { return appReadPendingPhysics(Data, Size, TEXT("the save")); }
		void ReleasePendingWorld() override { appReleasePendingPhysics(); }
		UBOOL WriteWorldArchive(ULevel* Level, TArray<BYTE>& Out) override
		{
			UHkLevelData* Data = LevelDataOf(Level);
			if (!Data || !Data->World) return 0;
			FString Error;
			if (appWritePhysicsArchive(*Data->World, Out, Error)) return 1;
			if (GLog) GLog->Logf(TEXT("The physics world is not saved: %s"), *Error);
			Out.Empty();
			return 0;
		}
		UBOOL Exec(ULevel* Level, const TCHAR* Cmd, FOutputDevice& Ar) override { return appExecPhyskit(Level, Cmd, Ar); }
		void GameRestored(ULevel* Level) override { appHkGameRestored(Level); }
		void ReleaseLevelWorld(ULevel* Level) override
		{
			UHkLevelData* Data = LevelDataOf(Level);
			if (!Data) return;
			for (INT i = 0; i < Level->Actors.Num(); ++i)
				if (AActor* Actor = Level->Actors(i)) appHkTermBody(Actor);
			Data->SetWorld(nullptr);
			Data->RigidBodyActors.Empty();
			Data->RagdollActors.Empty();
			Data->KeyframedActors.Empty();
		}
	};

	FHkLevelPhysics GHkLevelPhysics;
	const bool GInstalled = (GLevelPhysics = &GHkLevelPhysics, true);
}
