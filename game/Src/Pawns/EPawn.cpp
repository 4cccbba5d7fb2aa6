/*
 * Runs the game's characters: their defaults, per-frame work, lean, blinking, voice loops, ragdoll
 * knocks and the release and return of meshes. Tick is the hub. A culled pawn may give up its mesh
 * and does nothing more; otherwise a released mesh is put back before physics and script run, and
 * the eyes, speed samples and sounds follow. ReleaseMesh and RestoreMesh work as a pair through
 * RecyclingMesh and SavedPhysics, so the mesh must have been remembered in RecyclingMesh before it
 * is dropped.
 */
#include "game/Pawns/EPawn.h"
#include "game/Pawns/NpcControllerLink.h"
#include "game/Pawns/PawnEmotion.h"
#include "game/Pawns/PawnAnimChannels.h"
#include "../Rules/GameNativeMembers.h"

#include "core/Base/ChunkStack.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/Object/UnClass.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Clock.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/EngineServices.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Session/GameEngine.h"
#include "engine/World/Primitive.h"
#include "game/Volumes/TakeDamageEvent.h"

#include <cmath>

IMPLEMENT_CLASS(AEPawn)

namespace
{
	const UBOOL GEPawnInstalled = appInstallStaticClassAccessor(TEXT("AEPawn"), &AEPawn::StaticClass);

	// While this is off, Tick neither releases nor restores meshes.
	UBOOL GSkelMeshRecycling = 0;

	// Word B: a prop or gameplay object; the collision byte's blocking bit.
	constexpr DWORD PropActorBit = 0x8000;
	constexpr BYTE BlockingCollisionBit = 0x2;
	// Word A: carried along with the pawn while the pawn is unseen.
	constexpr DWORD MovesWithPawnBit = 0x8000000;
	// The pawn flag word's move-notify bit, cleared every tick.
	constexpr DWORD PawnMoveNotifyBit = 0x8;
	constexpr DWORD PawnMeshRestoredBit = 0x10000;
	// The third collision-response byte of a body that ragdolls knock over.
	constexpr BYTE KnockableResponse = 3;
	constexpr DWORD KnockTraceFlags = 0x10000;
	constexpr INT KnockPlayerDamageType = 0;
	constexpr INT KnockNpcDamageType = 5;
	constexpr INT KnockPropDamageType = 8;
	constexpr FLOAT UnseenTime = 0.2f;

	// Collision heights are half heights, measured from the centre. Two standing pawns of radius
	// 34 and height 84 overlap when closer than 68 units across and 168 up and down; exact contact
	// does not count.
	UBOOL CylindersOverlap(const AActor* A, const AActor* B)
	{
		const FLOAT DX = A->Location.X - B->Location.X, DY = A->Location.Y - B->Location.Y;
		const FLOAT R = A->CollisionRadius + B->CollisionRadius;
		return DX * DX + DY * DY < R * R && std::fabs(A->Location.Z - B->Location.Z) < A->CollisionHeight + B->CollisionHeight;
	}
}

void appSetSkelMeshRecycling(UBOOL bOn) { GSkelMeshRecycling = bOn != 0; }
UBOOL appIsSkelMeshRecycling() { return GSkelMeshRecycling; }

