// Wind emitters: the blowing and pausing phases with their eased rates, the
// wind and gust vectors, the choice of wind type, and the wind state of the
// actors they reach.
#include "engine/Level/WindEmitter.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/ZoneInfo.h"

// Drives wind as a two-state cycle, blowing and pausing, and passes the result to a list of
// actors. Each tick advances the phase timer and both rate ramps, moves the speed up or down,
// derives the wind and gust vectors from it, and then notifies the actors. The chosen wind type
// supplies the phase lengths, top speed, ramp targets and turbulence; without one, a tick does
// nothing. Property changes choose the type again and give listed actors a wind state object where
// they lack one.
IMPLEMENT_CLASS(UWindMaker)
IMPLEMENT_CLASS(AWindEmitter)

namespace
{
	const UBOOL GWindMakerInstalled = appInstallStaticClassAccessor(TEXT("UWindMaker"), &UWindMaker::StaticClass);
	const UBOOL GWindEmitterInstalled = appInstallStaticClassAccessor(TEXT("AWindEmitter"), &AWindEmitter::StaticClass);

	// A change of phase eases the rate toward the wind type's target over this long.
	constexpr FLOAT RampSeconds = 5.f;

#define WIND_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

FArchive& operator<<(FArchive& Ar, FWindType& Type)
{
	// This order is the stored layout for reading and writing alike, so moving a field breaks data
	// already saved.
	return Ar << Type.Key << Type.RiseTarget << Type.FallTarget << Type.BlowTime << Type.PauseTime << Type.MaxSpeed
			  << Type.Turbulence << Type.Spare;
}

void UWindMaker::StaticConstructor()
{
	const FNativeMember Members[] = {
		{WIND_MEMBER(Wind), NMK_Vector},
		{WIND_MEMBER(Response), NMK_Vector},
		{WIND_MEMBER(GustFactor), NMK_Vector},
		{WIND_MEMBER(WindFlags), NMK_Int},
		{WIND_MEMBER(Gust), NMK_Vector},
		{WIND_MEMBER(NoiseTime), NMK_Float},
		{WIND_MEMBER(GustMin), NMK_Vector},
		{WIND_MEMBER(GustMax), NMK_Vector},
		{WIND_MEMBER(NoiseScaleU), NMK_Float},
		{WIND_MEMBER(NoiseScaleV), NMK_Float},
		{WIND_MEMBER(NoiseSpeedU), NMK_Float},
		{WIND_MEMBER(NoiseSpeedV), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	Response = FVector(1, 1, 1);
	NoiseTime = -1.f;
	NoiseScaleU = NoiseScaleV = 1.f;
	NoiseSpeedU = NoiseSpeedV = 1.f;
}

void AWindEmitter::StaticConstructor()
{
	const FNativeMember Members[] = {
		{WIND_MEMBER(WindTypeIndex), NMK_Int},
		{WIND_MEMBER(AffectedActors), NMK_ObjectArray, 1, AActor::StaticClass()},
		{WIND_MEMBER(RiseRate), NMK_Float},
		{WIND_MEMBER(FallRate), NMK_Float},
		{WIND_MEMBER(bBlowing), NMK_Int},
		{WIND_MEMBER(WindSpeed), NMK_Float},
		{WIND_MEMBER(WindVelocity), NMK_Vector},
		{WIND_MEMBER(PhaseTimer), NMK_Float},
		{WIND_MEMBER(PhaseMaxSpeed), NMK_Float},
		{WIND_MEMBER(BlowTime), NMK_Float},
		{WIND_MEMBER(PauseTime), NMK_Float},
		{WIND_MEMBER(GustVelocity), NMK_Vector},
		{WIND_MEMBER(GustDirection), NMK_Vector},
		{WIND_MEMBER(NoiseTime), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// The same -1 that SelectWindType uses for no type.
	WindTypeIndex = -1;
	RiseRamp.Init(0.f, 0.f, 0.f, 0.f);
	FallRamp.Init(0.f, 0.f, 0.f, 0.f);
}

void AWindEmitter::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	if (!Ar.IsError()) Ar << WindTypes;
	// All four fields of a ramp are stored, so one caught midway can go on from there after a
	// load.
	if (!Ar.IsError()) Ar << RiseRamp.From << RiseRamp.To << RiseRamp.Duration << RiseRamp.Time;
	if (!Ar.IsError()) Ar << FallRamp.From << FallRamp.To << FallRamp.Duration << FallRamp.Time;
	if (Ar.IsLoading() && Ar.IsError()) WindTypes.Empty();
}

void AWindEmitter::ResetRamps()
{
	RiseRamp.Init(RiseRate, 0.f, 0.1f, 0.f);
	FallRamp.Init(FallRate, 0.f, 0.1f, 0.f);
	WindSpeed = 0.f;
	bBlowing = 0;
	PhaseTimer = 0.f;
	// With a zero pause, the next tick that has a type starts to blow at once. If the list holds a
	// single type, Tick first reloads the pause from it, so a PauseTime of 8 is waited out in
	// full.
	PauseTime = 0.f;
}

void AWindEmitter::SelectWindType(const INT* Key)
{
	// A null or unknown key leaves the index at -1. Where keys repeat, the first entry wins.
	WindTypeIndex = -1;
	if (Key)
		for (INT i = 0; i < WindTypes.Num(); ++i)
			if (WindTypes(i).Key == *Key)
			{
				// The level has no weather that could keep the wind going across
				// the change, so a change of type always starts calm.
				WindTypeIndex = i;
				return;
			}
	ResetRamps();
}

void AWindEmitter::NotifyAffected(FLOAT DeltaSeconds, INT Phase)
{
	// An actor may leave the list while it hears the news; walk a copy.
	const TArray<AActor*> Actors = AffectedActors;
	for (AActor* Actor : Actors)
		if (Actor) Actor->UpdateWind(this, DeltaSeconds, Phase);
}

void AWindEmitter::UpdateVectors(FLOAT DeltaSeconds)
{
	NoiseTime += DeltaSeconds;
	WindVelocity = Rotation.Vector() * WindSpeed;
	// A copy, so turbulence never turns the actor itself. Without turbulence or a level, the gust
	// equals the plain wind.
	FRotator Gusting = Rotation;
	const FWindType* Type = CurrentType();
	if (Type && Type->Turbulence != 0.f && Level)
	{
		// With Turbulence 3 the scale is 30, so a noise value of 0.5 adds 0.5 * 30 * 2 = 30
		// rotation units.
		const FLOAT Scale = 10.f * Type->Turbulence;
		Gusting.Pitch = appTruncToInt(static_cast<FLOAT>(Gusting.Pitch) + Level->NoiseTable.Evaluate(NoiseTime) * Scale * 2.f);
		// Yaw samples the same table at a shifted time, so it does not simply repeat the pitch.
		Gusting.Yaw = appTruncToInt(static_cast<FLOAT>(Gusting.Yaw) + Level->NoiseTable.Evaluate(NoiseTime + 9.642888f) * Scale * 2.f);
	}
	GustDirection = Gusting.Vector();
	GustVelocity = GustDirection * WindSpeed;
}

UBOOL AWindEmitter::Tick(FLOAT DeltaSeconds, INT TickType)
{
	(void)TickType;
	const FWindType* Type = CurrentType();
	if (!Type) return 0;
	// A single type is read afresh each tick, so edits to it act in mid-phase. With several types
	// these values are taken only when a phase turns, so the running phase keeps the ones it began
	// with.
	if (WindTypes.Num() == 1)
	{
		PhaseMaxSpeed = Type->MaxSpeed;
		BlowTime = Type->BlowTime;
		PauseTime = Type->PauseTime;
	}
	PhaseTimer += DeltaSeconds;
	RiseRate = RiseRamp.Advance(DeltaSeconds);
	FallRate = FallRamp.Advance(DeltaSeconds);
	// The speed stays put on a tick that turns the phase. On other pausing ticks it falls but not
	// below zero: 100 with a FallRate of 20 becomes 98 after 0.1 seconds.
	if (!bBlowing)
	{
		if (PhaseTimer >= PauseTime)
		{
			// The timer restarts from zero, so time past the end of the pause is dropped, not
			// carried over.
			PhaseTimer = 0.f;
			bBlowing = 1;
			NotifyAffected(DeltaSeconds, WIND_BlowStarts);
			// The ramp starts from the current rate, so the change of phase causes no jump. Actors
			// were notified before this, while the old phase values still stood.
			RiseRamp.Init(RiseRate, Type->RiseTarget, RampSeconds, 0.f);
			PhaseMaxSpeed = Type->MaxSpeed;
			BlowTime = Type->BlowTime;
		}
		else
			WindSpeed = Max(0.f, WindSpeed - DeltaSeconds * FallRate);
	}
	else if (PhaseTimer >= BlowTime)
	{
		bBlowing = 0;
		PhaseTimer = 0.f;
		NotifyAffected(DeltaSeconds, WIND_BlowStops);
		FallRamp.Init(FallRate, Type->FallTarget, RampSeconds, 0.f);
		PauseTime = Type->PauseTime;
	}
	else
		WindSpeed = Min(PhaseMaxSpeed, WindSpeed + DeltaSeconds * RiseRate);
	// The vectors must be current before the tick notice goes out, since actors may read them from
	// the emitter. On a tick that turns the phase, actors are notified twice.
	UpdateVectors(DeltaSeconds);
	NotifyAffected(DeltaSeconds, WIND_Tick);
	return 1;
}

void AWindEmitter::OnPropertyChanged(UObject* Property)
{
	AActor::OnPropertyChanged(Property);
	const FWindType* Type = CurrentType();
	const INT Key = Type ? Type->Key : 0;
	// The key is copied to a local, and the type is looked up again by key rather than by its old
	// index.
	SelectWindType(Type ? &Key : nullptr);
	for (AActor* Actor : AffectedActors)
	{
		// An actor that already has a wind state keeps it, and zones are not given one here.
		if (!Actor || Actor->WindObject || Actor->IsA(AZoneInfo::StaticClass())) continue;
		UWindMaker* State = static_cast<UWindMaker*>(UObject::ConstructObject(UWindMaker::StaticClass(), Level ? Level->GetOuter() : GetOuter()));
		State->Wind = FVector(0, 0, 0);
		State->Gust = FVector(0, 0, 0);
		Actor->WindObject = State;
	}
}

void AWindEmitter::OnDestroyActor()
{
	AActor::OnDestroyActor();
	// Outside the editor, this method leaves the wind states with their last values.
	if (!GIsEditor) return;
	for (AActor* Actor : AffectedActors)
		if (Actor && Actor->WindObject)
		{
			// The state object stays with the actor; only its wind and gust are set to zero.
			Actor->WindObject->Wind = FVector(0, 0, 0);
			Actor->WindObject->Gust = FVector(0, 0, 0);
		}
}
