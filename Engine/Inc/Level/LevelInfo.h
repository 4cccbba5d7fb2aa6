// ALevelInfo: the zone information that heads a level's actor list and holds
// the level-wide settings and state actors consult.
#pragma once

#include "engine/Level/NavDoorSwitch.h"
#include "engine/Level/ZoneInfo.h"

class AEAIZone;
class AVolume;
class AGameInfo;
class APawn;
class APlayerStart;
class ANavigationPoint;
class AController;
class UMeshAnimation;
class UMaterial;
class UTexture;
class UProceduralTexture;
class UWeather;
class USound;
class UEPatrolInfo;

// Patrol infos whose slots' lengths the editor works out together.
struct FSplinePathGroup
{
	TArray<UEPatrolInfo*> Patrols;
};

enum ELevelInfoFlags : DWORD
{
	LIF_WetnessOff = 0x1,
	LIF_BegunPlay = 0x2,
	// Falling pawns lose horizontal speed over time.
	LIF_FallDamping = 0x4,
	// While paused, the level still runs its main pass.
	LIF_PauseTicks = 0x8,
	// Every tick of the level is restricted.
	LIF_RestrictedTicks = 0x10,
	// Script plays no sounds.
	LIF_NoScriptSounds = 0x20,
};

// Bits of ALevelInfo::MissionFlags.
enum ELevelMissionFlags : DWORD
{
	LIM_FriendlyFire = 0x1,
};

// Bits of ALevelInfo::MapFlags: what the map allows, set when it is made.
enum ELevelMapFlags : DWORD
{
	// The map may be played co-operatively.
	LIMAP_CoopMap = 0x1,
	// The level advances by one frame although paused; cleared after every tick.
	LIMAP_StepPausedFrame = 0x2,
};

// Bits of ALevelInfo::AlarmSwitches: the level-wide rules of its AI zones' alarms.
enum ELevelAlarmSwitches : DWORD
{
	// No AI zone reacts to alarms.
	LIA_AlarmOff = 0x1,
	// Reaching the highest alarm level activates every AI zone of the level.
	LIA_Propagate = 0x2,
	// A player who raises the alarm hears no alarm sound.
	LIA_Silent = 0x4,
};

// Bits of ALevelInfo::PatternLevelFlags.
enum ELevelPatternFlags : DWORD
{
	// Set while the patterns' shared switch is off.
	LPF_SwitchOff = 0x1,
	// No NPC runs for an alarm panel.
	LPF_NoAlarmSearch = 0x2,
};

// Bits of FLevelAIGroup::GroupFlags.
enum ELevelAIGroupFlags : DWORD
{
	AIGF_Alerted = 0x1,
};

// An object an AI group uses, with the mesh triangle its standing point was found on (-2: not looked up yet).
struct FLevelGroupActor
{
	AActor* Actor = nullptr;
	INT Triangle = -2;
};

// An AI group of the level: while it is alerted, the zones its members stand
// in stay awake.
struct FLevelAIGroup
{
	DWORD GroupFlags = 0;
	TArray<APawn*> Members;
	// The objects the group uses, such as its alarm panels.
	TArray<FLevelGroupActor> Actors;
};

// An entry of the level's point list: a place NPCs take in turn (see ELevelPointFlags).
struct FLevelPoint
{
	FVector Location = FVector(0, 0, 0);
	BYTE Flags = 0;
	// The level time before which nobody takes it again.
	FLOAT NextUseTime = 0.f;
};

// Bits of FLevelPoint::Flags.
enum ELevelPointFlags : BYTE
{
	LPTF_CivilianClaim = 0x10,
};

// A volume whose darkness its light decides.
struct FLevelLightVolume
{
	AActor* Volume = nullptr;
	AActor* Light = nullptr;
};

// A way into an area volume: an actor whose place and facing lead in, and a number for the script.
struct FAreaEntrance
{
	AActor* Actor = nullptr;
	INT Data = 0;
};

// An area volume: while enabled, NPCs outside it go in by one of its entrances.
struct FLevelAreaVolume
{
	AActor* Volume = nullptr;
	UBOOL bEnabled = 1;
	TArray<FAreaEntrance> Entrances;
};

class ALevelInfo : public AZoneInfo
{
	DECLARE_CLASS(ALevelInfo, AZoneInfo, 0, Engine)
	void StaticConstructor();