void AEPawn::StaticConstructor()
{
	// Array fields need their element count in the entry, as SpeedSamples has; without it an entry
	// stands for a single value.
	const FGameMember Members[] = {
		{GAME_MEMBER(PawnTuning), GMK_Object}, {GAME_MEMBER(Inventory), GMK_Object}, {GAME_MEMBER(PrimaryWeapon), GMK_Object},
		{GAME_MEMBER(FlashLight), GMK_Object}, {GAME_MEMBER(HandItem), GMK_Object}, {GAME_MEMBER(ActionAnimLock), GMK_Int},
		{GAME_MEMBER(AnimVariant), GMK_Int}, {GAME_MEMBER(TickMilliseconds), GMK_Float}, {GAME_MEMBER(LastSplashCheckTime), GMK_Float},
		{GAME_MEMBER(InitialPhysics), GMK_Byte}, {GAME_MEMBER(PawnFlagsA), GMK_Int}, {GAME_MEMBER(PawnFlagsB), GMK_Int},
		{GAME_MEMBER(LastSpeedSampleTime), GMK_Float}, {GAME_MEMBER(SpeedSampleIndex), GMK_Byte},
		{GAME_MEMBER(SpeedSamples), GMK_Float, PAWN_SPEED_SAMPLES}, {GAME_MEMBER(Emotion), GMK_Object},
		{GAME_MEMBER(ActorExtraFlags), GMK_Int}, {GAME_MEMBER(PawnStatus), GMK_Int}, {GAME_MEMBER(VoiceIndex), GMK_Byte},
		{GAME_MEMBER(IdleIntervalStand), GMK_Float}, {GAME_MEMBER(IdleIntervalCrouch), GMK_Float},
		{GAME_MEMBER(LastIdleTime), GMK_Float}, {GAME_MEMBER(IdleStartTime), GMK_Float}, {GAME_MEMBER(GlanceTimer), GMK_Float},
		{GAME_MEMBER(NextBlinkTime), GMK_Float}, {GAME_MEMBER(NextEyeWanderTime), GMK_Float},
		{GAME_MEMBER(EyeWanderPitch), GMK_Int}, {GAME_MEMBER(EyeWanderYaw), GMK_Int}, {GAME_MEMBER(ViewBoneIndex), GMK_Int},
		{GAME_MEMBER(ViewBone), GMK_Name}, {GAME_MEMBER(HeadBone), GMK_Name}, {GAME_MEMBER(NeckBone), GMK_Name},
		{GAME_MEMBER(SightConeAngle), GMK_Float}, {GAME_MEMBER(SightRadius), GMK_Float}, {GAME_MEMBER(SightPitchTolerance), GMK_Float},
		{GAME_MEMBER(HitClass), GMK_Byte}, {GAME_MEMBER(FootSurface), GMK_Byte}, {GAME_MEMBER(PostureClass), GMK_Byte},
		{GAME_MEMBER(TurnRate), GMK_Int}, {GAME_MEMBER(bNoIdleFidget), GMK_Int}, {GAME_MEMBER(WakeUpAnim), GMK_Name},
		{GAME_MEMBER(IdleSince), GMK_Float}, {GAME_MEMBER(LeanRate), GMK_Float}, {GAME_MEMBER(AmbientEffectTimer), GMK_Float},
		{GAME_MEMBER(ReactAnimA), GMK_Name}, {GAME_MEMBER(ReactAnimB), GMK_Name}, {GAME_MEMBER(ReactAnimC), GMK_Name},
		{GAME_MEMBER(ReactAnimD), GMK_Name}, {GAME_MEMBER(ReactAnimE), GMK_Name}, {GAME_MEMBER(ReactAnimE2), GMK_Name},
		{GAME_MEMBER(ReactFollowUpAnim), GMK_Name}, {GAME_MEMBER(LocationMarker), GMK_Object}, {GAME_MEMBER(NavMaskActor), GMK_Object},
		{GAME_MEMBER(NavMaskName), GMK_Name}, {GAME_MEMBER(PreviousLocation), GMK_Vector}, {GAME_MEMBER(PreviousRotation), GMK_Rotator},
		{GAME_MEMBER(CullFlags), GMK_Int}, {GAME_MEMBER(PawnSpeedFraction), GMK_Float}, {GAME_MEMBER(PawnMovingFraction), GMK_Float},
		{GAME_MEMBER(LocomotionStepFlags), GMK_Int}, {GAME_MEMBER(LocomotionStepGate), GMK_Float},
		{GAME_MEMBER(FootLockAlpha), GMK_Float, 2}, {GAME_MEMBER(FootLocked), GMK_Float, 2}, {GAME_MEMBER(FootReleaseA), GMK_Float, 2},
		{GAME_MEMBER(FootReleaseB), GMK_Float, 2}, {GAME_MEMBER(FootLockState), GMK_Int}, {GAME_MEMBER(FootLockEnd), GMK_Float, 2},
		{GAME_MEMBER(FootReleaseWeight), GMK_Float, 2}, {GAME_MEMBER(FootTurnLimit), GMK_Float, 2}, {GAME_MEMBER(FootSpeedLimit), GMK_Float, 2},
		{GAME_MEMBER(TwistBlendA), GMK_Float}, {GAME_MEMBER(TwistBlendB), GMK_Float}, {GAME_MEMBER(SmoothedYaw), GMK_Float},
		{GAME_MEMBER(TwistAmount), GMK_Float, 3}, {GAME_MEMBER(TwistShare), GMK_Float, 3}, {GAME_MEMBER(UpperBodyTwist), GMK_Float},
		{GAME_MEMBER(CrouchGaitStyle), GMK_Byte}, {GAME_MEMBER(RecyclingMesh), GMK_Object}, {GAME_MEMBER(SavedPhysics), GMK_Byte},
		{GAME_MEMBER(IdleAnim), GMK_Name}, {GAME_MEMBER(CrouchIdleAnim), GMK_Name}, {GAME_MEMBER(WalkAnim), GMK_Name},
		{GAME_MEMBER(CrouchWalkAnim), GMK_Name}, {GAME_MEMBER(RunAnim), GMK_Name}, {GAME_MEMBER(CrouchRunAnim), GMK_Name},
		{GAME_MEMBER(FidgetAnim), GMK_Name}, {GAME_MEMBER(CrouchFidgetAnim), GMK_Name}, {GAME_MEMBER(ProximityActor), GMK_Object}, {GAME_MEMBER(ProceduralFlags), GMK_Int},
		{GAME_MEMBER(OverlayAnim), GMK_Name}, {GAME_MEMBER(OverlayAlpha), GMK_Float}, {GAME_MEMBER(OverlayTargetAlpha), GMK_Float},
		{GAME_MEMBER(OverlayFadeRate), GMK_Float}, {GAME_MEMBER(AnimStartPhase), GMK_Float}, {GAME_MEMBER(BlendTimeOverride), GMK_Float},
		{GAME_MEMBER(ListedActors), NMK_ObjectArray, 1, UObject::StaticClass()}, {GAME_MEMBER(StatFlags), GMK_Byte},
		{GAME_MEMBER(HardLandAnim), GMK_Name}, {GAME_MEMBER(SoftLandAnim), GMK_Name}, {GAME_MEMBER(HeavyLandAnim), GMK_Name},
		{GAME_MEMBER(LandedAnim), GMK_Name}, {GAME_MEMBER(bHeavyFall), GMK_Byte},
		{GAME_MEMBER(GESide), GMK_Int}, {GAME_MEMBER(GEPointA), GMK_Vector}, {GAME_MEMBER(GEPointB), GMK_Vector},
		{GAME_MEMBER(GEDirection), GMK_Vector},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
	ViewBoneIndex = -1;
	// The step runs for the player's character; the gate lets the skeleton take its weights.
	LocomotionStepFlags = 0x1;
	LocomotionStepGate = 1.f;
	// A pawn collides with the world and with other actors.
	ActorFlags2 |= AF2_IsPawn;
	// The bits are added to those already set by the parent class, not put in their place.
	ActorFlags3 |= AF3_CollideWorld | AF3_CollideActors;
	// A standing character: a cylinder 34 wide and 2 x 84 high, eyes near its top.
	CollisionRadius = 34.f;
	CollisionHeight = 84.f;
	StandRadius = 34.f;
	StandHeight = 84.f;
	CrouchRadius = 34.f;
	// Heights are measured from the centre, so crouching shrinks the body from 168 to 112 units.
	CrouchHeight = 56.f;
	// Also from the centre: standing eyes are 64 + 84 = 148 units above the ground.
	BaseEyeHeight = 64.f;
	// The hands reach ahead of the head and the feet ahead of the soles; the
	// hanging pawn's centre stays a body length below the ledge, clear of the wall.
	GrabOffset = FVector(40.f, 0.f, 90.f);
	GrabRadius = 40.f;
	// -84 is the level of the soles for the standing height above; the two must change together.
	FeetOffset = FVector(20.f, 0.f, -84.f);
	FeetRadius = 30.f;
	LedgeHangDistance = 36.f;
	LedgeHangHeight = 96.f;
	FenceReachHeight = 100.f;
	// On a pipe or a narrow ladder the body keeps clear of it by a little more than its
	// radius, the hands at the height they reach above the head.
	PipeHangDistance = 38.f;
	PipeHandHeight = 90.f;
	LadderHangDistance = 38.f;
	LadderHandHeight = 90.f;
	HOHHangHeight = 100.f;
	ZipHangDistance = 10.f;
	ZipHangHeight = 100.f;
	ZipEndDistance = 40.f;
	GroundSpeed = 440.f;
	AccelRate = 2048.f;
	AirSpeed = 440.f;
	AirControl = 0.05f;
	JumpZ = 420.f;
	MaxFallSpeed = 1200.f;
	Health = 100;
	InitialPhysics = 1;
	TurnRate = 40000;
	LeanRate = 8000.f;
	ViewBone = FName(TEXT("B Head"));
	HeadBone = FName(TEXT("B Head"));
	NeckBone = FName(TEXT("B Neck"));
	SightConeAngle = 60.f;
	SightRadius = 3000.f;
	SightPitchTolerance = 45.f;
	IdleIntervalStand = 8.f;
	IdleIntervalCrouch = 10.f;
}

FLOAT AEPawn::GetMoveSpeedForType(INT Type)
{
	switch (Type)
	{
	case 1: return 150.f;
	case 7: return 500.f;
	case 9: return 100.f;
	case 10: return 400.f;
	// Types without a fixed speed follow GroundSpeed, so changing that field changes them too.
	default: return GroundSpeed;
	}
}

FLOAT AEPawn::RecentSpeed() const
{
	FLOAT Sum = 0.f;
	for (FLOAT S : SpeedSamples) Sum += S;
	// Divides by the full number of slots, so slots not yet written count in the average.
	return Sum / static_cast<FLOAT>(PAWN_SPEED_SAMPLES);
}

// Turns the yaw by a step of Rate * DeltaTime and keeps pitch and roll. Outside a level the field
// is written directly.
void AEPawn::TurnToward(INT Yaw, FLOAT Rate, FLOAT DeltaTime)
{
	const FRotator NewRotation(Rotation.Pitch, appTurnToward(Rate * DeltaTime, Rotation.Yaw, Yaw), Rotation.Roll);
	if (Level) SetRotation(NewRotation);
	else Rotation = NewRotation;
}

// Works out the next rotation without applying it. A carried pawn rolls at half the rate but
// levels its pitch faster, since 0.8 of the pitch is kept per call instead of 0.95.
FRotator AEPawn::ComputeBodyLean(INT TargetRoll)
{
	const UBOOL bCarried = IsInState(FName(TEXT("s_Carried")));
	const FLOAT PitchFactor = bCarried ? 0.8f : 0.95f;
	const FLOAT Rate = bCarried ? LeanRate * 0.5f : LeanRate;
	// The cast folds the roll into the signed 16-bit range: 65000 becomes -536, so a small lean to
	// the other side is stepped back through 0 and not through a whole turn.
	const INT Roll = static_cast<SWORD>(Rotation.Roll & 0xFFFF);
	const INT Stepped = appStepTowardInt(Roll, TargetRoll, Rate, LevelInfo ? LevelInfo->FrameDeltaTime : 0.f);
	// Averaging with the old roll moves it by half the step, which softens the lean: from 0 with a
	// step to 200 the result is 100. The pitch factor applies per call and does not scale with
	// frame time.
	return FRotator(appTruncToInt(Rotation.Pitch * PitchFactor), Rotation.Yaw, (Stepped + Roll) / 2);
}

void AEPawn::UpdateBodyLean(INT TargetRoll)
{
	const FRotator Lean = ComputeBodyLean(TargetRoll);
	// Set before the move so that the flag is already on while MoveActor runs. Tick clears it
	// later.
	PawnFlagsB |= PAFB_RotatedByCarrier;
	FCheckResult Hit = FreshCheckResult();
	// A move of zero length turns the pawn through the level's own movement code instead of
	// writing the field behind its back.
	if (Level) Level->MoveActor(this, FVector(0, 0, 0), Lean, Hit);
	else Rotation = Lean;
}

static void intAEPawnexecUpdateBodyLean(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, TargetRoll)
	P_FINISH
	if (AEPawn* Pawn = Cast<AEPawn>(Self)) Pawn->UpdateBodyLean(TargetRoll);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecUpdateBodyLean, 1126)

