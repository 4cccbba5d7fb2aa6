// Placing, attaching and colliding actors, and which primitive a query tests.
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Brush.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"

// Places, attaches and resizes actors while keeping paired records in step: an actor and its
// owner, a base and its Attached list, an actor's extent and its entry in the level's collision
// hash. Setters that move or turn an actor hand the work to the level's MoveActor or FarMoveActor.
// Those that change collision or shape take the actor out of the hash, store the value and add it
// again. Touch lists are kept on both actors, and script events run in the middle of these
// updates, so a list can change under the code that walks it. The remaining methods read state:
// they pick collision primitives, convert between spaces and search.
void AActor::SetOwner(AActor* NewOwner)
{
	// The old owner is told while Owner still names it, the new one after the store. Passing the
	// present owner again sends both events.
	if (Owner) Owner->eventLostChild(this);
	Owner = NewOwner;
	if (Owner) Owner->eventGainedChild(this);
}

UBOOL AActor::SetLocation(const FVector& NewLocation, UBOOL bNoCheck)
{
	return Level ? Level->FarMoveActor(this, NewLocation, 0, bNoCheck, 0) : 0;
}

// The turn is a move by a zero vector, so the level carries it out and can refuse it; Rotation is
// not written here.
UBOOL AActor::SetRotation(const FRotator& NewRotation)
{
	if (!Level) return 0;
	FCheckResult Hit(1.0f);
	return Level->MoveActor(this, FVector(0, 0, 0), NewRotation, Hit, 0, 0, 0, 0);
}

// The offset is stored before anything can fail, so a 0 result still leaves RelativeLocation
// changed. On a bone the stored offset is enough and the answer is 1 without a move. Otherwise the
// target follows the base's axes: with a base at (100,0,0) whose X axis points along world Y, an
// offset of (10,0,0) gives (100,10,0).
UBOOL AActor::SetRelativeLocation(const FVector& NewLocation)
{
	RelativeLocation = NewLocation;
	if (IsOnBone()) return 1;
	if (!Base || !Level) return 0;
	// The base's own axes in the world (as a base's move places its followers), not their mirror.
	const FCoords Axes = GMath.IdentityCoords / Base->Rotation;
	const FVector Target = Base->Location + Axes.XAxis * NewLocation.X + Axes.YAxis * NewLocation.Y + Axes.ZAxis * NewLocation.Z;
	return Level->FarMoveActor(this, Target, 0, 0, 1);
}

UBOOL AActor::SetRelativeRotation(const FRotator& NewRotation)
{
	RelativeRotation = NewRotation;
	if (IsOnBone()) return 1;
	if (!Base || !Level) return 0;
	// The relative turn first, then the base's: what UpdateRelativeRotation takes apart again.
	const FCoords Composed = (GMath.IdentityCoords / RelativeRotation) / Base->Rotation;
	FCheckResult Hit(1.0f);
	// An attached move: the relative rotation stays as set, not as the turn rounds it back.
	return Level->MoveActor(this, FVector(0, 0, 0), Composed.ToRotator(), Hit, 0, 0, 1, 0);
}

void AActor::UpdateRelativeRotation()
{
	if (!Base || Base->IsWorldGeometry() || IsOnBone()) return;
	// Each system's axes are the rotation's own axes in the world; composing the
	// actor's with the base's takes the base's turn back off, so that
	// SetRelativeRotation's composition gives this rotation again.
	const FCoords Mine = GMath.IdentityCoords / Rotation;
	const FCoords BaseCoords = GMath.IdentityCoords / Base->Rotation;
	RelativeRotation = (Mine * BaseCoords).ToRotator();
}

namespace
{
	// Depth first over the Attached tree, children before their parent.
	void SetBoneChainTree(AActor* Actor, UBOOL On)
	{
		// Marks the descendants but not Actor itself; SetBase sets or clears that bit separately.
		// The recursion ends because SetBase refuses cycles.
		for (AActor* Child : Actor->Attached)
			if (Child)
			{
				SetBoneChainTree(Child, On);
				AActor::SetBit(Child->ActorFlags1, AF1_OnBoneChain, On);
			}
	}
}

