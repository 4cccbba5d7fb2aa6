// ULevel: the loaded world. It owns the ordered actor list (level information
// first, static actors before the first dynamic one), the BSP model, the
// collision hash, the two bounding trees and the list of destroyed actors,
// and it ticks, spawns, moves and destroys actors and answers the point and
// line checks that every move and trace ends in. The queries actors call are
// virtual, so tests can stand in for them.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/HashMap.h"
#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"
#include "core/Math/CheckResult.h"
#include "core/Math/Plane.h"
#include "core/Math/Color.h"
#include "engine/World/ZoneMask.h"
#include "engine/Level/ActorTree.h"
#include "engine/Level/GeometryTree.h"
#include "engine/Level/LevelURL.h"
#include "engine/Level/NoiseTable.h"

class AActor;
class APawn;
class AController;
class APlayerController;
class ALevelInfo;
class ABrush;
class UModel;
class UViewport;
class UPlayer;
class UClass;
class UEngine;
class UStaticMesh;
class UTexture;
class FChunkStack;
class FCollisionHashBase;
class FLevelServices;

// Lets the world's geometry see the actors of levels (their cylinders, brush
// frames and materials) unless another view is installed already.
void appInstallLevelWorldHooks();

// A hit record as a query starts it: nothing hit yet.
inline FCheckResult FreshCheckResult()
{
	FCheckResult R;
	R.Time = 1.0f;
	R.Item = INDEX_NONE;
	return R;
}

// A light record of the level's light list (consulted by the lighting estimate).
struct FLevelLightRecord
{
	AActor* Light = nullptr;
	FLOAT Radius = 0.f;
	// Frustum of spot and projected lights: a point is inside when it lies on
	// the positive side of all six planes.
	FPlane Frustum[6];
};

// What each zone of a zone set contributes to ULevel::ZoneSetMask.
enum EZoneSetFlags : DWORD
{
	// The zone's activation mask (wins over the two below).
	ZSF_Activation = 0x1,
	// The zone's connectivity.
	ZSF_Connectivity = 0x2,
	// The zone's own bit (wins over its connectivity).
	ZSF_OwnZone = 0x4,
	// Every zone looking out on the sky joins the set.
	ZSF_SkyZones = 0x80,
};

// A node of the deferred-tick list (lives on the frame stack).
struct FDeferredTick
{
	AActor* Actor;
	FDeferredTick* Next;
};

class ULevelBase : public UObject
{
	DECLARE_BASE_CLASS(ULevelBase, UObject, CLASS_Abstract, Engine)

	TArray<AActor*> Actors;
	UEngine* Engine = nullptr;
	FLevelURL URL;

	explicit ULevelBase(EInternal X) : UObject(X) {}
	~ULevelBase() override;

	void Serialize(FArchive& Ar) override;
	// The stored actor count and capacity are checked against the file.
	static UBOOL SerializeActorList(FArchive& Ar, TArray<AActor*>& List);
};

class ULevel : public ULevelBase
{
	DECLARE_BASE_CLASS(ULevel, ULevelBase, 0, Engine)

	UModel* Model = nullptr;
	AActor* FirstDeleted = nullptr;
	UObject* AuxObjects[16] = {};
	DOUBLE TimeSeconds = 0.0;
	TMap<FString, FString> TravelData;
	// Declared before the noise table, which is drawn from it as the level is made.
	FLevelRandom Random;
	FNoiseTable NoiseTable{Random};
	FGeometryTree GeometryTree;
	FActorTree StaticActorTree;
	TArray<FCollisionElement*> GeometryQueryResults;
	UObject* PhysicsData = nullptr;
	SQWORD SavedFrameCounter = 0;
	INT SaveGameInts[3] = {0, 0, 0};
	// The renderer's state block that save games carry (its two count words first).
	enum { RENDERER_STATE_BYTES = 65536 };
	INT RendererStateCounts[2] = {0, 0};
	TArray<BYTE> RendererState;
	// Whether the level uses texture and static-mesh streaming.
	UBOOL bTextureStreaming = 0;
	UBOOL bStaticMeshStreaming = 0;
	TArray<AActor*> RainVolumes;
	// The head of the pawn entries whose visibility the level information refreshes in turn.
	struct FPawnVisibilityEntry* PawnVisibilityChain = nullptr;
	TArray<INT> LevelIntList;
	TArray<FLevelLightRecord> LightList;
	TArray<void*> RendererList;
	FCollisionHashBase* CollisionHash = nullptr;
	FDeferredTick* DeferredTicks = nullptr;
	// The deferred actor that ticks without waiting for its owner, to break an owner cycle.
	AActor* OwnerWaitBreak = nullptr;
	INT bInTick = 0;
	INT TickParity = 0;
	INT FirstDynamicActor = 0;
	INT MoveCount = 0;
	FZoneMask FrameZoneMask;
	FZoneMask ZoneScanMask;
	// What the level asks of the engine that made it (viewports, audio,
	// default primitive, lock-step link); none in a bare level.
	FLevelServices* Services = nullptr;
	// Lock-step play: the cleanup's synchronisation event was posted and is not answered yet.
	UBOOL bCleanupSyncPending = 0;