UBOOL AEPawn::IsMeshMirrored() const
{
	const USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(MeshInstance);
	return Instance && Instance->bMirrored;
}

void AEPawn::PostLoad()
{
	APawn::PostLoad();
	// Skipped during saving and loading, because a pawn whose mesh is released has a null Mesh
	// then, and copying it would wipe out the mesh RestoreMesh needs.
	if (!GIsSavingOrLoading) RecyclingMesh = Mesh;
	// A lip-sync player belongs to the session that made it; the saved reference is not ours to free.
	LipSync = nullptr;
	// The AI's package brings the two classes in; a game without it has no patterns to replace.
	UObject* BasePattern = FindObject(UClass::StaticClass(), ANY_PACKAGE, TEXT("TesseraAI.BasePattern"));
	UClass* BaseCivilian = static_cast<UClass*>(FindObject(UClass::StaticClass(), ANY_PACKAGE, TEXT("TesseraAI.BaseCivilian")));
	// Only an exact match is replaced; a pawn with a class derived from BasePattern keeps it.
	if (BasePattern && GetPatternClass() == BasePattern) SetPatternClass(BaseCivilian);
}

void AEPawn::SampleSpeed(FLOAT Now)
{
	const FLOAT Speed = Velocity.Size();
	// A moving pawn is sampled every 0.75 seconds, a still one only after 2. A stop that begins 1
	// second after the last sample and lasts half a second leaves no zero in the samples.
	if ((Speed > 0.f && Now - LastSpeedSampleTime > 0.75f) || (Speed == 0.f && Now - LastSpeedSampleTime > 2.f))
	{
		LastSpeedSampleTime = Now;
		// An index out of range writes slot 0, and the next line resets it to 0, so a bad value
		// cannot reach past the array.
		SpeedSamples[SpeedSampleIndex < PAWN_SPEED_SAMPLES ? SpeedSampleIndex : 0] = Speed;
		SpeedSampleIndex = static_cast<BYTE>(SpeedSampleIndex + 1 >= PAWN_SPEED_SAMPLES ? 0 : SpeedSampleIndex + 1);
	}
}

