/*
 * Runs a sprinkler from idle through running to stopped, wetting the actors it touches and making
 * noise for the AI. StartSprinkler accepts an idle sprinkler alone and StopSprinkler leaves it
 * stopped, so a stopped one refuses another start. While it runs, Tick refreshes the wetness of
 * the Touching list and then corrects that list for the actors named in WettableActors.
 * SetActorWet is the gate for entering the rain, and GetWetnessFor gives the fall-off towards the
 * edge.
 */
#include "gameplay/Objects/Sprinkler.h"

#include "../GameplayNatives.h"
#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Weather.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Names/TesseraNames.h"
#include "gameplay/Objects/AINoise.h"
#include "gameplay/Objects/SmallGameplayClasses.h"

#include <algorithm>
#include <cmath>
#include <set>

IMPLEMENT_CLASS(AESprinkler)

namespace
{
	const UBOOL GSprinklerInstalled = appInstallStaticClassAccessor(TEXT("AESprinkler"), &AESprinkler::StaticClass);

	// The sprinkler's rain is dry, falling, then done, by its weather's first three states.
	enum { RainIdle = 0, RainRunning = 1, RainStopped = 2 };
	constexpr INT RainStoppedFlag = 0x1;

	// Height is left out, and the distance stays squared so that callers can compare it with a
	// squared radius without a root.
	FLOAT FlatDistanceSquared(const FVector& A, const FVector& B)
	{
		const FLOAT X = A.X - B.X, Y = A.Y - B.Y;
		return X * X + Y * Y;
	}

	// The sounds the level information's script holds for every sprinkler of the map.
	USound* LevelSprinklerSound(ALevelInfo* Info, const TCHAR* Name)
	{
		USound* const* Slot = appScriptMemberSlot<USound*>(Info, Name, UObjectProperty::StaticClass());
		return Slot ? *Slot : nullptr;
	}

	UAudioSubsystem* Audio() { return GTheEngine ? GTheEngine->Audio : nullptr; }
}

#define SPRINKLER_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