void AActor::SetBase(AActor* NewBase, FVector FloorNormal, UBOOL bNotify)
{
	(void)FloorNormal;
	// Refuses a base that already rests on this actor. With A on B and B on C, C.SetBase(A) walks
	// A, B, C, meets itself and returns with nothing changed and no event sent.
	for (AActor* B = NewBase; B; B = B->Base)
		if (B == this) return;

	if (NewBase != Base)
	{
		if (Base && !Base->IsWorldGeometry())
		{
			// Judged against the old base, so it has to run before Base is replaced. The mark is
			// dropped from the whole subtree, since those actors hung on the bone chain through
			// this one.
			if (IsOnBone() || (Base->HasFlag1(AF1_OnBoneChain) && !IsPlayerPawn()))
			{
				SetBoneChainTree(this, 0);
				ActorFlags1 &= ~AF1_OnBoneChain;
			}
			Base->Attached.RemoveItem(this);
			Base->eventDetach(this);
		}
		Base = NewBase;
		if (Base && !IsOnBone())
		{
			const FCoords Axes = Base->GetWorldToLocalCoords();
			const FVector Offset = Location - Base->Location;
			RelativeLocation = FVector(Offset | Axes.XAxis, Offset | Axes.YAxis, Offset | Axes.ZAxis);
			UpdateRelativeRotation();
		}
		if (Base && !Base->IsWorldGeometry())
		{
			if (IsOnBone() || (Base->HasFlag1(AF1_OnBoneChain) && !IsPlayerPawn()))
			{
				SetBoneChainTree(this, 1);
				ActorFlags1 |= AF1_OnBoneChain;
			}
			Base->Attached.AddItem(this);
			Base->eventAttach(this);
		}
		if (bNotify) eventBaseChange();
	}
	// Runs even when the base did not change. It comes after the IsOnBone tests above, which
	// decide on the attachment as it was when the call began.
	if (!Base || Base->IsWorldGeometry())
	{
		AttachBoneName = NAME_None;
		AttachBoneIndex = INDEX_NONE;
	}
}

UBOOL AActor::BeginTouchOneSide(AActor* Other)
{
	if (Touching.FindItemIndex(Other) != INDEX_NONE) return 1;
	Touching.AddItem(Other);
	eventTouch(Other);
	// Looks again because the script's touch handler may already have ended the contact.
	// BeginTouch tells the second actor only if the first still lists it.
	return Touching.FindItemIndex(Other) != INDEX_NONE;
}

void AActor::BeginTouch(AActor* A, AActor* B)
{
	if (A && B && A->BeginTouchOneSide(B)) B->BeginTouchOneSide(A);
}

// bNoNotifySelf silences this actor's event alone; the other side is still told if it lists this
// one. The own entry is removed before the other's event runs.
void AActor::EndTouch(AActor* Other, UBOOL bNoNotifySelf)
{
	if (!Other) return;
	if (!bNoNotifySelf && Touching.FindItemIndex(Other) != INDEX_NONE) eventUnTouch(Other);
	Touching.RemoveItem(Other);
	if (Other->Touching.FindItemIndex(this) != INDEX_NONE)
	{
		Other->eventUnTouch(this);
		Other->Touching.RemoveItem(this);
	}
}

namespace
{
	FCollisionHashBase* HashOf(AActor* Actor)
	{
		return Actor->Level ? Actor->Level->CollisionHash : nullptr;
	}
}

void AActor::SetCollision(UBOOL bNewCollideActors)
{
	const UBOOL bOld = IsCollidingActors();
	FCollisionHashBase* Hash = HashOf(this);
	if (bOld && !HasFlag2(AF2_OutsideCollisionHash) && Hash) Hash->RemoveActor(this);
	if (bOld && !bNewCollideActors)
	{
		// Each EndTouch removes the entry; a null entry is stepped over.
		INT i = 0;
		// The index stays put after a removal because the next entry slides into its place. From
		// [X, null, Y], X goes at 0, the null is stepped over, Y goes at 1, and [null] remains.
		while (i < Touching.Num())
		{
			AActor* X = Touching[i];
			if (!X)
			{
				++i;
				continue;
			}
			const INT Before = Touching.Num();
			X->EndTouch(this, 0);
			// If the count is unchanged and X still sits at i, it is removed by hand; otherwise
			// the loop would ask the same X again without end.
			if (Touching.Num() == Before && i < Touching.Num() && Touching[i] == X) Touching.Remove(i, 1);
		}
	}
	SetBit(ActorFlags3, AF3_CollideActors, bNewCollideActors);
	if (bNewCollideActors && !HasFlag2(AF2_OutsideCollisionHash) && Hash) Hash->AddActor(this);
	ResetRenderData();
	// New contacts are looked for only when collision goes from off to on; setting it on twice
	// just refreshes the hash entry.
	if (bNewCollideActors && !bOld && Hash)
	{
		FScopedStackMark Mark(GScratchStack);
		for (FCheckResult* R = Hash->ActorEncroachmentCheck(GScratchStack, this, Location, Rotation, 7); R; R = R->GetNext())
		{
			AActor* X = R->Actor;
			if (!X || X == this || X == reinterpret_cast<AActor*>(LevelInfo)) continue;
			if (X->IsBasedOn(this) && !(X->IsPlayerPawn() && HasFlag2(AF2_TouchesBaseChain))) continue;
			BeginTouch(this, X);
		}
	}
}