// Handles held-shut eyes, timed blinks and the wandering gaze, each under its own flag, so a pawn
// without the flags does nothing here.
void AEPawn::TickEyes(FLOAT Now)
{
	// Shut eyes are held shut every frame; a blink's lids fade back open by themselves.
	if (PawnFlagsA & PAFA_EyesShut) Blink();
	if ((PawnFlagsA & PAFA_Blinking) && NextBlinkTime < Now && PawnTuning)
	{
		// Three seconds is used when the tuning object's class has no BlinkInterval property, or
		// when the property would end outside the object.
		FLOAT BlinkBase = 3.f;
		if (UProperty* P = PawnTuning->GetClass()->FindProperty(TEXT("BlinkInterval")))
			if (P->Offset + static_cast<INT>(sizeof(FLOAT)) <= PawnTuning->GetClass()->GetInstanceSize())
				BlinkBase = *reinterpret_cast<const FLOAT*>(reinterpret_cast<const BYTE*>(PawnTuning) + P->Offset);
		// The random part runs from -2 to 2, so with a base of 3 the next blink comes 1 to 5
		// seconds from now.
		NextBlinkTime = Now + BlinkBase + (appFrand() - 0.5f) * 4.f;
		Blink();
	}
	if ((PawnFlagsA & PAFA_EyeWander) && NextEyeWanderTime < Now)
	{
		// The remainder runs from 0 to 9, so the factor is -5 to 4: pitch lies between -3000 and
		// 2400 and yaw between -1000 and 800.
		EyeWanderPitch = (appSafeMod(appRand(), 10) - 5) * 600;
		EyeWanderYaw = (appSafeMod(appRand(), 10) - 5) * 200;
		NextEyeWanderTime = Now + 2.f * appFrand() + 0.5f;
	}
	// Applied on each tick, not only when a new direction is drawn, and left out while the eyes
	// are shut.
	if ((PawnFlagsA & PAFA_EyeWander) && !(PawnFlagsA & PAFA_EyesShut)) ApplyEyeWander();
}