// The C++ members are bound to script properties by name and offset, so renaming one here also
// renames what scripts and saved defaults refer to.
void AESprinkler::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SPRINKLER_MEMBER(Rain), NMK_Object, 1, UWeather::StaticClass()},
		{SPRINKLER_MEMBER(NextSprinkler), NMK_Object, 1, AESprinkler::StaticClass()},
		{SPRINKLER_MEMBER(Nozzle), NMK_Object, 1, AActor::StaticClass()},
		{SPRINKLER_MEMBER(Effect2Values), NMK_Float, 2},
		{SPRINKLER_MEMBER(Effect1Values), NMK_Float, 2},
		{SPRINKLER_MEMBER(RainValue), NMK_Float},
		{SPRINKLER_MEMBER(WettableActors), NMK_ObjectArray, 1, AActor::StaticClass()},
		{SPRINKLER_MEMBER(EdgeWidth), NMK_Float},
		{SPRINKLER_MEMBER(EdgeScale), NMK_Float},
		{SPRINKLER_MEMBER(WetFadeTime), NMK_Float},
		{SPRINKLER_MEMBER(SprinklerState), NMK_Byte},
		{SPRINKLER_MEMBER(Activator), NMK_Object, 1, AActor::StaticClass()},
		{SPRINKLER_MEMBER(WaterEffect1), NMK_Object, 1, AEScalingActor::StaticClass()},
		{SPRINKLER_MEMBER(WaterEffect2), NMK_Object, 1, AEScalingActor::StaticClass()},
		{SPRINKLER_MEMBER(WaterMesh1), NMK_Object, 1, UStaticMesh::StaticClass()},
		{SPRINKLER_MEMBER(WaterMesh2), NMK_Object, 1, UStaticMesh::StaticClass()},
		{SPRINKLER_MEMBER(SprayEmitter), NMK_Object, 1, AActor::StaticClass()},
		{SPRINKLER_MEMBER(SprayEmitterClass), NMK_Object, 1, UClass::StaticClass()},
		{SPRINKLER_MEMBER(EffectOffset), NMK_Vector},
		{SPRINKLER_MEMBER(StartSound), NMK_Object, 1, USound::StaticClass()},
		{SPRINKLER_MEMBER(StopSound), NMK_Object, 1, USound::StaticClass()},
		{SPRINKLER_MEMBER(AlarmTimer), NMK_Float},
		{SPRINKLER_MEMBER(SprinklerOptions), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Static actors and those being deleted are refused; of the rest, pawns and gameplay objects can
// get wet.
UBOOL AESprinkler::Wettable(AActor* A) const
{
	return A && !A->IsPendingDelete() && !A->HasFlag1(AF1_Static) && (A->IsPawnActor() || A->IsA(AEGameplayObject::StaticClass()));
}

// Dryness is 0 up to CollisionRadius - EdgeWidth and then rises across the edge band. With a
// radius of 300, a width of 100 and a scale of 1, an actor 250 away gets (250 - 200) / 100 = 0.5,
// and from 300 outwards it is 1. Either output pointer may be null.
void AESprinkler::GetWetnessFor(AActor* Other, FLOAT* OutDryness, FLOAT* OutTime) const
{
	if (OutTime) *OutTime = WetFadeTime;
	if (!OutDryness) return;
	*OutDryness = 0.f;
	// Without an actor the answer stays at fully wet, the 0 written just above.
	if (!Other) return;
	const FLOAT D2 = FlatDistanceSquared(Location, Other->Location);
	const FLOAT Inner = CollisionRadius - EdgeWidth;
	// A band without width has no fall-off: inside is fully wet.
	if (!(EdgeWidth > 0.f) || !(D2 > Inner * Inner) || Inner < 0.f) return;
	const FLOAT X = (std::sqrt(D2) - Inner) / EdgeWidth * EdgeScale;
	*OutDryness = std::isfinite(X) ? std::clamp(X, 0.f, 1.f) : 0.f;
}

void AESprinkler::WetTouchingActors()
{
	if (!IsRunning()) return;
	// Works on a copy, so a change to Touching during the loop cannot shift the entries being
	// walked.
	const TArray<AActor*> Now = Touching;
	for (INT i = 0; i < Now.Num(); ++i)
	{
		AActor* A = Now(i);
		if (!Wettable(A)) continue;
		FLOAT Dry = 0.f, Time = 0.f;
		GetWetnessFor(A, &Dry, &Time);
		// The fade starts again from the value it has now, so wetness does not jump when the actor
		// moves within the edge band. A dryness of 0.25 gives a target of 0.75.
		A->WetnessFade.Init(A->WetnessFade.GetValue(), 1.f - Dry, Time, 0.f);
	}
}

// Tests the listed actors against the cylinder directly and edits Touching by hand, so they get
// wet or dry without a touch from the collision code. Both limits are strict: an actor exactly on
// the radius is outside.
void AESprinkler::UpdateWettableActors()
{
	if (!IsRunning()) return;
	for (INT i = 0; i < WettableActors.Num(); ++i)
	{
		AActor* A = WettableActors(i);
		if (!A || A->IsPendingDelete()) continue;
		A->ActorFlags4 |= SPRINKLER_WettableFlag4;
		const UBOOL bInside = std::fabs(A->Location.Z - Location.Z) < CollisionHeight &&
			FlatDistanceSquared(A->Location, Location) < CollisionRadius * CollisionRadius;
		const UBOOL bTouching = Touching.ContainsItem(A);
		if (bInside && !bTouching)
		{
			// Added before SetActorWet, which takes the actor out again if it stands in another
			// zone. Such an actor is then inside but not touching, so it is tried again on the
			// next tick and enters once the zones agree.
			Touching.AddItem(A);
			SetActorWet(1, A);
		}
		else if (!bInside && bTouching)
		{
			Touching.RemoveItem(A);
			A->LeaveRain(this);
		}
	}
}

// Values holds the grow time, then the shrink time. Both are set before the growing mode is
// switched on. Without a mesh or a level, or when the spawn fails, the result is null.
AEScalingActor* AESprinkler::SpawnEffect(UStaticMesh* Mesh, const FLOAT Values[2], const FVector& At)
{
	if (!Mesh || !Level) return nullptr;
	AEScalingActor* E = Cast<AEScalingActor>(Level->SpawnActor(AEScalingActor::StaticClass(), NAME_None, At, Rotation, nullptr, 1, 0, this));
	if (!E) return nullptr;
	E->SetCollision(0);
	E->SetStaticMesh(Mesh);
	E->SetBase(this);
	E->GrowTime = Values[0];
	E->ShrinkTime = Values[1];
	E->SetScaleMode(SM_Growing);
	return E;
}

// The order matters: the state changes first, so a second start set off by the event below is
// refused, and SetActorWet, which needs a running sprinkler, works for the actors already
// underneath.
void AESprinkler::StartSprinkler(AActor* InActivator)
{
	if (InActivator == this || SprinklerState != SPRINKLER_Idle) return;
	SprinklerState = SPRINKLER_Running;
	if (Nozzle)
	{
		Nozzle->ActorFlags3 &= ~AF3_Hidden;
		Nozzle->SetCollision(1);
	}
	if (Rain) Rain->SetPreset(RainRunning, 0);
	// EffectOffset is given in the sprinkler's own axes, so it is turned by Rotation before it is
	// added to the location.
	const FVector At = Location + EffectOffset.TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * Rotation);
	if (!WaterEffect1) WaterEffect1 = SpawnEffect(WaterMesh1, Effect1Values, At);
	if (!WaterEffect2) WaterEffect2 = SpawnEffect(WaterMesh2, Effect2Values, At);
	if (!SprayEmitter && SprayEmitterClass && Level)
	{
		SprayEmitter = Level->SpawnActor(SprayEmitterClass, NAME_None, At, Rotation, nullptr, 1, 0, this);
		if (SprayEmitter) SprayEmitter->SetBase(this);
	}
	RaiseEvent(TESSERA_DestroyObject);
	// The event may have destroyed this sprinkler; sounds, noise and wetting are then skipped.
	if (IsPendingDelete()) return;
	if (StartSound) appActorPlaySound(this, StartSound, 0);
	USound* Alarm = LevelSprinklerSound(LevelInfo, TEXT("SprinklerSound"));
	// If the level's alarm sound is already playing on some actor, this sprinkler adds neither
	// alarm nor AI noise, and its AlarmTimer stays below zero. Several sprinklers started together
	// therefore do not stack their alarms.
	if (UAudioSubsystem* A = Audio(); A && !(Alarm && A->IsPlayingAnyActor(Alarm)))
	{
		FAINoise Noise;
		Noise.Location = Location;
		Noise.Instigator = this;
		if (SprinklerOptions & SPO_RaiseAlarm)
		{
			if (Alarm) appActorPlaySound(this, Alarm, SPRINKLER_AlarmSoundKind);
			Noise.Radius = NoiseRadius(SPRINKLER_AlarmLoudness);
			Noise.Kind = SPRINKLER_AlarmNoise;
			// Zero starts the count in Tick towards the second alarm sound; a negative value means
			// no count is running.
			AlarmTimer = 0.f;
		}
		else
		{
			Noise.Radius = NoiseRadius(SPRINKLER_QuietLoudness);
			Noise.Kind = SPRINKLER_QuietNoise;
		}
		appMakeAINoise(Level, Noise);
	}
	// A copy is needed here because SetActorWet removes actors of another zone from Touching.
	const TArray<AActor*> Now = Touching;
	for (INT i = 0; i < Now.Num(); ++i)
		if (Wettable(Now(i))) SetActorWet(1, Now(i));
	Activator = InActivator ? InActivator : this;
}

