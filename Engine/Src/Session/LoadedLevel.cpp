/*
 * Wraps a loaded level for the engine: it keeps the engine's record of the level in step with the
 * level information actor, drives the tick and the streamers, and answers queries about map and
 * players. Refresh reconciles the record Info, its shadow Seen and the actor, and Tick calls it
 * before and after the level runs so that changes from either side carry over. The constructor
 * hooks the engine and the services into the level, and the destructor unhooks the services.
 * Player movement is folded into a digest that is logged when the level is left.
 */
#include "engine/Session/LoadedLevel.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/Level/Info.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Streamer.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Base/OutputDevice.h"

namespace
{
	// Refresh copies the flags between the two enumerations by plain value, so the numbers have to
	// agree.
	static_assert(INT(LEVELMAP_CoopMap) == INT(LIMAP_CoopMap) && INT(LEVELMAP_StepPausedFrame) == INT(LIMAP_StepPausedFrame), "one set of map flags");

	// A value the engine changed since the last look is the actor's from now on; then both read the actor's.
	template <class TEngine, class TActor> void LoadedLevelMirror(TEngine& Engine, TEngine& Seen, TActor& Actor)
	{
		// With Seen and Actor at 1 and Engine set to 2, the actor becomes 2 and all three end at
		// 2. If a script then sets the actor to 3, Engine still equals Seen and all three become
		// 3. When both sides changed, the engine's value wins.
		if (!(Engine == Seen)) Actor = static_cast<TActor>(Engine);
		// Reading back from the actor keeps the value as the actor's type holds it, so a narrowing
		// conversion does not look like a new engine change next time.
		Engine = Seen = static_cast<TEngine>(Actor);
	}
}

FLoadedLevel::FLoadedLevel(ULevel* InLevel, UEngine* InEngine) : Level(InLevel), Engine(InEngine), Services(InEngine)
{
	Connect();
	Refresh();
}

FLoadedLevel::~FLoadedLevel()
{
	LogPlayersLeft();
	// The level may outlive this wrapper until the next collection: it must not keep services that are gone.
	if (Level && Level->Services == &Services) Level->Services = nullptr;
}

void FLoadedLevel::LogPlayersLeft()
{
	if (!GLog || !Level) return;
	// PlayerStarts is filled by LinkPlayerStarts; while it is empty, the distance is logged as
	// 0.0.
	const APlayerStart* Start = PlayerStarts.Num() ? PlayerStarts(0) : nullptr;
	for (INT i = 0; i < NumPlayerControllers(); ++i)
	{
		const APlayerController* PC = Cast<APlayerController>(GetPlayerController(i));
		if (!PC || !PC->Pawn) continue;
		const FVector At = PC->Pawn->Location;
		GLog->Logf(TEXT("The map %s is left with player %i at (%.1f, %.1f, %.1f), %.1f units from the first player start"), GetMapName(), i,
			At.X, At.Y, At.Z, Start ? (At - Start->Location).Size() : 0.0f);
	}
	// Two runs with the same player movement log the same tick count and digest, so the line can
	// be compared between runs.
	if (PathTicks) GLog->Logf(TEXT("The players' path on map %s over %i ticks has the digest %08X"), GetMapName(), PathTicks, PathDigest);
}

void FLoadedLevel::FoldPlayerPaths()
{
	if (!Level) return;
	// The players in actor-list order, as they are numbered.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		const APlayerController* PC = Cast<APlayerController>(Level->Actors(i));
		if (!PC || PC->IsPendingDestroy() || !PC->Pawn) continue;
		const APawn* P = PC->Pawn;
		// The raw bytes are hashed, so a difference in the last bit of one float changes the
		// digest, and 0.0 and -0.0 count as different.
		const FLOAT Floats[] = {P->Location.X, P->Location.Y, P->Location.Z, P->Velocity.X, P->Velocity.Y, P->Velocity.Z};
		const INT Turn[] = {P->Rotation.Pitch, P->Rotation.Yaw, P->Rotation.Roll};
		// The digest so far goes in as the starting value, so the order of players, ticks and
		// these two calls is part of the result. Changing it makes new digests incomparable with
		// old ones.
		PathDigest = appCrcBytes(Floats, sizeof(Floats), PathDigest);
		PathDigest = appCrcBytes(Turn, sizeof(Turn), PathDigest);
	}
	// Counts ticks in which no player had a pawn as well.
	++PathTicks;
}

void FLoadedLevel::Connect()
{
	if (!Level) return;
	Level->Engine = Engine;
	Level->Services = &Services;
}

ALevelInfo* FLoadedLevel::GetActorInfo() const
{
	return Level ? Level->GetLevelInfo() : nullptr;
}