UBOOL AEPawn::IsPatternBusy()
{
	DWORD Flags = 0;
	return Controller && GetControllerPatternFlags(Flags) && (Flags & NPF_Busy);
}

UBOOL AEPawn::HasActiveUpperBodyChannels() const
{
	return FPawnAnimChannels(GetSkelInstance()).IsCrossFading();
}

// Keeps at most one loop wanted at a time: none when alert or busy, the ambient one when well, the
// downed one otherwise. The loop that no longer fits gets its stop event before the other starts.
void AEPawn::TickVoiceLoops()
{
	UAudioSubsystem* Audio = GTheEngine ? GTheEngine->Audio : nullptr;
	if (!Audio || HasPlayerFlag()) return;
	DWORD Pattern = 0;
	const UBOOL bPattern = GetControllerPatternFlags(Pattern);
	// A controller without readable pattern flags ends the update. With no controller Pattern
	// stays 0 and the update goes on, so such a pawn can still play its loops.
	if (Controller && (!bPattern || (Pattern & NPF_NoVoiceLoops))) return;
	if (!DownedLoopSound && !AmbientLoopSound) return;
	// A null sound counts as not playing and is not started, so the branches below need no tests
	// of their own.
	auto Playing = [&](USound* Sound) { return Sound && Audio->IsPlaying(this, Sound); };
	auto Play = [&](USound* Sound) { if (Sound) appActorPlaySound(this, Sound, 0); };
	if (Pattern & (NPF_Alert | NPF_Busy))
	{
		// An alerted character falls silent: each loop that plays gets its stop event.
		if (Playing(AmbientLoopSound)) Play(AmbientLoopStopSound);
		if (Playing(DownedLoopSound)) Play(DownedLoopStopSound);
	}
	else if (Health > 0 && !(PawnFlagsA & PAFA_DownedLoop))
	{
		// Leaves at once when the right loop is running; otherwise it would start again each tick.
		if (Playing(AmbientLoopSound)) return;
		if (Playing(DownedLoopSound)) Play(DownedLoopStopSound);
		Play(AmbientLoopSound);
	}
	else
	{
		if (Playing(DownedLoopSound)) return;
		if (Playing(AmbientLoopSound)) Play(AmbientLoopStopSound);
		Play(DownedLoopSound);
	}
}

