// The particle pool: emission rate and remainder, placement by shape and
// rotation, launch, the per-tick move with its bounces, curves and fades, and
// the box of the live particles. Everything read from the configuration is
// bounded before it indexes, loops or divides: emitters come from packages.
#include "engine/Render/Particles/ParticleEmitter.h"
#include "engine/Render/Particles/EmitterActor.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/CheckResult.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Render/Material.h"

#include <algorithm>
#include <cmath>

// Keeps a fixed pool of particles and reuses its slots as a ring. Initialize sizes the pool and
// clears the owner, so an owner has to be set afterwards before anything can spawn. On a tick,
// UpdateParticles first emits at the current rate, then ages, moves, bounces, scales and colours
// the live slots and gathers their box. Spawn requests end in SpawnParticle and PlaceParticle,
// which fill one slot from the configured ranges. ActiveParticles is the high-water mark of used
// slots, not the number alive; life is a flag on the slot.
IMPLEMENT_CLASS(UParticleEmitter)

namespace
{
	// Runs at static initialisation, so the class accessor is registered under its name as a side
	// effect of setting this constant.
	const UBOOL GParticleEmitterInstalled = appInstallStaticClassAccessor(TEXT("UParticleEmitter"), &UParticleEmitter::StaticClass);

	// A pool size from a package is trusted no further than this.
	constexpr INT MaxPoolSize = 65536;
	// The trace flags of a particle's world trace.
	constexpr DWORD ParticleTraceFlags = 4;
	// Degrees to radians with pi taken as 3.1415, as stored polar shapes expect.
	constexpr DOUBLE DegreesToRadians = 0.01745277777777778;

	// Truncates before bounding, so 254.9 gives 254, -3 gives 0 and 300 gives 255.
	BYTE ClampByte(DOUBLE Value)
	{
		const INT I = appTruncToInt(Value);
		return static_cast<BYTE>(I < 0 ? 0 : I > 255 ? 255 : I);
	}

	// x minus the nearest integer to x - 0.5: the fractional part the curves repeat by.
	FLOAT CurveFraction(FLOAT X) { return X - static_cast<FLOAT>(appRoundToInt(X - 0.5)); }

	// k of a curve segment; a segment of no length jumps to its end instead of dividing.
	FLOAT SegmentFraction(FLOAT C, FLOAT PrevTime, FLOAT PointTime)
	{
		const FLOAT Span = PointTime - PrevTime;
		// Both tests guard the division below. Returning 1 makes the caller take the point's own
		// value in full.
		if (PointTime == 0.f || Span == 0.f) return 1.f;
		return (C - PrevTime) / Span;
	}

	// The argument is in radians. It is turned into the table's units of 65536 to a full turn, so
	// 1 radian looks up entry 10430.
	FLOAT SinDegrees(DOUBLE Radians)
	{
		return GMath.SinTab(appTruncToInt(Radians * 65536.0 / (2.0 * 3.14159265358979)));
	}
	FLOAT CosDegrees(DOUBLE Radians)
	{
		return GMath.CosTab(appTruncToInt(Radians * 65536.0 / (2.0 * 3.14159265358979)));
	}

	// Zero is a result of its own, so for FindHit a particle lying exactly on a plane differs from
	// one on either side of it.
	INT SignOf(FLOAT V) { return V > 0.f ? 1 : V < 0.f ? -1 : 0; }