	// Every animation set in memory when the game was saved, so a load brings them back.
	TArray<UMeshAnimation*> SavedAnimations;
	FLOAT LevelTime = 0.f;
	// The mission chosen for this play of the map (1..3 each) and its friendly-fire switch.
	BYTE MissionDifficulty = 1;
	BYTE MissionMode = 1;
	DWORD MissionFlags = 0;
	DWORD LevelFlags = 0;
	// The level's weather, which the level information ticks; none for a dry level.
	UWeather* Weather = nullptr;
	// Who loaded the level and with which engine.
	FString ComputerName;
	FString EngineVersion;
	FString MinNetVersion;
	DWORD MapFlags = 0;
	// The holder of the level's streamers (a UStreamer); none when the level streams nothing.
	UObject* Streamers = nullptr;
	TArray<FSplinePathGroup> SplinePathGroups;
	// The view mode a wetness-off level pushes to the viewport's effect; 3 pushes nothing.
	BYTE LevelViewMode = 3;
	AGameInfo* Game = nullptr;
	// The first of the level's player starts; each start names the next.
	APlayerStart* PlayerStartList = nullptr;
	// The first of the level's navigation points; each names the next.
	ANavigationPoint* FirstNavPoint = nullptr;
	// The first of the level's controllers; each names the next.
	AController* FirstController = nullptr;
	// Made by a map load in co-operative play.
	UObject* InteractionManager = nullptr;
	// The map allows a second local player.
	UBOOL bAllowSecondPlayer = 0;
	FString SoundMapName;
	// The camera a cut-scene looks through; bit 0 of its flags while it is
	// in use (the player then hears from his pawn).
	AActor* CinematicCamera = nullptr;
	DWORD CinematicCameraFlags = 0;
	// Bit 1: the level's sounds pass through walls (one acoustic zone, no occlusion file).
	DWORD AudioFlags = 0;
	// How much a sound path may bend round corners before the bends block it
	// all (degrees, summed over the path).
	FLOAT SoundReferenceAngle = 540.f;
	AActor* RainVolume = nullptr;
	// The light that follows the characters: how high over the first bone it
	// hangs, how far it reaches, its brightness, hue and saturation.
	FLOAT CharacterLightHeight = 0.f;
	// What the fog colour is scaled by in the distance-fade view.
	FLOAT FogScale = 1.f;
	FLOAT CharacterLightDistance = 0.f;
	BYTE CharacterLightBrightness = 0;
	BYTE CharacterLightHue = 0;
	BYTE CharacterLightSaturation = 255;
	// Length of the level's current frame (the physics scales nudges and slides by it).
	FLOAT FrameDeltaTime = 0.f;
	// Who paused the level (0: not paused).
	DWORD Pauser = 0;
	// Non-zero: a lock-step game's noise events are not heard. Every map load
	// and every loaded game start with it clear.
	INT NoiseSuppression = 0;
	// 1 makes the loud noise types 200 units louder, 3 makes them 200 quieter.
	BYTE NoiseAdjust = 0;
	// The first actor of the priority list (AActor::AddToPriorityList).
	AActor* PriorityListHead = nullptr;
	// How spot and projected lights fade along their beam: the alpha of its
	// first row, from the light (left) to the end of its radius (right).
	UTexture* FalloffTexture = nullptr;
	// The level's shared textures the render passes use by index (entry 1: the
	// default picture of a material without one); read through the render
	// interface's GetEngineTexture.
	TArray<UTexture*> EffectTextures;
	// The screen passes' settings: the scale the scaled rectangle down-sample divides its taps by,
	// and the stencil mask the glow sequence cuts from the level's mask picture (its alpha 0 marks).
	FLOAT PostDownsampleScale = 1.f;
	UTexture* PostMaskTexture = nullptr;
	// Two exposure sets of the HDR frame (the normal one, then the one of the distance-fade
	// view): adaptation time, key, a byte, eight ranges and the initial adapted luminance;
	// and the gain of the bloom.
	FLOAT PostExposure[26] = { 0.5f, 1.f, 0.f, 0.f, 0.5f, 1.f, 0.f, 1.f, 0.f, 1.f, 4.f, 0.05f, 0.5f,
		0.5f, 1.f, 0.f, 0.f, 0.5f, 1.f, 0.f, 1.f, 0.f, 1.f, 4.f, 0.05f, 0.5f };
	FLOAT PostBloomGain = 1.f;
	// The soft-shadow filter: depth scale, blur radius (in 256ths of its 256 target) and five shaping values.
	FLOAT PostSoftShadow[7] = { 1.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f };
	// The rvd view's distortion: the four weights of its glow levels, the bump scale and the
	// rotation scale of its bump map (shared texture 18), and the colour of its noise overlay
	// (shared texture 13), its bytes blue, green, red, alpha.
	FLOAT PostDistortionGlowWeights[4] = { 0.25f, 0.25f, 0.25f, 0.25f };
	FLOAT PostBumpScale = 0.f;
	FLOAT PostRotationScale = 1.f;
	DWORD PostNoiseColor = 0;
	// The vision view: its three tints (bytes blue, green, red, alpha), the strength of the noise
	// (shared texture 14) it adds, and how much blue its glow loses; and per vision index (0-2) the
	// table's two words and the strength of the view's warp.
	DWORD PostVisionTints[3] = { 0xFF40FF40u, 0xFF206020u, 0xFF80FF80u };
	FLOAT PostVisionNoise = 0.25f;
	BYTE PostVisionGlowCut = 0;
	// The glow level (0-255) the sky and the always-glowing actors draw with in a distance-fade view.
	INT DistanceFadeGlow = 0;
	struct FVisionValue
	{
		DWORD A = 0, B = 0;
		FLOAT Strength = 0.f;
	};
	FVisionValue VisionValues[3];
	// The shader-switch masks to draw once before play, as the render device imported them.
	TArray<INT> ShaderSwitchMasks;
	// The local date and time, copied in every level frame.
	INT Year = 0, Month = 0, DayOfWeek = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
	// The level's AI groups, made by the game; a destroyed member leaves its group.
	TArray<FLevelAIGroup> AIGroups;
	// The audio state a saved game carries: the kind-5 ambience that played,
	// the actors whose start sound played, the reverb effect, and the other
	// sounds that actors which keep their sound were playing (two parallel lists).
	TArray<USound*> SavedAmbientSounds;
	// Played for the shooter when a shot passes a surface of the sounding type.
	USound* PenetrationSound = nullptr;
	TArray<AActor*> SavedStartSoundActors;
	INT SavedReverbEffect = 0;
	TArray<AActor*> SavedKeptSoundActors;
	TArray<USound*> SavedKeptSounds;
	// The conversation queue, head first: its speakers, and the kinds and
	// priorities of as many of them as the two fixed lists hold.
	static constexpr INT SavedConversationSlots = 16;
	TArray<UObject*> SavedConversationSpeakers;
	BYTE SavedConversationKinds[SavedConversationSlots] = {};
	INT SavedConversationPriorities[SavedConversationSlots] = {};
	// The level's door switches, one per switchable state, found by key; and
	// the actors gliding to the pose a switch gave them.
	TArray<FNavDoorSwitch> DoorSwitches;
	TArray<FNavPendingMove> PendingMoves;
	// What the editor draws navigation meshes' triangles with.
	UMaterial* NavMeshMaterial = nullptr;