// Lets a fast ragdoll hurt the characters it falls on and the props it touches. It needs a speed
// above 100 units per second and a level with a collision hash.
void AEPawn::RagdollKnock()
{
	const FLOAT Speed = Velocity.Size();
	if (!(Speed > 100.f) || !Level || !Level->CollisionHash) return;
	const FVector Dir = Velocity.SafeNormal();
	// The overlap links are taken from GMem, and the mark gives that memory back on leaving the
	// function.
	FScopedStackMark Mark(GMem);
	// The actors are copied out before any damage is raised, because damage events can change the
	// level. Adding them uniquely means an actor listed twice is struck once.
	TArray<AActor*> Listed;
	for (FActorLink* Link = Level->CollisionHash->ActorOverlapCheck(GMem, Location, FVector(CollisionRadius, CollisionRadius, CollisionHeight + 10.f));
		 Link; Link = Link->Next)
		if (Link->Actor && Link->Actor != this) Listed.AddUniqueItem(Link->Actor);
	for (INT i = 0; i < Listed.Num(); ++i)
	{
		AActor* Other = Listed(i);
		// An earlier knock in this loop may have destroyed the actor.
		if (Other->IsPendingDelete()) continue;
		FTakeDamageParms P;
		P.Instigator = this;
		P.HitLocation = Location;
		P.HitNormal = -Dir;
		if (Other->HasFlag2(PawnAIActorBit) && Other->ChannelResponse[2] == KnockableResponse)
		{
			APawn* OtherPawn = Cast<APawn>(Other);
			// The ragdoll must come from above: for a victim with height 84, the ragdoll's centre
			// has to be more than 42 units over the victim's centre.
			if (Speed > 150.f && CylindersOverlap(this, Other) && Other->Location.Z + Other->CollisionHeight / 2.f < Location.Z)
			{
				// Half the current health in whole numbers: 100 gives 50, 51 gives 25 and 1 gives
				// 0, so this amount stays below the health of a living victim.
				P.Damage = OtherPawn ? OtherPawn->Health / 2 : 0;
				P.Momentum = Dir * 2000.f;
				P.DamageType = Other->HasFlag2(AF2_IsPlayerPawn) ? KnockPlayerDamageType : KnockNpcDamageType;
				P.ExtraFlag = 1;
				appRaiseTakeDamage(Other, P);
			}
		}
		else if (Other->HasFlag2(PropActorBit) && (Other->ColType & BlockingCollisionBit) && CollisionHeight != StandHeight)
		{
			// A point check answers 0 on contact: the knock needs the pawn's cylinder to touch the prop.
			UBOOL bFlag = 0;
			UPrimitive* Primitive = Other->GetCollisionPrimitiveFor(this, KnockTraceFlags, bFlag);
			FCheckResult Hit = FreshCheckResult();
			if (Primitive && Primitive->PointCheck(Hit, Other, Location, FVector(CollisionRadius, CollisionRadius, CollisionHeight), 0) == 0)
			{
				P.Damage = 2000;
				P.Momentum = Dir * 200.f;
				P.DamageType = KnockPropDamageType;
				appRaiseTakeDamage(Other, P);
			}
		}
	}
}