// The result is the encroachment answer, not success: 0 also stands for a skipped check or an
// actor without a level. The new size stays in either case.
UBOOL AActor::SetCollisionSize(FLOAT NewRadius, FLOAT NewHeight, UBOOL bNoEncroachCheck)
{
	FCollisionHashBase* Hash = HashOf(this);
	if (IsCollidingActors() && Hash) Hash->RemoveActor(this);
	CollisionRadius = NewRadius;
	CollisionHeight = NewHeight;
	if (IsCollidingActors() && Hash) Hash->AddActor(this);
	ResetRenderData();
	if (bNoEncroachCheck || !Level) return 0;
	return Level->CheckEncroachment(this, Location, Rotation, 1);
}

namespace
{
	// Store has to run between removal and adding, so the hash drops the actor under its old shape
	// and takes it in under the new one.
	template <class TFn> void RehashAround(AActor* Actor, TFn Store)
	{
		FCollisionHashBase* Hash = HashOf(Actor);
		if (Actor->IsCollidingActors() && Hash) Hash->RemoveActor(Actor);
		Store();
		if (Actor->IsCollidingActors() && Hash) Hash->AddActor(Actor);
		Actor->ResetRenderData();
	}
}

void AActor::SetDrawScale(FLOAT NewScale) { RehashAround(this, [&] { DrawScale = NewScale; }); }
void AActor::SetDrawScale3D(const FVector& NewScale3D) { RehashAround(this, [&] { DrawScale3D = NewScale3D; }); }
void AActor::SetDrawType(BYTE NewDrawType) { RehashAround(this, [&] { DrawType = NewDrawType; }); }

// The first hit wins: skeletal or other Mesh, static mesh, own primitive, then the level's
// default. Simple collision passes over the static mesh only if both the actor's flag and the
// caller ask for it, and Mesh is returned regardless. Null is possible without a level or its
// services.
UPrimitive* AActor::GetPrimitive(UBOOL bSimpleCollision)
{
	if (Mesh) return reinterpret_cast<UPrimitive*>(Mesh);
	if (StaticMesh && !(HasFlag3(AF3_UseSimpleCollision) && bSimpleCollision)) return reinterpret_cast<UPrimitive*>(StaticMesh);
	if (OwnPrimitive) return OwnPrimitive;
	return Level && Level->Services ? Level->Services->GetDefaultPrimitive() : nullptr;
}

UPrimitive* ABrush::GetPrimitive(UBOOL)
{
	if (Brush) return reinterpret_cast<UPrimitive*>(Brush);
	return Level && Level->Services ? Level->Services->GetDefaultPrimitive() : nullptr;
}

namespace
{
	UPrimitive* Resolve(AActor* Tested, ECollisionResponse Response, DWORD Flags)
	{
		if (Response == CR_Primitive) return Tested->GetPrimitive((Flags & CQ_SimpleCollision) != 0);
		if (Response == CR_SecondaryBox) return Tested->SecondaryPrimitive;
		return nullptr;
	}
}