	// Every player's mission manager, in the order they were made (the game's
	// rules make them; the audio's fade-out and the HUD reach them here).
	TArray<UObject*> MissionManagers;
	// Objects the level information made and owns; an entry goes to none when its object goes.
	TArray<UObject*> OwnedObjects;

	// The alarm all the level's AI zones share: its level (0..3, only rising),
	// the zones (each enters itself as the level starts) and their switches.
	INT AlarmLevel = 0;
	TArray<AEAIZone*> AIZones;
	DWORD AlarmSwitches = 0;

	// Switches the level's behaviour patterns share with each other.
	DWORD PatternLevelFlags = 0;

	// The procedural textures drawn since the level's view last rendered them, each once.
	TArray<UProceduralTexture*> ProceduralTextures;

	// Where the pawn visibility rotation goes on in the level's chain (none: at its head).
	struct FPawnVisibilityEntry* NextVisibilityEntry = nullptr;

	// The places the NPCs look up, which the game makes as the level starts and no save keeps:
	// the points they claim in turn, the volumes a light darkens, the areas with their entrances.
	TArray<FLevelPoint> LevelPoints;
	TArray<FLevelLightVolume> LightVolumes;
	TArray<FLevelAreaVolume> AreaVolumes;
	// The volumes ragdolls float in, tried in this order; the first whose brush box meets
	// a ragdoll's bounds lifts it.
	TArray<AVolume*> FluidVolumes;
	// The flag word of the level's physics settings; PSF_NoRagdollImpulses keeps hits and
	// kicks from queueing pushes on ragdolls.
	DWORD PhysicsSettingsFlags = 0;
	enum { PSF_NoRagdollImpulses = 0x4 };
	// Whether Light has the power to shine; the game's lights answer for themselves.
	virtual UBOOL IsLightPowered(AActor* Light) { return Light != nullptr; }