void AEPawn::ReleaseWhenAllowed()
{
	// Recycling is for AI characters that still have both mesh and instance, outside the editor.
	// Tick calls this on each culled frame, so these tests also stop repeated work once the mesh
	// is gone.
	if (!GSkelMeshRecycling || GIsEditor || !Mesh || !MeshInstance || !HasAIFlag()) return;
	if (PawnFlagsA & (PAFA_NoRecyclingA | PAFA_NoRecyclingB)) return;
	// A character carried by the player keeps its mesh.
	if (Base && Base->HasFlag2(AF2_IsPlayerPawn)) return;
	SetDormant(1);
	ReleaseMesh();
}

void AEPawn::ReleaseMesh()
{
	if (!Mesh) return;
	// Physics must be saved before it is cleared. The test for a null Mesh above keeps a second
	// call from replacing the saved mode with 0.
	SavedPhysics = Physics;
	Physics = 0;
	if (MeshInstance)
	{
		// The field is cleared before the delete, so code reached from the destructor finds no
		// half-destroyed instance on the pawn.
		UMeshInstance* Instance = MeshInstance;
		MeshInstance = nullptr;
		delete Instance;
	}
	Mesh = nullptr;
	RenderBlock1 = nullptr;
}

// Undoes ReleaseMesh: it does nothing if a mesh is present, if the draw type is not 2 or if no
// mesh was remembered. A new instance is requested, as the old one was deleted, so its animation
// state does not come back.
void AEPawn::RestoreMesh()
{
	if (Mesh || DrawType != 2 || !RecyclingMesh) return;
	Mesh = RecyclingMesh;
	MeshInstance = Mesh->MeshGetInstance(this);
	if (MeshInstance) PawnFlags |= PawnMeshRestoredBit;
	Physics = SavedPhysics;
}

UBOOL AEPawn::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// Cleared first, so a culled pawn reports no time spent.
	TickMilliseconds = 0.f;
	// A culled pawn runs nothing else this frame: no script, no physics, no animation.
	if (IsCulled())
	{
		ReleaseWhenAllowed();
		return 1;
	}
	// Comes after the culling test and before the physics and the parent's tick, so they run with
	// the mesh and saved physics mode back in place.
	if (GSkelMeshRecycling && !GIsEditor && !MeshInstance && RecyclingMesh && HasAIFlag()) RestoreMesh();
	if (Physics == PHYS_PawnRagdoll) RagdollKnock();
	// Stored before the parent's tick moves the pawn, so the pair holds the state at the start of
	// the frame.
	PreviousLocation = Location;
	PreviousRotation = Rotation;
	// A 0 from the parent ends the frame here, and the steps below are skipped.
	if (!APawn::Tick(DeltaSeconds, TickType)) return 0;
	// Feeds the position after the move into the network checksum.
	appEngineServices().Network->AddActorChecksum(GetName(), Location.X, Location.Y, Location.Z);
	appPawnFootsteps(this, Footsteps);
	// The measured span covers attachments, emotion and eyes; the parent's tick, speed samples and
	// voice loops fall outside it.
	const DOUBLE Started = appSeconds();
	const FLOAT Now = LevelInfo ? LevelInfo->LevelTime : 0.f;
	// Unseen NPCs carry their flagged attachments with a cheap far move instead of the bones.
	if (!HasPlayerFlag() && Controller && Level && Now - LastRenderTime > UnseenTime)
	{
		// Half the collision height above the centre, 42 units for a standing pawn, stands in for
		// the bone positions.
		const FVector Spot = Location + FVector(0.f, 0.f, CollisionHeight / 2.f);
		for (INT i = 0; i < Attached.Num(); ++i)
			if (Attached(i) && Attached(i)->HasFlag1(MovesWithPawnBit)) Level->FarMoveActor(Attached(i), Spot, 0, 1, 1);
	}
	// Cleared after the parent's tick, so code that runs inside that tick still sees the bits set
	// since the last one.
	PawnFlagsB &= ~PAFB_RotatedByCarrier;
	PawnFlags &= ~PawnMoveNotifyBit;
	if (FPawnEmotion* Face = appInterfaceOf<FPawnEmotion>(Emotion)) Face->TickEmotion(DeltaSeconds);
	if (!GIsEditor) TickEyes(Now);
	TickMilliseconds = static_cast<FLOAT>((appSeconds() - Started) * 1000.0);
	SampleSpeed(Now);
	TickVoiceLoops();
	return 1;
}