void AESprinkler::StopSprinkler()
{
	// The actors must leave the rain while the state still says running, since afterwards this
	// test would fail and they would be left wet. The rest is done from any state, so stopping an
	// idle sprinkler also ends its chance to start.
	if (IsRunning())
	{
		const TArray<AActor*> Now = Touching;
		for (INT i = 0; i < Now.Num(); ++i)
			if (Wettable(Now(i))) Now(i)->LeaveRain(this);
	}
	SprinklerState = SPRINKLER_Stopped;
	if (Rain)
	{
		Rain->SetPreset(RainStopped, 0);
		Rain->WeatherFlags |= RainStoppedFlag;
	}
	if (StopSound) appActorPlaySound(this, StopSound, 0);
	for (AEScalingActor** E : {&WaterEffect1, &WaterEffect2})
	{
		// The effects are told to shrink and then let go, so OnDestroyActor no longer destroys
		// them.
		if (*E) (*E)->SetScaleMode(SM_Shrinking);
		*E = nullptr;
	}
}

// Does nothing unless the sprinkler is running. Wetting needs the actor in the sprinkler's own
// zone, so rain does not reach through into a neighbouring one; otherwise the touch is undone on
// both sides.
void AESprinkler::SetActorWet(UBOOL bWet, AActor* A)
{
	if (!IsRunning() || !A) return;
	if (!bWet)
	{
		A->LeaveRain(this);
		return;
	}
	if (A->Region.ZoneNumber == Region.ZoneNumber)
		A->EnterRain(this);
	else
	{
		Touching.RemoveItem(A);
		A->Touching.RemoveItem(this);
	}
}

// A flat test without a height limit, so a point far above or below still counts as covered,
// whereas the actor version goes by the Touching list.
UBOOL AESprinkler::CoversPointWithRain(const FVector& Point)
{
	return IsRunning() && FlatDistanceSquared(Point, Location) < CollisionRadius * CollisionRadius;
}

UBOOL AESprinkler::CoversActorWithRain(AActor* Other) { return IsRunning() && Other && Touching.ContainsItem(Other); }