	// The default construction (a level being loaded).
	explicit ULevel(EInternal X);
	~ULevel() override;
	// A new world: an empty model, the level information at index 0 and the brush actor after it.
	void InitNewWorld(UEngine* InEngine, const FLevelURL& InURL, UBOOL bRootOutside);

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;

	// --- Level operations -------------------------------------------------
	virtual void Modify();
	virtual void SetActorCollision(UBOOL bEnable, UBOOL bKeepEntries = 0);
	virtual void BuildStaticActorTree();
	virtual UBOOL Tick(INT TickType, FLOAT DeltaSeconds);
	virtual void ReconcileViewports();
	virtual void DetachViewports();
	virtual INT ReservedHook(INT A, INT B) { (void)A; (void)B; return 0; }
	virtual void ShrinkModel();
	virtual void CompactActors();
	virtual UBOOL MoveActor(AActor* Actor, const FVector& Delta, const FRotator& NewRotation, FCheckResult& Hit,
		UBOOL bTest = 0, UBOOL bIgnorePawns = 0, UBOOL bIgnoreBases = 0, UBOOL bNoFail = 0);
	virtual UBOOL FarMoveActor(AActor* Actor, const FVector& DestLocation, UBOOL bTest = 0, UBOOL bNoCheck = 0, UBOOL bAttachedMove = 0);
	virtual UBOOL DestroyActor(AActor* Actor, UBOOL bNetForce = 0);
	virtual UBOOL CleanupDestroyed(UBOOL bForce);
	virtual AActor* SpawnActor(UClass* Class, FName InName, const FVector& Location, const FRotator& Rotation,
		AActor* Template = nullptr, UBOOL bNoCollisionFail = 0, UBOOL bRemoteOwned = 0,
		AActor* Owner = nullptr, APawn* Instigator = nullptr);
	virtual ABrush* SpawnBrush();
	virtual void SpawnViewActor(UViewport* Viewport);
	virtual APlayerController* SpawnPlayActor(UPlayer* Player, const FLevelURL& InURL, FString& Error, INT PlayerIndex, INT Value);
	virtual UBOOL FindSpot(AActor* SourceActor, const FVector& Extent, FVector& Location, DWORD TraceFlags);
	virtual UBOOL DropToFloor(FVector& Location, const FVector& Extent, UBOOL& bStartBlocked, DWORD TraceFlags);
	virtual UBOOL CheckEncroachment(AActor* Actor, FVector TestLocation, FRotator TestRotation, UBOOL bTouchNotify);
	virtual UBOOL SinglePointCheck(const FVector& Location, const FVector& Extent, DWORD TraceFlags, AActor* SourceActor, FCheckResult* Hit);
	virtual FCheckResult* MultiPointCheck(FChunkStack& Mem, const FVector& Location, const FVector& Extent, DWORD TraceFlags, AActor* SourceActor);
	// The special-geometry services answer from GeometryTree. The nearest
	// narrow ladder within Radius of Point copies its twelve data words
	// (number, flags, tag, the three points) into Out; 0 leaves Out untouched.
	virtual UBOOL FindNearestNarrowLadder(INT* Out, const FVector& Point, FLOAT Radius);
	virtual TArray<FCollisionElement*>& QueryGeometryTree(const FVector& Min, const FVector& Max);
	// Every element tagged Tag takes State as its switched-off bit 0x40.
	virtual void SetGeometryElementState(FName Tag, INT State);
	// Sets (On) or clears bit 0x40 of every special-geometry element named Name.
	virtual void SwitchGeometry(FName Name, UBOOL On);
	virtual UBOOL ModelFastLineCheck(const FVector& End, const FVector& Start);
	virtual UBOOL IsPenetrableHit(AActor* Actor, const FVector& Location, const FCheckResult& Hit);
	virtual UBOOL IsPointInRain(const FVector& Point);
	virtual UBOOL IsActorInRain(AActor* Actor);
	virtual FLOAT GetVisibleLightsAtPoint(const FVector& Point, TArray<AActor*>& Lights, const FColor& Ambient, AActor* Actor);
	virtual FLOAT GetLightingAtPoint(const FVector& Point, AActor* Actor, AActor* CacheActor);
	virtual UBOOL SingleLineCheck(FCheckResult& Hit, AActor* SourceActor, const FVector& End, const FVector& Start,
		DWORD TraceFlags, FVector Extent = FVector(0, 0, 0), UBOOL bSingleResult = 0, UBOOL bPlainTest = 0);
	virtual FCheckResult* MultiLineCheck(FChunkStack& Mem, const FVector& End, const FVector& Start, const FVector& Extent,
		AActor* LevelActor, DWORD TraceFlags, AActor* SourceActor, UBOOL bSingleResult = 0);
	virtual void UpdateTime(ALevelInfo* Info);