// Null means the query passes this actor by. Flag values up to CQ_ClassicLimit take the older
// group tests, larger ones the per-channel response bytes. bOutFlag is set by the channel 3
// fallback and otherwise left alone, so the caller has to initialise it.
UPrimitive* AActor::GetCollisionPrimitiveFor(AActor* Other, DWORD F, UBOOL& bOutFlag)
{
	if (Other == this) return nullptr;
	if (HasFlag3(AF3_IgnoreSelectiveTracers) && Other && Other->HasFlag2(AF2_SelectiveTracer)) return nullptr;
	if (F <= CQ_ClassicLimit)
	{
		if ((F & CQ_ExactResponse) && Other)
		{
			const INT Mode = Other->GetTraceCollisionMode(this, F);
			return Resolve(this, Mode == 1 ? CR_Primitive : Mode == 2 ? CR_SecondaryBox : CR_Ignore, F);
		}
		if (((F & CQ_Group2) && HasFlag2(AF2_TraceGroup2)) || ((F & CQ_Pawns) && HasFlag2(AF2_IsPawn))
			|| ((F & CQ_WorldGeometry) && IsWorldGeometry()))
			return GetPrimitive(0);
		return nullptr;
	}
	const DWORD Both = CQ_Channel5 | CQ_Channel6;
	if (F & CQ_Channel5)
	{
		// With both channels asked for, the two bytes are merged before decoding: responses 1 and
		// 2 are decoded as 3.
		if ((F & Both) == Both) return Resolve(this, appDecodeChannelResponse(ChannelResponse[5] | ChannelResponse[6], F), F);
		UPrimitive* P = Resolve(this, appDecodeChannelResponse(ChannelResponse[5], F), F);
		if (!P && Other && Other->HasFlag2(AF2_TracesChannel2) && (F & CQ_Channel3Fallback))
		{
			P = Resolve(this, appDecodeChannelResponse(ChannelResponse[3], F), F);
			if (P) bOutFlag = 1;
		}
		return P;
	}
	static const struct { DWORD Bit; INT Channel; } Order[] = {
		{CQ_Channel6, 6}, {CQ_Channel2, 2}, {CQ_Channel0, 0}, {CQ_Channel3, 3}, {CQ_Channel4, 4}, {CQ_Channel7, 7},
	};
	// The first bit found in table order decides, even when it resolves to null. A query with
	// channels 2 and 0 reads ChannelResponse[2] and does not look at [0].
	for (const auto& Entry : Order)
		if (F & Entry.Bit) return Resolve(this, appDecodeChannelResponse(ChannelResponse[Entry.Channel], F), F);
	if ((F & CQ_Group4) && HasFlag4(AF4_TraceGroup4)) return GetPrimitive(0);
	return nullptr;
}

INT AActor::GetTraceCollisionMode(AActor* Tested, DWORD F)
{
	if (!Tested || Tested == this) return 0;
	if (!(F & CQ_WorldGeometry) && Tested->IsWorldGeometry()) return 0;
	BYTE Value;
	if ((F & CQ_Channel0) || IsPlayerPawn()) Value = Tested->ChannelResponse[0];
	else if ((F & CQ_Channel3) || HasFlag2(AF2_TracesChannel3)) Value = Tested->ChannelResponse[3];
	else if ((F & CQ_Channel2) || HasFlag2(AF2_TracesChannel2)) Value = Tested->ChannelResponse[2];
	else return 0;
	// Responses 0 to 2 give 0, 3 gives 1 and 4 gives 2. GetCollisionPrimitiveFor reads 1 as the
	// primitive, 2 as the secondary box and anything else as ignore.
	return Value >= 3 ? Value - 2 : 0;
}

// The walk starts at this actor, so an actor counts as based on itself. A player pawn is exempt
// when Other carries AF2_TouchesBaseChain.
UBOOL AActor::IsBasedOn(const AActor* Other) const
{
	if (!Other) return 0;
	if (IsPlayerPawn() && Other->HasFlag2(AF2_TouchesBaseChain)) return 0;
	for (const AActor* B = this; B; B = B->Base)
		if (B == Other) return 1;
	return 0;
}

UBOOL AActor::SharesRegionWith(const AActor* Other) const
{
	if (!Other) return 0;
	const UBOOL A1 = HasFlag3(AF3_SingleZone), B1 = Other->HasFlag3(AF3_SingleZone);
	if (A1 && B1) return Region.ZoneNumber == Other->Region.ZoneNumber;
	if (!A1 && !B1)
	{
		for (INT Leaf : Leaves)
			if (Other->Leaves.FindItemIndex(Leaf) != INDEX_NONE) return 1;
		return 0;
	}
	const AActor* Single = A1 ? this : Other;
	const AActor* Many = A1 ? Other : this;
	return Many->Leaves.FindItemIndex(Single->Region.ZoneNumber) != INDEX_NONE;
}