UBOOL AESprinkler::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// The rain ticks before the base class, so it still advances on a tick the base refuses.
	if (Rain) Rain->Tick(DeltaSeconds, IsRunning());
	if (!AEGameplayObject::Tick(DeltaSeconds, TickType)) return 0;
	WetTouchingActors();
	UpdateWettableActors();
	if (AlarmTimer >= 0.f && (SprinklerOptions & SPO_RaiseAlarm))
	{
		AlarmTimer += DeltaSeconds;
		if (AlarmTimer > SPRINKLER_AlarmSeconds)
		{
			if (USound* Second = LevelSprinklerSound(LevelInfo, TEXT("SprinklerSound2")))
				appActorPlaySound(this, Second, SPRINKLER_AlarmSoundKind);
			// Back below zero, so the second sound is tried once for each alarm, even if the level
			// names none.
			AlarmTimer = -1.f;
		}
	}
	return 1;
}

// The nozzle stays hidden until StartSprinkler shows it.
void AESprinkler::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	if (Nozzle) Nozzle->ActorFlags3 |= AF3_Hidden;
	if (Level && Rain)
	{
		Rain->Attach(LevelInfo, 1);
		Rain->SetPreset(RainIdle, 0);
		// Its rain asks the sprinkler how wet an actor under it gets.
		Rain->Owner = this;
	}
	AlarmTimer = -1.f;
}

void AESprinkler::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	for (AEScalingActor** E : {&WaterEffect1, &WaterEffect2})
	{
		if (*E && Level && !(*E)->IsPendingDelete()) Level->DestroyActor(*E);
		*E = nullptr;
	}
}

void AESprinkler::ProcessDamage(INT Damage, BYTE DamageKind, const FVector& HitLocation, const FVector& Momentum)
{
	AEGameplayObject::ProcessDamage(Damage, DamageKind, HitLocation, Momentum);
	PriorityByte = SPRINKLER_DamagedPriority;
}

// Follows NextSprinkler and leaves this sprinkler out of the list, though bMark marks it too. A
// chain from this one to B, C and back to B gives B and C.
void AESprinkler::GetLinkedActors(TArray<AActor*>& Out, UBOOL bMark)
{
	Out.Empty();
	if (bMark) ActorFlags2 |= SPRINKLER_LinkedFlag2;
	// A ring that closes on another sprinkler than this one would loop for ever: each is visited once.
	std::set<AESprinkler*> Seen{this};
	for (AESprinkler* S = NextSprinkler; S && Seen.insert(S).second; S = S->NextSprinkler)
	{
		Out.AddItem(S);
		if (bMark) S->ActorFlags2 |= SPRINKLER_LinkedFlag2;
	}
}

// The samples form rows of three: the middle, then 100 to either side, across the line to the
// viewer. Rows start 50 below the sprinkler and go down by 100. Sample 4 is row 1, column 1: 100
// to the side and 150 below.
FVector AESprinkler::SightPoint(INT Sample, const FVector& ViewerLocation) const
{
	FVector Across = ViewerLocation - Location;
	Across.Z = 0.f;
	Across = FVector(-Across.Y, Across.X, 0.f).SafeNormal();
	static const FLOAT Sides[3] = {0.f, 100.f, -100.f};
	const INT Row = Sample / 3;
	return Location + Across * Sides[Sample % 3] - FVector(0.f, 0.f, 50.f + 100.f * static_cast<FLOAT>(Row));
}

// Returns 0 when the sample point is seen, 2 when it is not but later samples remain, and 1 at the
// last sample or for bad input. The caller has to step through the samples to get a final answer.
INT AESprinkler::IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight)
{
	(void)bCheckLight;
	if (!Viewer || Sample < 0 || Sample >= SPRINKLER_SightPoints) return 1;
	const FVector P = SightPoint(Sample, Viewer->Location);
	if (Viewer->CanSeePoint(P) && Viewer->HasLineOfSight(P, this)) return 0;
	return Sample == SPRINKLER_SightPoints - 1 ? 1 : 2;
}

static void intAESprinklerexecStartSprinkler(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Script arguments are read in their declared order and closed before the object is looked up,
	// so the script stack stays in step even when no sprinkler is found.
	P_GET(UObject*, Who)
	P_FINISH
	if (AESprinkler* S = GameplayNativeSelf<AESprinkler>(Self, Stack)) S->StartSprinkler(Cast<AActor>(Who));
}
IMPLEMENT_NATIVE_FUNCTION(intAESprinklerexecStartSprinkler, 1072)

static void intAESprinklerexecStopSprinkler(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AESprinkler* S = GameplayNativeSelf<AESprinkler>(Self, Stack)) S->StopSprinkler();
}
IMPLEMENT_NATIVE_FUNCTION(intAESprinklerexecStopSprinkler, 1073)

static void intAESprinklerexecSetActorWet(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bWet)
	P_GET(UObject*, Who)
	P_FINISH
	if (AESprinkler* S = GameplayNativeSelf<AESprinkler>(Self, Stack)) S->SetActorWet(bWet, Cast<AActor>(Who));
}
IMPLEMENT_NATIVE_FUNCTION(intAESprinklerexecSetActorWet, 1074)