void AEPawn::PostTick(FLOAT DeltaSeconds)
{
	// The effects are reset once, in the frame the timer runs out; after that the timer is no
	// longer above 0.
	if (AmbientEffectTimer > 0.f)
	{
		AmbientEffectTimer -= DeltaSeconds;
		if (AmbientEffectTimer <= 0.f)
			for (FPawnAmbientEffect& Effect : AmbientEffects) Effect = FPawnAmbientEffect();
	}
	// Must match the parameter list of the script event, which runs before the lip sync and the
	// parent's own post tick.
	struct { FLOAT DeltaTime; } Parms{DeltaSeconds};
	RaiseEvent(FName(TEXT("SpecialTick")), &Parms);
	TickLipSync(DeltaSeconds);
	APawn::PostTick(DeltaSeconds);
}

void AEPawn::PostBeginPlay()
{
	APawn::PostBeginPlay();
	for (INT i = 0; i < Attachments.Num(); ++i)
	{
		FPawnAttachment& A = Attachments(i);
		if (!A.AccessoryClass && !A.PlacedAccessory) continue;
		// An accessory placed in the level takes precedence; one is spawned from the class only
		// when none was placed.
		A.InUse = A.PlacedAccessory;
		if (!A.InUse && Level) A.InUse = Level->SpawnActor(A.AccessoryClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
		// Only the game's accessories attach themselves; anything else is left unused.
		UClass* AccessoryClass = appGetStaticClass(TEXT("AEAccessory"));
		if (A.InUse && (!AccessoryClass || !A.InUse->IsA(AccessoryClass))) A.InUse = nullptr;
	}
	// The ragdoll the pawn falls as is a physics object of the physics library, reached by class name.
	if (!GIsEditor && !PhysicsObject)
		if (UClass* Ragdoll = appGetStaticClass(TEXT("UEHkSkeletalSystem"))) PhysicsObject = UObject::ConstructObject(Ragdoll, GetOuter());
	SetPhysics(InitialPhysics);
	GiveDefaultLightSamples();
	if (Mesh)
	{
		// The instance is made first, then topped up with zeroed channels to
		// PAWN_MIN_ANIM_CHANNELS, and last posed. Channels already there are kept.
		MeshInstance = Mesh->MeshGetInstance(this);
		if (USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(MeshInstance))
			if (Instance->Channels.Num() < PAWN_MIN_ANIM_CHANNELS) Instance->Channels.AddZeroed(PAWN_MIN_ANIM_CHANNELS - Instance->Channels.Num());
		// Bones asked for before the first draw (sockets, sight, attachments) stand in this pose.
		if (MeshInstance) MeshInstance->BuildPose(this, nullptr, nullptr, 0, 0, 0);
	}
}

UBOOL AEPawn::IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask)
{
	// The displays get the frame only when the pawn passes the parent's test.
	if (!APawn::IsInVisibleZones(Frame, ZoneMask)) return 0;
	PassFrameToDisplays(Frame);
	return 1;
}

UBOOL AEPawn::IsInVisibleZones(const BYTE* LeafMask, INT LeafCount, UObject* Frame)
{
	// Without a leaf mask the zone version decides, with no zone mask given.
	if (!LeafMask) return AEPawn::IsInVisibleZones(Frame, nullptr);
	UBOOL bAny = 0;
	for (INT i = 0; i < Leaves.Num() && !bAny; ++i)
	{
		const INT Leaf = Leaves(i);
		// LeafCount counts bytes of the mask, eight leaves to each. Leaf 13 is bit 5 of byte 1.
		// The range test comes first so that a bad leaf number is not used as an index.
		bAny = Leaf >= 0 && Leaf < LeafCount * 8 && (LeafMask[Leaf >> 3] & (1 << (Leaf & 7)));
	}
	if (!bAny) return 0;
	// A recycled character is tested with its mesh put back for the call, and counts as seen.
	if (!Mesh && RecyclingMesh)
	{
		Mesh = RecyclingMesh;
		// Called for its side effects; the answer is dropped, because the leaf test has already
		// found the pawn visible.
		APawn::IsInVisibleZones(Frame, nullptr);
		Mesh = nullptr;
	}
	PassFrameToDisplays(Frame);
	return 1;
}

void AEPawn::PassFrameToDisplays(UObject* Frame)
{
	// Attachments without a display object, or with one that is not an actor, are passed over.
	for (INT i = 0; i < Attachments.Num(); ++i)
		if (AActor* Display = Cast<AActor>(Attachments(i).DisplayObject)) Display->NotifyAttachedList(Frame);
}