	// The stored form: the reflected fields, then the door switches.
	void Serialize(FArchive& Ar) override;
	// Glides the pending moves on and advances the weather before the actor's own tick.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// Attaches the level's weather, whose presets apply from then on.
	void PostBeginPlay() override;
	void TickWeather(FLOAT DeltaSeconds);
	// Applies the first switch named Key to the mesh of its navigation-mesh
	// actor; nothing when no switch has that name. Quiet leaves actors that
	// are not doors where they stand.
	virtual void ApplyDoorSwitch(FName Key, INT Quiet);
	// Sends Label to the behaviour pattern named Pattern (the first player
	// stands in for a missing instigator). The game's rules own the patterns;
	// a level without them has none to send to.
	virtual void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) { (void)Pattern; (void)Label; (void)Instigator; }
	// Tells the level's players of an event of the level (Code 8: the alarm rose).
	virtual void NotifyPlayers(INT Code, UObject* Object) { (void)Code; (void)Object; }
	// Hooks of script's level natives that the game's level information fills in.
	virtual void MarkControllersOf(UObject* Object) { (void)Object; }
	virtual void ForwardToInterface(INT Value) { (void)Value; }
	// The NPCs' bark table, stored with the game's maps; a level without the
	// game's rules has none, and its NPCs never bark.
	virtual TArray<struct FBarkEntry>* GetBarkTable() { return nullptr; }
	// Whether every player of the game has a head set: true outside a
	// networked co-operative game (with -NET, as the main ini says).
	UBOOL IsHeadSetPresent();
	// The level information is the level's outside: zone 0, its own zone actor, no leaf.
	void SetZone(UBOOL bTest, UBOOL bForceRefresh) override;
	// A key is free unless a zone that is on already holds it (every key is free without AI zones).
	UBOOL ZoneKeyAllowed(INT Key) override;
	void ZoneKeyPairChanged(INT A, INT B) override;
	// Destroys and frees Object (none: nothing), clearing its entry in OwnedObjects.
	void DestroyOwnedObject(UObject* Object);
	// Door switches whose navigation-mesh actor did not come with the map are
	// dropped, the view mode is pushed, and in the editor the patrol slots'
	// spline lengths are worked out.
	void PostLoad() override;
	// An edit switches the streamers off, attaches the weather and pushes the view mode.
	void OnPropertiesChanged() override;
	// Writes LevelViewMode into the first viewport effect there is (wetness-off levels only).
	void PushViewMode();
	// Every controller of the level planning on Mesh plans again.
	virtual void NotifyNavMeshChanged(UObject* Mesh);
	// Each pending move takes its actor DeltaSeconds further; a finished one leaves the list.
	void AdvancePendingMoves(FLOAT DeltaSeconds);

	// Refreshes the visibility of the next pawns of the level's chain, once per full tick.
	void UpdateNextPawnVisibility();

	// The level's default physics volume, spawned on first use.
	APhysicsVolume* GetDefaultPhysicsVolume();

	UBOOL HasBegunPlay() const { return (LevelFlags & LIF_BegunPlay) != 0; }
	UBOOL IsWetnessOff() const { return (LevelFlags & LIF_WetnessOff) != 0; }
	UBOOL HasFallDamping() const { return (LevelFlags & LIF_FallDamping) != 0; }
	UBOOL IsCoopMap() const { return (MapFlags & LIMAP_CoopMap) != 0; }
	UBOOL HasFriendlyFire() const { return (MissionFlags & LIM_FriendlyFire) != 0; }
	void SetBegunPlay(UBOOL On) { SetBit(LevelFlags, LIF_BegunPlay, On); }
};