FCoords AActor::GetLocalToWorldCoords() const
{
	FCoords C = GMath.IdentityCoords / Rotation;
	C.Origin = C.Origin + Location;
	return C;
}

FCoords AActor::GetWorldToLocalCoords() const
{
	FCoords C = GMath.IdentityCoords;
	C.Origin = C.Origin - Location;
	return C * Rotation;
}

// The factors apply from left to right: take off the pivot, scale, turn, move. With PrePivot X 10,
// scale 2, no turn and Location X 100, a point at X 15 goes to 5, 10 and then 110.
FMatrix AActor::GetLocalToWorldMatrix() const
{
	const FVector Scale = DrawScale3D * DrawScale;
	return FMatrix::MakeTranslation(-PrePivot.X, -PrePivot.Y, -PrePivot.Z) * FMatrix::MakeScale(Scale.X, Scale.Y, Scale.Z) * FMatrix::MakeRotation(Rotation) * FMatrix::MakeTranslation(Location.X, Location.Y, Location.Z);
}

FMatrix AActor::GetWorldToLocalMatrix() const
{
	// Built from its parts rather than inverted: an actor scaled to nothing
	// along one axis has no inverse, and the general inverse answers the
	// identity for it, which would drop its place and turn too. A zero scale
	// component maps to 0; the rotation's inverse is its transpose.
	const FVector Scale = DrawScale3D * DrawScale;
	auto Reciprocal = [](FLOAT V) { return V != 0.f ? 1.f / V : 0.f; };
	// The same steps undone in reverse order: X 110 goes to 10, then 5, then 15.
	return FMatrix::MakeTranslation(-Location.X, -Location.Y, -Location.Z) * FMatrix::MakeRotation(Rotation).Transpose() *
		FMatrix::MakeScale(Reciprocal(Scale.X), Reciprocal(Scale.Y), Reciprocal(Scale.Z)) *
		FMatrix::MakeTranslation(PrePivot.X, PrePivot.Y, PrePivot.Z);
}

FVector AActor::LocalToWorld(const FVector& V) const
{
	return Location + RotateToWorld(V);
}

FVector AActor::RotateToWorld(const FVector& V) const
{
	const FCoords Axes = GMath.IdentityCoords * Rotation;
	return FVector(V | Axes.XAxis, V | Axes.YAxis, V | Axes.ZAxis);
}

FVector AActor::RotateToLocal(const FVector& V) const
{
	const FCoords Axes = GMath.IdentityCoords / Rotation;
	return FVector(V | Axes.XAxis, V | Axes.YAxis, V | Axes.ZAxis);
}

// A linear search that returns the first match in the level's actor order, so among actors sharing
// a tag the earliest in the list wins.
AActor* AActor::FindActorByTag(FName Name) const
{
	if (Name == NAME_None || !Level) return nullptr;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* Candidate = Level->Actors(i);
		if (Candidate && Candidate->Tag == Name) return Candidate;
	}
	return nullptr;
}

FRotator AActor::AlignRotationToFloor(const FVector& FloorNormal, const FRotator& InRotation) const
{
	// A Z of 0.95 is a slope of about 18 degrees; flatter floors leave the rotation alone. The
	// test reads the normal before it is normalised, so it expects unit length.
	if (FloorNormal.IsZero() || FloorNormal.Z >= 0.95f) return InRotation;
	const FVector Up = FloorNormal.SafeNormal();
	const FVector Heading = InRotation.Vector();
	// Removes the part of the heading that points along the normal. Heading (1,0,0) on normal
	// (0.6,0,0.8) leaves (0.64,0,-0.48), which normalises to (0.8,0,-0.6), a course down the
	// slope.
	const FVector Along = (Heading - Up * (Heading | Up)).SafeNormal();
	// Facing straight into the floor leaves no heading to keep.
	if (Along.IsZero()) return InRotation;
	return FCoords(FVector(0.f, 0.f, 0.f), Along, Up ^ Along, Up).ToRotator();
}