void FLoadedLevel::Refresh()
{
	ALevelInfo* Actor = GetActorInfo();
	// A non-null actor also proves that Level is set, which the streaming reads at the end rely
	// on.
	if (!Actor) return;
	Info.LevelTime = Actor->LevelTime;
	// Only this bit follows the actor; the other bits of StateFlags keep what they held.
	Info.StateFlags = Actor->HasBegunPlay() ? (Info.StateFlags | LEVEL_BegunPlay) : (Info.StateFlags & ~LEVEL_BegunPlay);
	LoadedLevelMirror(Info.MissionDifficulty, Seen.MissionDifficulty, Actor->MissionDifficulty);
	LoadedLevelMirror(Info.MissionMode, Seen.MissionMode, Actor->MissionMode);
	LoadedLevelMirror(Info.PausedBy, Seen.PausedBy, Actor->Pauser);
	LoadedLevelMirror(Info.MapFlags, Seen.MapFlags, Actor->MapFlags);
	LoadedLevelMirror(Info.InteractionManager, Seen.InteractionManager, Actor->InteractionManager);
	LoadedLevelMirror(Info.AllowSecondPlayer, Seen.AllowSecondPlayer, Actor->bAllowSecondPlayer);
	LoadedLevelMirror(Info.SoundMapName, Seen.SoundMapName, Actor->SoundMapName);
	Info.TextureStreaming = Level->bTextureStreaming;
	Info.StaticMeshStreaming = Level->bStaticMeshStreaming;
}

// Rebuilds the list from scratch. The first living start in actor order is handed to the level
// information and also serves as the reference point in LogPlayersLeft.
INT FLoadedLevel::LinkPlayerStarts()
{
	PlayerStarts.Empty();
	ALevelInfo* Actor = GetActorInfo();
	if (!Actor) return 0;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (APlayerStart* Start = Cast<APlayerStart>(Level->Actors(i)); Start && !Start->IsPendingDestroy()) PlayerStarts.AddItem(Start);
	Actor->PlayerStartList = PlayerStarts.Num() ? PlayerStarts(0) : nullptr;
	return PlayerStarts.Num();
}

void FLoadedLevel::AdoptActors()
{
	// This local is the level information actor and hides the member Info, which is the engine's
	// own record.
	ALevelInfo* Info = GetActorInfo();
	if (!Info) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AActor* A = Level->Actors(i))
		{
			// A player carried over from the previous level keeps the level it plays in.
			if (APlayerController* Player = Cast<APlayerController>(A); Player && (Player->ShowFlags & SHOW_KeepLevelOnLoad)) continue;
			A->Level = Level;
			A->LevelInfo = Info;
		}
}

// The reference is to the live record: a write to a mirrored field reaches the actor at the next
// Refresh, while a write to LevelTime is overwritten by it.
FEngineLevelInfo& FLoadedLevel::GetLevelInfo()
{
	Refresh();
	return Info;
}

const TCHAR* FLoadedLevel::GetMapName()
{
	return Level ? *Level->URL.Map : TEXT("");
}

DOUBLE FLoadedLevel::GetTimeSeconds()
{
	return Level ? Level->TimeSeconds : 0.0;
}

void FLoadedLevel::Tick(INT TickType, FLOAT DeltaSeconds)
{
	// The level reads the pause from its information actor.
	Refresh();
	if (Level) Level->Tick(TickType, DeltaSeconds);
	// The streamers follow the zones the cameras reported during this tick.
	if (UStreamer* Holder = GetStreamer()) Holder->Tick(-1);
	// Brings what the level changed during its tick, such as the time or the pause, into the
	// engine's record.
	Refresh();
	FoldPlayerPaths();
}

// Although const, this may attach the holder to the level on the way.
UStreamer* FLoadedLevel::GetStreamer() const
{
	ALevelInfo* LevelInfo = GetActorInfo();
	UStreamer* Holder = LevelInfo ? Cast<UStreamer>(LevelInfo->Streamers) : nullptr;
	// Nothing stored says whose the holder is: it is this level's once the level runs.
	if (Holder && Holder->Level != Level) Holder->AttachLevel(Level);
	return Holder;
}

void FLoadedLevel::UpdateStreamers(UViewport* Viewport)
{
	UStreamer* Holder = GetStreamer();
	if (!Holder || !Viewport) return;
	AActor* Viewer = Cast<AActor>(Viewport->Actor);
	// Before the first tick the streamers open around the viewer's zone; without a viewer they wait.
	Holder->Update(Viewport->RenderInterface, Viewer ? Viewer->Region.ZoneNumber : -1, appFrameSeconds());
}

UBOOL FLoadedLevel::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	// The level's own commands are its physics world's.
	return Level && GLevelPhysics && GLevelPhysics->Exec(Level, Cmd, Ar);
}

UObject* FLoadedLevel::GetGameRules()
{
	ALevelInfo* Actor = GetActorInfo();
	return Actor ? Actor->Game : nullptr;
}

// Uses the same test and order as GetPlayerController, so the indices from 0 to the count minus 1
// each find a controller.
INT FLoadedLevel::NumPlayerControllers()
{
	INT Count = 0;
	if (Level)
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && !A->IsPendingDestroy() && A->IsA(APlayerController::StaticClass())) ++Count;
	return Count;
}

UObject* FLoadedLevel::GetPlayerController(INT Index)
{
	// Index drops only at an actor that passed the tests before it, so the order of the conditions
	// matters. Asked for 1, the first controller finds 1 and lowers it to 0, and the second finds
	// 0 and is returned.
	if (Level && Index >= 0)
		for (INT i = 0; i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && !A->IsPendingDestroy() && A->IsA(APlayerController::StaticClass()) && Index-- == 0) return A;
	return nullptr;
}

UObject* FLoadedLevel::GetLevelPackage()
{
	return Level ? Level->GetOuter() : nullptr;
}

UObject* FLoadedLevel::GetLevelObject()
{
	return Level;
}

FLOAT FLoadedLevel::Noise(FLOAT X)
{
	return Level ? Level->NoiseTable.Evaluate(X) : 0.f;
}