	// Describes the range to the property system. The offsets are measured on a local instance, so
	// they follow the real layout if the struct changes.
	UStruct* FloatRangeStruct(UObject* Outer)
	{
		const FFloatRange R;
		const FNativeMember Members[] = {
			{TEXT("Min"), appMemberOffset(&R, &FFloatRange::Min), NMK_Float},
			{TEXT("Max"), appMemberOffset(&R, &FFloatRange::Max), NMK_Float},
		};
		return appMakeNativeMemberStruct(Outer, TEXT("FloatRange"), Members, 2, sizeof(FFloatRange));
	}
	// Builds a FloatRange description of its own and uses it for the three axes.
	UStruct* VectorRangeStruct(UObject* Outer)
	{
		const FVectorRange R;
		UStruct* Float = FloatRangeStruct(Outer);
		const FNativeMember Members[] = {
			{TEXT("X"), appMemberOffset(&R, &FVectorRange::X), NMK_Struct, 1, nullptr, Float},
			{TEXT("Y"), appMemberOffset(&R, &FVectorRange::Y), NMK_Struct, 1, nullptr, Float},
			{TEXT("Z"), appMemberOffset(&R, &FVectorRange::Z), NMK_Struct, 1, nullptr, Float},
		};
		return appMakeNativeMemberStruct(Outer, TEXT("RangeVector"), Members, 3, sizeof(FVectorRange));
	}

#define EMITTER_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

// Shared picks which of two random sources advances; drawing from the wrong one shifts the numbers
// that later callers of that source receive.
FLOAT appParticleRandom(UBOOL Shared) { return Shared ? appFrand() : appFrandLocal(); }

FLOAT appDrawRange(const FFloatRange& Range, UBOOL Shared) { return Range.Draw(appParticleRandom(Shared)); }

// Takes three numbers first and then hands them out, in the order Z, Y, X from the shared source
// and Y, X, Z from the local one. Changing either order gives different vectors for the same
// random sequence.
FVector appDrawRange(const FVectorRange& Range, UBOOL Shared)
{
	FVector V;
	const FLOAT A = appParticleRandom(Shared), B = appParticleRandom(Shared), C = appParticleRandom(Shared);
	if (Shared)
	{
		V.Z = Range.Z.Draw(A);
		V.Y = Range.Y.Draw(B);
		V.X = Range.X.Draw(C);
	}
	else
	{
		V.Y = Range.Y.Draw(A);
		V.X = Range.X.Draw(B);
		V.Z = Range.Z.Draw(C);
	}
	return V;
}

// Registers the configuration by member name and offset, then sets the defaults that are not plain
// zero. The type given for an entry must match the declared member, since the offset alone says
// nothing about what is stored there.
void UParticleEmitter::StaticConstructor()
{
	UObject* Outer = GetClass();
	UStruct* Float = FloatRangeStruct(Outer);
	UStruct* Vector = VectorRangeStruct(Outer);
	const FNativeMember Members[] = {
		{EMITTER_MEMBER(Acceleration), NMK_Vector},
		{EMITTER_MEMBER(bUseCollision), NMK_Int},
		{EMITTER_MEMBER(CollisionExtentScale), NMK_Vector},
		{EMITTER_MEMBER(BounceDampingRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(bUseCollisionPlanes), NMK_Int},
		{EMITTER_MEMBER(bLimitBounces), NMK_Int},
		{EMITTER_MEMBER(BounceLimitRange), NMK_Struct, 1, nullptr, Float},
		{EMITTER_MEMBER(SpawnOnBounceEmitter), NMK_Int},
		{EMITTER_MEMBER(SpawnOnBounceCount), NMK_Int},
		{EMITTER_MEMBER(SpawnOnBounceVelocityScale), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(bScaleSpawnOnBounceVelocity), NMK_Int},
		{EMITTER_MEMBER(bUseColorCurve), NMK_Int},
		{EMITTER_MEMBER(ColorCurveRepeats), NMK_Float},
		{EMITTER_MEMBER(ColorMultiplierRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(bUseLighting), NMK_Int},
		{EMITTER_MEMBER(LightFalloffScale), NMK_Float},
		{EMITTER_MEMBER(FadeOutStartTime), NMK_Float},
		{EMITTER_MEMBER(bFadeOut), NMK_Int},
		{EMITTER_MEMBER(FadeInEndTime), NMK_Float},
		{EMITTER_MEMBER(FadeInFlags), NMK_Int},
		{EMITTER_MEMBER(CoordinateMode), NMK_Byte},
		{EMITTER_MEMBER(MaxParticles), NMK_Int},
		{EMITTER_MEMBER(bReinitOnChange), NMK_Int},
		{EMITTER_MEMBER(SpawnAxis), NMK_Byte},
		{EMITTER_MEMBER(EmitterFlags), NMK_Int},
		{EMITTER_MEMBER(AutoResetDelayRange), NMK_Struct, 1, nullptr, Float},
		{EMITTER_MEMBER(EmitterName), NMK_Str},
		{EMITTER_MEMBER(SpawnOffset), NMK_Vector},
		{EMITTER_MEMBER(SpawnBoxRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(LocationSourceEmitter), NMK_Int},
		{EMITTER_MEMBER(SpawnShape), NMK_Byte},
		{EMITTER_MEMBER(SpawnRadiusRange), NMK_Struct, 1, nullptr, Float},
		{EMITTER_MEMBER(SpawnPolarRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(PushMassRange), NMK_Struct, 1, nullptr, Float},
		{EMITTER_MEMBER(bRequestOwnerHook), NMK_Int},
		{EMITTER_MEMBER(RotationSource), NMK_Byte},
		{EMITTER_MEMBER(SpinFlags), NMK_Int},
		{EMITTER_MEMBER(RotationOffset), NMK_Rotator},
		{EMITTER_MEMBER(SpinReverseChance), NMK_Vector},
		{EMITTER_MEMBER(SpinRateRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(StartSpinRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(bDampSpinOnBounce), NMK_Int},
		{EMITTER_MEMBER(SpinDampingRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(RotationNormal), NMK_Vector},
		{EMITTER_MEMBER(SizeCurveFlags), NMK_Int},
		{EMITTER_MEMBER(SizeCurveRepeats), NMK_Float},
		{EMITTER_MEMBER(StartSizeRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(bUniformSize), NMK_Int},
		{EMITTER_MEMBER(ParticlesPerSecond), NMK_Float},
		{EMITTER_MEMBER(InitialParticlesPerSecond), NMK_Float},
		{EMITTER_MEMBER(bAutoInitialRate), NMK_Int},
		{EMITTER_MEMBER(Material), NMK_Object, 1, UMaterial::StaticClass()},
		{EMITTER_MEMBER(InvisibleUpdateLimit), NMK_Float},
		{EMITTER_MEMBER(MinRestSpeedSquared), NMK_Float},
		{EMITTER_MEMBER(InitialTimeRange), NMK_Struct, 1, nullptr, Float},
		{EMITTER_MEMBER(LifetimeRange), NMK_Struct, 1, nullptr, Float},
		{EMITTER_MEMBER(InitialDelayRange), NMK_Struct, 1, nullptr, Float},
		{EMITTER_MEMBER(StartVelocityRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(RadialSpeedRange), NMK_Struct, 1, nullptr, Float},
		{EMITTER_MEMBER(MaxAbsVelocity), NMK_Vector},
		{EMITTER_MEMBER(VelocityLossRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(VelocitySourceEmitter), NMK_Int},
		{EMITTER_MEMBER(VelocitySourceScaleRange), NMK_Struct, 1, nullptr, Vector},
		{EMITTER_MEMBER(VelocityMode), NMK_Byte},
		{EMITTER_MEMBER(WarmupTicksPerSecond), NMK_Float},
		{EMITTER_MEMBER(WarmupRelativeTime), NMK_Float},
		{EMITTER_MEMBER(RandomFlags), NMK_Int},
	};
	appRegisterNativeMembers(Outer, Members, appNativeMemberCount(Members));
	// A negative index means no emitter: OwnerEmitter returns null for it, and the clamping in
	// UpdateParticles leaves it alone.
	SpawnOnBounceEmitter = LocationSourceEmitter = VelocitySourceEmitter = -1;
	// Neutral values: a colour multiplier of one and white light leave the particle's colour as
	// the curve gives it.
	ColorMultiplierRange = FVectorRange::All(1.f, 1.f);
	StartSizeRange = FVectorRange::All(10.f, 10.f);
	LifetimeRange = FFloatRange(4.f, 4.f);
	LightFalloffScale = 1.f;
	LightColor = FColor(255, 255, 255, 255);
}

// Turns a configured index into a sibling emitter. With four emitters, index 9 gives the one at 3;
// a negative index, an empty list or a lack of owner gives null, so callers test the result.
UParticleEmitter* UParticleEmitter::OwnerEmitter(INT Index) const
{
	if (!Owner || Index < 0 || Owner->Emitters.Num() == 0) return nullptr;
	// Indices past the list name its last emitter.
	return Owner->Emitters(std::min(Index, Owner->Emitters.Num() - 1));
}

// Owner-relative particles are stored in the owner's space, so they are rotated first and then
// moved. In the other modes the stored location is returned unchanged.
FVector UParticleEmitter::WorldPoint(const FVector& Location) const
{
	if (CoordinateMode != PCOORD_OwnerRelative || !Owner) return Location;
	return Location.TransformVectorBy(GMath.IdentityCoords * Owner->Rotation) + Owner->Location;
}

// --- Pool ---------------------------------------------------------------------------

void UParticleEmitter::Initialize(INT PoolSize)
{
	// A negative size becomes an empty pool, which SpawnNext accepts by doing nothing.
	PoolSize = std::clamp(PoolSize, 0, MaxPoolSize);
	Particles.Empty(PoolSize);
	// Zeroed slots lack the alive flag, so an unused slot is not taken for a living particle.
	Particles.AddZeroed(PoolSize);
	// This also clears Owner, which must therefore be assigned after Initialize.
	Reset();
	// The update works on these copies, so a later change to the configured extent scale or
	// acceleration does not reach it until the next Initialize.
	ActiveCollisionExtentScale = CollisionExtentScale;
	ActiveAcceleration = Acceleration;
	MaxActiveParticles = PoolSize;
	StateFlags |= EMITSTATE_Initialized;
}

// MaxActiveParticles keeps its old value here, which is why the spawn and update loops also bound
// themselves by the real length of the array. Clearing the flag lets PostLoad build the pool
// again.
void UParticleEmitter::CleanUp()
{
	Particles.Empty();
	ActiveParticles = 0;
	NextParticle = 0;
	StateFlags &= ~EMITSTATE_Initialized;
}

// Particle slots are left as they are; setting ActiveParticles to zero is what hides them from the
// loops.
void UParticleEmitter::Reset()
{
	ActiveParticles = 0;
	NextParticle = 0;
	SpawnCounter = 0;
	Owner = nullptr;
	RunFlags &= ~(EMITRUN_AllDead | EMITRUN_WarmedUp);
	// The delays are drawn anew, so each reset may wait for a different time.
	InitialDelayLeft = Draw(InitialDelayRange);
	AutoResetDelayLeft = Draw(AutoResetDelayRange);
}

// Multiplies the stored lengths and speeds in place, so calls compound: scaling by 2 twice gives
// 4. Particles already placed keep their size and velocity. A velocity limit of zero stays zero
// and still means no limit.
void UParticleEmitter::Scale(FLOAT F)
{
	for (FVectorRange* R : {&SpawnBoxRange, &StartSizeRange, &StartVelocityRange})
		for (FFloatRange* A : {&R->X, &R->Y, &R->Z})
		{
			A->Min *= F;
			A->Max *= F;
		}
	MaxAbsVelocity *= F;
	SpawnRadiusRange.Min *= F;
	SpawnRadiusRange.Max *= F;
}

void UParticleEmitter::PostLoad()
{
	UObject::PostLoad();
	// An emitter that was set up earlier keeps its pool; a second Initialize would clear the owner
	// and the particles.
	if (!(StateFlags & EMITSTATE_Initialized)) Initialize(MaxParticles);
}

void UParticleEmitter::Destroy()
{
	CleanUp();
	UObject::Destroy();
}

void UParticleEmitter::OnPropertyChanged(UObject* Property)
{
	UObject::OnPropertyChanged(Property);
	// The comparison is against the bounded size, so a configured count outside 0 to 65536
	// rebuilds the pool on each property change.
	if (MaxActiveParticles != MaxParticles || bReinitOnChange)
	{
		CleanUp();
		Initialize(MaxParticles);
	}
	// FindHit returns the plane itself as the hit normal, and the reflection in UpdateParticles
	// keeps the speed only for a normal of unit length.
	if (bUseCollisionPlanes)
		for (INT i = 0; i < CollisionPlanes.Num(); ++i) CollisionPlanes(i).Normalize();
}

// --- Spawning -----------------------------------------------------------------------

void UParticleEmitter::SpawnNext(FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra)
{
	// The ring runs over the pool the emitter has, whatever its configuration says now.
	const INT Pool = std::min(MaxActiveParticles, Particles.Num());
	// Besides having nothing to fill, an empty pool would make the modulo below divide by zero.
	if (Pool <= 0) return;
	// The position can be left over from a larger pool, so it restarts at the first slot.
	if (NextParticle < 0 || NextParticle >= Pool) NextParticle = 0;
	SpawnParticle(NextParticle, TimeOffset, ParticleFlags, PlaceFlags, Extra);
	// Grows to cover the slot just used and does not shrink when the ring wraps. With slots 0 to 4
	// in use, a spawn into slot 5 makes it 6.
	ActiveParticles = std::max(ActiveParticles, NextParticle + 1);
	// After the last slot the ring returns to the first and overwrites what is there, alive or
	// not.
	NextParticle = (NextParticle + 1) % Pool;
}

// Emits the whole particles due in this tick and returns the fraction for the next. With rate 10,
// a tick of 0.25 and a remainder of 0.2, F is 2.7: two particles spawn, with ages 0.17 and 0.07,
// and 0.7 is carried over.
FLOAT UParticleEmitter::SpawnParticles(FLOAT Remainder, FLOAT Rate, FLOAT DeltaTime)
{
	// Written as a negated comparison so that a NaN rate is refused too. The carried fraction is
	// dropped in that case.
	if (!(Rate > 0.f) || !Owner) return 0.f;
	const FLOAT F = Rate * DeltaTime + Remainder;
	// A huge rate saturates here, and the pool bounds it below.
	INT Count = appRoundToInt(F - 0.5);
	// Taken before the count is bounded by the pool, so spawns cut off there are not owed to the
	// next tick.
	const FLOAT NewRemainder = F - static_cast<FLOAT>(Count);
	const FLOAT Step = 1.f / Rate;
	// The age the earliest particle has reached by the end of the tick; the later ones are one
	// step younger each.
	const FLOAT First = DeltaTime + Remainder * Step - Step;
	Count = std::clamp(Count, 0, MaxActiveParticles);
	// The flag keeps UpdateParticles from adding the tick to a time that already includes its
	// share of it.
	for (INT i = 0; i < Count; ++i) SpawnNext(First - static_cast<FLOAT>(i) * Step, PARTICLE_SpawnedThisTick, 0, FVector(0, 0, 0));
	return NewRemainder;
}

// A burst with age zero and without the spawned-this-tick flag, so the next update ages these
// particles by its full tick. Counts above the pool size are cut, as they would only overwrite the
// same burst.
void UParticleEmitter::SpawnCount(INT Count)
{
	Count = std::clamp(Count, 0, MaxActiveParticles);
	for (INT i = 0; i < Count; ++i) SpawnNext(0.f, 0, 0, FVector(0, 0, 0));
}

void UParticleEmitter::SpawnParticle(INT Index, FLOAT TimeOffset, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra)
{
	// A refused spawn leaves the slot as it was, although SpawnNext still moves its ring on.
	if (MaxParticles == 0 || !Owner || bInactive || !(LifetimeRange.Max > 0.f)) return;
	if (!Particles.IsValidIndex(Index)) return;
	FParticleState& P = Particles(Index);
	PlaceParticle(P, TimeOffset, ParticleFlags, PlaceFlags, Extra);
	// A lifetime of zero is kept out because the fold divides by it. As an example, an offset of 5
	// with a life of 2 becomes 1; the second placement then draws its lifetime again.
	if (P.Time > P.Lifetime && P.Lifetime != 0.f)
	{
		// One more placement at the offset folded into a life; a start time that
		// still lies past the life is held at its end instead of placing forever.
		PlaceParticle(P, std::fmod(TimeOffset, P.Lifetime), 0, 0, FVector(0, 0, 0));
		if (P.Time > P.Lifetime) P.Time = P.Lifetime;
	}
	// Clears the verdict of an earlier update, since the emitter has something to move again.
	RunFlags &= ~EMITRUN_AllDead;
}

// Fills one slot for a particle that is already T seconds old. The location is built in order:
// shape, source emitter, rotation, then owner and offsets. Rotation must come before the owner's
// location is added, or the particle would swing about the world origin. Velocity is finished
// before the last step, which moves the particle along it for T.
void UParticleEmitter::PlaceParticle(FParticleState& P, FLOAT T, DWORD ParticleFlags, DWORD PlaceFlags, const FVector& Extra)
{
	P.Location = SpawnOffset;
	switch (SpawnShape)
	{
	case PSHAPE_Box: P.Location += Draw(SpawnBoxRange); break;
	case PSHAPE_Sphere:
	{
		// Always the machine's own source: the direction is never part of shared play.
		FVector Dir(0, 0, 1);
		// Picks points in a cube and keeps those inside the unit ball, which spreads directions
		// evenly instead of favouring the cube's corners. Points closer than 0.1 to the centre are
		// rejected as too short to normalise well. About half the tries succeed; after 64 misses
		// the direction stays straight up.
		for (INT Try = 0; Try < 64; ++Try)
		{
			const FVector V(1.f - 2.f * appFrandLocal(), 1.f - 2.f * appFrandLocal(), 1.f - 2.f * appFrandLocal());
			const FLOAT L = V.SizeSquared();
			if (L <= 1.f && L >= 0.01f)
			{
				Dir = V.SafeNormal();
				break;
			}
		}
		P.Location += Dir * Draw(SpawnRadiusRange);
		break;
	}
	case PSHAPE_Polar:
	{
		// X is the angle around the vertical axis and Y the angle down from it, in degrees; Z is
		// the distance. The draw (90, 90, 10) lands at about (0, 10, 0).
		const FVector V = Draw(SpawnPolarRange);
		const DOUBLE A = V.X * DegreesToRadians, B = V.Y * DegreesToRadians;
		P.Location += FVector(V.Z * SinDegrees(B) * CosDegrees(A), V.Z * SinDegrees(B) * SinDegrees(A), V.Z * CosDegrees(B));
		break;
	}
	default: break;
	}

	// Counted before use, so with four active source particles the first spawn after a reset reads
	// slot 1 and the fourth reads slot 0.
	++SpawnCounter;
	UParticleEmitter* LocationSource = OwnerEmitter(LocationSourceEmitter);
	if (LocationSource && LocationSource->ActiveParticles > 0)
	{
		const INT Slot = appSafeMod(SpawnCounter, LocationSource->ActiveParticles);
		// The owner's location is taken off here because world placement adds it again further
		// down.
		if (LocationSource->Particles.IsValidIndex(Slot)) P.Location += LocationSource->Particles(Slot).Location - Owner->Location;
	}

	FCoords Rotation = GMath.IdentityCoords;
	FCoords VelocityRotation = GMath.IdentityCoords;
	// 1 combines the configured offset with the owner's rotation, 2 uses the offset alone and 3
	// follows the configured normal. Other values leave location and velocity unrotated.
	if (RotationSource >= 1 && RotationSource <= 3)
	{
		if (RotationSource == 1) Rotation = GMath.IdentityCoords * RotationOffset * Owner->Rotation;
		else if (RotationSource == 2) Rotation = GMath.IdentityCoords * RotationOffset;
		else
		{
			FRotator R = RotationNormal.Rotation();
			// Taken before the pitch is changed, so the quarter turn of 16384 units below tilts
			// the spawn shape but not the launch direction.
			VelocityRotation = GMath.IdentityCoords * R;
			if (SpawnAxis == 1) R.Pitch = appWrapSub(R.Pitch, 16384);
			Rotation = GMath.IdentityCoords * R;
		}
		if (RotationSource != 3) VelocityRotation = Rotation;
		P.Location = P.Location.TransformVectorBy(Rotation);
	}

	// Bit 2 of PlaceFlags leaves out the owner's location and bit 1 the activation offset. Spawns
	// from a bounce pass both, because Extra is then already a point in the world.
	if (CoordinateMode == PCOORD_World && !(PlaceFlags & 2)) P.Location += Owner->Location + Owner->Velocity * T;
	if (!(PlaceFlags & 1)) P.Location += ActivationOffset;
	P.Location += Extra;
	// Recorded before the catch-up move at the end, so the stretch from PreviousLocation to
	// Location includes the distance covered during T.
	P.PreviousLocation = P.SpawnLocation = P.Location;

	P.ColorMultiplier = Draw(ColorMultiplierRange);
	P.Velocity = Draw(StartVelocityRange);
	P.Lifetime = Draw(LifetimeRange);
	P.Time = Draw(InitialTimeRange) + T;
	// Holds the mass itself until it is inverted near the end of this method.
	P.InversePushMass = Draw(PushMassRange);
	P.StartSize = Draw(StartSizeRange);
	if (bUniformSize) P.StartSize.Y = P.StartSize.Z = P.StartSize.X;
	P.Size = P.StartSize;
	P.BounceCount = 0;
	// Replaces the old flags outright, so a reused slot does not inherit the at-rest state of its
	// last particle.
	P.ParticleFlags = ParticleFlags | PARTICLE_Alive;

	P.Velocity += ActiveAcceleration * T;
	if (RotationSource >= 1 && RotationSource <= 3) P.Velocity = P.Velocity.TransformVectorBy(VelocityRotation);

	// D points away from the origin for owner-relative particles and towards the owner otherwise.
	// Modes 1 and 2 multiply the velocity by it axis by axis; mode 3 adds a drawn speed along it.
	if (VelocityMode >= 1 && VelocityMode <= 3)
	{
		const FVector D = CoordinateMode == PCOORD_OwnerRelative ? P.Location.SafeNormal() : (Owner->Location - P.Location).SafeNormal();
		if (VelocityMode == 1) P.Velocity = -P.Velocity * D;
		else if (VelocityMode == 2) P.Velocity = P.Velocity * D;
		else P.Velocity += D * Draw(RadialSpeedRange);
	}

	UParticleEmitter* VelocitySource = OwnerEmitter(VelocitySourceEmitter);
	if (VelocitySource && VelocitySource->ActiveParticles > 0)
	{
		// Uses the same counter as the location source, so when both name the same emitter the
		// particle takes its location and velocity from one slot.
		const INT Slot = appSafeMod(SpawnCounter, VelocitySource->ActiveParticles);
		if (VelocitySource->Particles.IsValidIndex(Slot)) P.Velocity += Draw(VelocitySourceScaleRange) * VelocitySource->Particles(Slot).Velocity;
	}

	P.Location += P.Velocity * T;
	// A mass of 4 becomes 0.25. Zero is left as zero, which PushParticles reads as not to be
	// pushed.
	if (P.InversePushMass != 0.f) P.InversePushMass = 1.f / P.InversePushMass;

	P.StartSpin = Draw(StartSpinRange);
	P.SpinRate = Draw(SpinRateRange);
	// Each axis is decided by its own random number; a chance of zero does not reverse it.
	for (INT Axis = 0; Axis < 3; ++Axis)
		if (appFrandLocal() < SpinReverseChance[Axis]) P.SpinRate[Axis] = -P.SpinRate[Axis];
	// The ranges are given in turns and the angles kept in rotation units, so half a turn is
	// stored as 32767.5.
	P.StartSpin *= 65535.f;
	P.SpinRate *= 65535.f;
	// Makes the sprite code choose a tile again, or a reused slot would keep its predecessor's.
	P.NeedsTileChoice = 1;
}

// --- Update -------------------------------------------------------------------------

UBOOL UParticleEmitter::FindHit(const FParticleState& P, FVector& HitLocation, FVector& HitNormal)
{
	// The world trace takes precedence: with bUseCollision set, the collision planes are not tried
	// even when the trace finds nothing.
	if (bUseCollision)
	{
		if (!Owner->Level) return 0;
		const FVector Dir = (P.Location - P.PreviousLocation).SafeNormal();
		// Lengthens the trace by the particle's scaled size along its path, so its edge and not
		// its centre meets the surface. The same amount is taken off the hit location below.
		const FVector Reach = ActiveCollisionExtentScale * Dir * P.Size;
		FCheckResult Hit(1.f);
		// A zero result with a time above zero counts as a hit; a hit at time zero, right at the
		// start of the trace, is ignored.
		if (!Owner->Level->SingleLineCheck(Hit, Owner, P.Location + Reach, P.PreviousLocation, ParticleTraceFlags) && Hit.Time > 0.f)
		{
			HitLocation = Hit.Location - Reach;
			HitNormal = Hit.Normal;
			return 1;
		}
		return 0;
	}
	if (bUseCollisionPlanes)
		for (INT i = 0; i < CollisionPlanes.Num(); ++i)
		{
			const FPlane& Plane = CollisionPlanes(i);
			// Signed distances from the plane now and before the move; a change of sign between
			// them means the particle crossed it.
			const FLOAT Now = (P.Location | Plane) - Plane.W, Before = (P.PreviousLocation | Plane) - Plane.W;
			if (SignOf(Now) == SignOf(Before)) continue;
			const FLOAT Span = Before - Now;
			// The fraction of the move at which the plane was met: from 3 above to 1 below, it is
			// 3 / 4 = 0.75.
			const FLOAT T = Span != 0.f ? Before / Span : 0.f;
			HitLocation = P.PreviousLocation + (P.Location - P.PreviousLocation) * T;
			HitNormal = Plane;
			// The first crossed plane in list order ends the search, even if a later one was met
			// sooner.
			return 1;
		}
	return 0;
}

// Colours are worked out in order: curve, light and multiplier, then fade. BlendKind decides
// whether a fade acts on alpha alone or on the colour channels as well.
void UParticleEmitter::ColourParticle(FParticleState& P, INT BlendKind) const
{
	const FLOAT U = P.Lifetime != 0.f ? std::clamp(P.Time / P.Lifetime, 0.f, 1.f) : 0.f;
	FLOAT Red = 255.f, Green = 255.f, Blue = 255.f, Alpha = 255.f;
	if (bUseColorCurve && P.Lifetime != 0.f)
	{
		// Splits the life into repeats + 1 passes over the curve. With one repeat, three quarters
		// through life gives 1.5, hence the middle of the second pass.
		const FLOAT C = CurveFraction((ColorCurveRepeats + 1.f) * U);
		FLOAT PrevTime = 0.f;
		FColor Prev(255, 255, 255, 255);
		for (INT i = 0; i < ColorCurve.Num(); ++i)
		{
			const FColorCurvePoint& Point = ColorCurve(i);
			// Takes the first point at or after C, so the points must be in ascending time. Past
			// the last point the colour stays white.
			if (Point.RelativeTime >= C)
			{
				// Before the first point the curve starts from white at time zero. With a first
				// point of black at 0.5, C = 0.25 gives K = 0.5 and a channel of 127.
				const FLOAT K = SegmentFraction(C, PrevTime, Point.RelativeTime);
				Red = ClampByte(Prev.R + (Point.Color.R - Prev.R) * K);
				Green = ClampByte(Prev.G + (Point.Color.G - Prev.G) * K);
				Blue = ClampByte(Prev.B + (Point.Color.B - Prev.B) * K);
				Alpha = BlendKind == 1 ? ClampByte(Prev.A + (Point.Color.A - Prev.A) * K) : 255;
				break;
			}
			PrevTime = Point.RelativeTime;
			Prev = Point.Color;
		}
	}
	if (bUseLighting)
	{
		Red = ClampByte(LightColor.R * 0.003921569 * P.ColorMultiplier.X * Red);
		Green = ClampByte(LightColor.G * 0.003921569 * P.ColorMultiplier.Y * Green);
		Blue = ClampByte(LightColor.B * 0.003921569 * P.ColorMultiplier.Z * Blue);
	}
	else
	{
		Red = ClampByte(P.ColorMultiplier.X * Red);
		Green = ClampByte(P.ColorMultiplier.Y * Green);
		Blue = ClampByte(P.ColorMultiplier.Z * Blue);
	}
	P.FadeAmount = 0.f;

	const FPlane* Amount = nullptr;
	FLOAT K = 0.f;
	// Fading out is tested first and wins where both fades overlap. A start equal to the lifetime
	// is excluded because the division below would be by zero.
	if (bFadeOut && P.Time > FadeOutStartTime && FadeOutStartTime != P.Lifetime)
	{
		K = (P.Time - FadeOutStartTime) / (P.Lifetime - FadeOutStartTime);
		Amount = &FadeOutAmount;
	}
	else if (FadesIn() && P.Time < FadeInEndTime && FadeInEndTime != 0.f)
	{
		// Runs down from 1 at birth to 0 at the end of the fade-in: the amount taken away shrinks
		// as the particle ages.
		K = (FadeInEndTime - P.Time) / FadeInEndTime;
		Amount = &FadeInAmount;
	}
	if (Amount)
	{
		const FLOAT S = K * 255.f;
		P.FadeAmount = Amount->W * S;
		if (BlendKind == 3)
		{
			// This kind fades by moving to mid grey, with the fade held in alpha alone.
			Red = Green = Blue = 127.f;
			Alpha = ClampByte(255.0 - appTruncToInt(P.FadeAmount));
		}
		else if (BlendKind == 1)
			Alpha = ClampByte(Alpha - P.FadeAmount);
		else
		{
			Red = ClampByte(Red - Amount->X * S);
			Green = ClampByte(Green - Amount->Y * S);
			Blue = ClampByte(Blue - Amount->Z * S);
			Alpha = ClampByte(Alpha - Amount->W * S);
		}
	}
	// The casts lose nothing: the branches above leave whole values between 0 and 255.
	P.Color = FColor(static_cast<BYTE>(Red), static_cast<BYTE>(Green), static_cast<BYTE>(Blue), static_cast<BYTE>(Alpha));
}

// Returns the number of living particles. Emission comes before the loop, so new particles are
// coloured and added to the box in the same tick.
INT UParticleEmitter::UpdateParticles(FLOAT DeltaTime)
{
	// Cleared before the owner test, so an emitter without an owner does not keep an old box.
	Bounds = FBox();
	if (!Owner) return 0;
	const INT Emitters = Owner->Emitters.Num();
	// Writes the bounded index back into the configuration. With an empty emitter list it becomes
	// -1, which means none.
	for (INT* Index : {&LocationSourceEmitter, &VelocitySourceEmitter, &SpawnOnBounceEmitter})
		if (*Index >= 0) *Index = std::min(*Index, Emitters - 1);

	FLOAT Rate;
	// Until the ring has reached its last slot the initial rate applies. In automatic mode 100
	// slots and a mean life of 4 seconds give 25 a second, which fills the pool in about one
	// lifetime.
	if (ActiveParticles < MaxActiveParticles)
	{
		const FLOAT MeanLife = LifetimeRange.Mid();
		Rate = bAutoInitialRate ? (MeanLife > 0.f ? MaxActiveParticles / MeanLife : 0.f) : InitialParticlesPerSecond;
	}
	else
		Rate = ParticlesPerSecond;
	if (Rate > 0.f && !bInactive) SpawnRemainder = SpawnParticles(SpawnRemainder, Rate, DeltaTime);

	const INT BlendKind = Material ? Material->RenderValue1() : 0;
	INT Dead = 0;
	const INT Slots = std::min({ActiveParticles, MaxActiveParticles, Particles.Num()});
	for (INT i = 0; i < Slots; ++i)
	{
		FParticleState& P = Particles(i);
		if (!(P.ParticleFlags & PARTICLE_Alive))
		{
			++Dead;
			continue;
		}
		// A resting particle is neither moved nor traced, except in owner-relative mode, where the
		// flag has no effect on movement.
		const UBOOL Moves = !(P.ParticleFlags & PARTICLE_AtRest) || CoordinateMode == PCOORD_OwnerRelative;
		if (P.ParticleFlags & PARTICLE_SpawnedThisTick)
			P.ParticleFlags &= ~PARTICLE_SpawnedThisTick;
		else
			P.Time += DeltaTime;
		if (P.Time > P.Lifetime)
		{
			if (!(EmitterFlags & EMITTER_RespawnDead))
			{
				P.ParticleFlags &= ~PARTICLE_Alive;
				++Dead;
				continue;
			}
			const FLOAT Life = P.Lifetime;
			// Carries the overshoot into the new life: at time 2.3 of a 2 second life, the
			// successor starts 0.3 old, plus any drawn start time.
			const FLOAT Offset = Life != 0.f ? std::fmod(P.Time - Life + Draw(InitialTimeRange), Life) : 0.f;
			SpawnParticle(i, Offset, 0, 0, FVector(0, 0, 0));
		}
		else if (Moves)
		{
			P.Velocity += ActiveAcceleration * DeltaTime;
			// Must be saved before the move, as FindHit traces from this point to the new one.
			P.PreviousLocation = P.Location;
			P.Location += P.Velocity * DeltaTime;
		}

		UBOOL Hit = 0;
		FVector HitLocation, HitNormal;
		if (Moves && CoordinateMode != PCOORD_OwnerRelative && FindHit(P, HitLocation, HitNormal))
		{
			Hit = 1;
			const FLOAT Limit = Draw(BounceLimitRange);
			// The limit is drawn afresh at each hit and rounded down. A draw of 3.7 becomes 3, so
			// the third bounce ends the particle.
			if (bLimitBounces && P.BounceCount + 1 >= appRoundToInt(Limit - 0.5))
			{
				if (!(EmitterFlags & EMITTER_RespawnDead))
				{
					P.ParticleFlags &= ~PARTICLE_Alive;
					++Dead;
					continue;
				}
				SpawnParticle(i, DeltaTime * 0.5f, 0, 0, FVector(0, 0, 0));
			}
			else
			{
				// Takes back half of the acceleration added above, since the impact fell somewhere
				// within the tick.
				P.Velocity -= ActiveAcceleration * (0.5f * DeltaTime);
				// Mirrors the velocity about the surface: (3, 0, -4) against the normal (0, 0, 1)
				// becomes (3, 0, 4).
				P.Velocity = P.Velocity - HitNormal * (2.f * (P.Velocity | HitNormal));
				P.Velocity *= Draw(BounceDampingRange);
				if (bDampSpinOnBounce) P.SpinRate *= Draw(SpinDampingRange);
				// Sets the particle slightly off the surface, so the next trace does not begin on
				// it and get ignored as a hit at time zero.
				P.Location = P.PreviousLocation = HitLocation + HitNormal * 0.01f;
				++P.BounceCount;
			}
			UParticleEmitter* Target = OwnerEmitter(SpawnOnBounceEmitter);
			// The target's own pool bounds its ring, whatever its configuration claims.
			if (Target && (Target->StateFlags & EMITSTATE_Initialized) && Target->Owner && DeltaTime != 0.f
				&& std::min(Target->MaxActiveParticles, Target->Particles.Num()) > 0)
			{
				const INT Count = std::clamp(SpawnOnBounceCount, 0, Target->MaxActiveParticles);
				for (INT n = 0; n < Count; ++n)
				{
					// Read before the call, because SpawnNext moves the target's ring to the
					// following slot.
					const INT Slot = Target->NextParticle;
					Target->SpawnNext(DeltaTime, 0, 3, HitLocation + HitNormal * 0.01f);
					if (bScaleSpawnOnBounceVelocity && Target->Particles.IsValidIndex(Slot))
						Target->Particles(Slot).Velocity += HitNormal * Draw(SpawnOnBounceVelocityScale);
				}
			}
		}

		if ((SizeCurveFlags & 1))
		{
			FLOAT Factor = 1.f;
			// Bit 2 swaps the curve for a plain shrink with age: after one second the size is
			// half, after three a quarter.
			if (SizeCurveFlags & 2)
				Factor = 1.f / (P.Time + 1.f);
			else if (P.Lifetime != 0.f)
			{
				const FLOAT U = std::clamp(P.Time / P.Lifetime, 0.f, 1.f);
				const FLOAT C = CurveFraction((SizeCurveRepeats + 1.f) * U);
				FSizeCurvePoint Prev;
				Prev.RelativeTime = 0.f;
				Prev.SizeScale = 1.f;
				for (INT n = 0; n < SizeCurve.Num(); ++n)
				{
					const FSizeCurvePoint& Point = SizeCurve(n);
					if (Point.RelativeTime >= C)
					{
						Factor = Prev.SizeScale + SegmentFraction(C, Prev.RelativeTime, Point.RelativeTime) * (Point.SizeScale - Prev.SizeScale);
						break;
					}
					Prev = Point;
				}
			}
			// Scales the size at birth and not the current one, or the factor would compound from
			// tick to tick.
			P.Size = P.StartSize * Factor;
		}
		else
			P.Size = P.StartSize;

		ColourParticle(P, BlendKind);
		Bounds += WorldPoint(P.Location);

		// Applied after the move, so the limit shows in the next tick. Zero on an axis means no
		// limit there.
		for (INT Axis = 0; Axis < 3; ++Axis)
			if (MaxAbsVelocity[Axis] != 0.f)
			{
				const FLOAT Max = std::fabs(MaxAbsVelocity[Axis]);
				P.Velocity[Axis] = std::clamp(P.Velocity[Axis], -Max, Max);
			}
		// The loss is a share per second: 0.5 over a tick of 0.1 removes 5 percent on that axis.
		P.Velocity -= Draw(VelocityLossRange) * P.Velocity * DeltaTime;

		// A particle comes to rest only in a tick in which it hit something, so one that slows at
		// the top of its arc keeps moving.
		if (Hit && MinRestSpeedSquared != 0.f && P.Velocity.SizeSquared() < MinRestSpeedSquared) P.ParticleFlags |= PARTICLE_AtRest;
	}

	MaxSizeScale = 1.f;
	// The largest curve scale, but no less than 1, lets the subclasses grow their boxes. With the
	// age-based shrink the factor does not exceed 1, so the curve is left out.
	if ((SizeCurveFlags & 3) == 1)
		for (INT n = 0; n < SizeCurve.Num(); ++n) MaxSizeScale = std::max(MaxSizeScale, SizeCurve(n).SizeScale);

	// The emitter counts as finished when its used slots are dead, its rate is zero and it does
	// not respawn.
	if ((Dead < MaxActiveParticles && Dead != ActiveParticles) || Rate != 0.f || (EmitterFlags & EMITTER_RespawnDead))
		RunFlags &= ~EMITRUN_AllDead;
	else
		RunFlags |= EMITRUN_AllDead;
	return ActiveParticles - Dead;
}

// Drags particles within the actor's collision radius along with its movement.
void UParticleEmitter::PushParticles(AActor* Pusher, FLOAT DeltaTime)
{
	if (!Pusher) return;
	const FLOAT R = Pusher->CollisionRadius;
	if (R == 0.f) return;
	const FLOAT RR = R * R;
	const INT Slots = std::min(ActiveParticles, Particles.Num());
	for (INT i = 0; i < Slots; ++i)
	{
		FParticleState& P = Particles(i);
		if (!(P.ParticleFlags & PARTICLE_Alive) || P.InversePushMass == 0.f) continue;
		const FLOAT D = FDistSquared(P.Location, Pusher->Location);
		if (!(D < RR)) continue;
		FVector Dir = (P.Location - Pusher->Location).SafeNormal();
		// Turns the push to the side the actor is moving towards, so particles behind it are
		// pulled after it and not thrown back.
		if (!((Dir | Pusher->Velocity) > 0.f)) Dir = -Dir;
		// How much faster the actor moves than the particle does along the push; a particle that
		// already keeps up is left alone.
		FLOAT A = Pusher->Velocity.Size() - (Dir | P.Velocity);
		if (A > 0.f)
		{
			A *= DeltaTime;
			if (A > 0.f)
			{
				// D is a squared distance, so the push grows from nothing at the centre to full at
				// the rim. At half the radius it is a quarter.
				P.Velocity += Dir * (A * D / RR);
				P.ParticleFlags &= ~PARTICLE_AtRest;
			}
		}
	}
}

// Draws nothing itself. The subclasses call it first so that the flag is cleared even when they
// return early.
INT UParticleEmitter::Render(FDynamicActor* Record, FLevelSceneNode* Node, const std::vector<FSceneLight*>* Lights,
	const FShadowLightLists* LightLists, FRenderInterface* RI)
{
	(void)Record;
	(void)Node;
	(void)Lights;
	(void)LightLists;
	(void)RI;
	StateFlags &= ~EMITSTATE_UpdatedSinceDrawn;
	return 0;
}