	// --- Non-virtual services ----------------------------------------------
	ALevelInfo* GetLevelInfo() const;
	void UpdateActiveZones();
	void PurgeStaticLightingCache();
	void PurgeDynamicLightingCache();
	void PostLoadGame();
	// Rebuilds RainVolumes from the actors that say they are rain volumes.
	void CollectRainVolumes();
	// Zone services, run after every load: the terrain and ocean lists of the
	// zone actors, and the masks each zone record derives (Zone 0: zones 1 and
	// up; bActorZones also folds in the actors that link themselves to zones).
	void CollectTerrains();
	void CollectOceans();
	void BuildZoneMasks(INT Zone, INT Spare, UBOOL bActorZones);
	// A set of zones: those of List, or Zone alone, or (Zone -1) every zone
	// but zone 0, each contributing what Flags ask (EZoneSetFlags).
	FZoneMask ZoneSetMask(const TArray<INT>* List, DWORD Flags, INT Zone) const;
	// What the stream-file writers store for a set of zones: the static meshes
	// and the textures seen from Mask, appended to List. ZoneScanMask holds
	// ZoneMask while a gather runs. Mode 0 asks every actor, 1 the static ones,
	// 2 the dynamic ones (every actor in the editor); textures of the model's
	// surfaces come too unless Mode is 2.
	void GatherZoneStaticMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask, const FZoneMask& ZoneMask, INT Mode);
	void GatherZoneTextures(TArray<UTexture*>& List, const FZoneMask& Mask, const FZoneMask& ZoneMask, INT Mode);
	// One zone's: seen from the zone alone, or from its activation zones and the sky zones.
	void GatherZoneStaticMeshesFor(TArray<UStaticMesh*>& List, INT Zone, INT Mode, UBOOL bZoneAlone);
	void GatherZoneTexturesFor(TArray<UTexture*>& List, INT Zone, INT Mode, UBOOL bZoneAlone);
	// Index of Actor in the list, -1 when absent.
	INT FindActorIndex(const AActor* Actor) const;
	// Pushes Actor on the deferred-tick list of this frame.
	void QueueDeferredTick(AActor* Actor);
	// The option text a login hands the game: "?"-led URL options, then
	// "?USECAMPOS=True" with that switch, within the game's option buffer.
	FString BuildLoginOptions(const FLevelURL& InURL) const;

private:
	INT TickDeferred(INT TickType, FLOAT DeltaSeconds, UBOOL bPaused);
	// Every listed actor forgets the destroyed actors before they are deleted.
	void ClearDeletedReferences();
};
