/*
 * Registers the soft-body actor classes and their editable properties, and passes collision
 * queries on to the body each actor holds. The cloth code reads the registered patch counts and
 * texture scales back from its owner on every update. The climbing rope also keeps its climber in
 * step between actor and rope: SetClimber puts a pawn on or takes it off, and ClimbStep then
 * starts a move by setting the rope's phase. Both reach the rope through ClimbRope, which may give
 * null.
 */
#include "physics/SoftBody/SoftBodyKindActors.h"

#include "physics/SoftBody/SoftBodyKinds.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AESBCustomActor)
IMPLEMENT_CLASS(AESBPatchActor)
IMPLEMENT_CLASS(AESBStripDoorActor)
IMPLEMENT_CLASS(AESBRopeActor)
IMPLEMENT_CLASS(AESBChainActor)
IMPLEMENT_CLASS(AESBRopeClimbActor)

namespace
{
	// Each constant is there for its initialiser, which installs the class accessor under the
	// class's name during static initialisation.
	const UBOOL GAESBCustomActorInstalled = appInstallStaticClassAccessor(TEXT("AESBCustomActor"), &AESBCustomActor::StaticClass);
	const UBOOL GAESBPatchActorInstalled = appInstallStaticClassAccessor(TEXT("AESBPatchActor"), &AESBPatchActor::StaticClass);
	const UBOOL GAESBStripDoorActorInstalled = appInstallStaticClassAccessor(TEXT("AESBStripDoorActor"), &AESBStripDoorActor::StaticClass);
	const UBOOL GAESBRopeActorInstalled = appInstallStaticClassAccessor(TEXT("AESBRopeActor"), &AESBRopeActor::StaticClass);
	const UBOOL GAESBChainActorInstalled = appInstallStaticClassAccessor(TEXT("AESBChainActor"), &AESBChainActor::StaticClass);
	const UBOOL GAESBRopeClimbActorInstalled = appInstallStaticClassAccessor(TEXT("AESBRopeClimbActor"), &AESBRopeClimbActor::StaticClass);
}

void AESBPatchActor::StaticConstructor()
{
	// Registered last field first: they are stored in field order.
	UClass* Class = GetClass();
	// Both counts can be edited freely, so UESBPatch::UsableGrid checks them against the particles
	// before any use.
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("NumRows"), CPP_PROPERTY_OFFSET(NumRows), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("NumColumns"), CPP_PROPERTY_OFFSET(NumColumns), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("TextureScaleV"), CPP_PROPERTY_OFFSET(TextureScaleV), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("TextureScaleU"), CPP_PROPERTY_OFFSET(TextureScaleU), TEXT("SoftBody"), CPF_Edit);
}

UPrimitive* AESBPatchActor::GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag)
{
	(void)Other;
	(void)bOutFlag;
	// Other plays no part in the choice, and bOutFlag is left as the caller set it.
	return SoftBodyForTrace(QueryFlags, 1);
}

UPrimitive* AESBCustomActor::GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag)
{
	(void)Other;
	(void)bOutFlag;
	return SoftBodyForTrace(QueryFlags, 1);
}

void AESBRopeActor::StaticConstructor()
{
	UClass* Class = GetClass();
	// The order of these calls matters as it does for the patch: a new property belongs at the
	// place its field has, counted from the end.
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("Radius"), CPP_PROPERTY_OFFSET(Radius), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("SegmentLength"), CPP_PROPERTY_OFFSET(SegmentLength), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("NumSegments"), CPP_PROPERTY_OFFSET(NumSegments), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("TextureLengthV"), CPP_PROPERTY_OFFSET(TextureLengthV), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("TextureScaleU"), CPP_PROPERTY_OFFSET(TextureScaleU), TEXT("SoftBody"), CPF_Edit);
}

UPrimitive* AESBRopeActor::GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag)
{
	(void)Other;
	(void)bOutFlag;
	// Passes 0 where the patch and the custom mesh pass 1, so a rope answers the same query flags
	// under a different setting.
	return SoftBodyForTrace(QueryFlags, 0);
}

// Checks the class before casting, so an actor with no body or another kind of rope gives null
// instead of a wrong pointer.
UESBRopeClimb* AESBRopeClimbActor::ClimbRope() const
{
	return SoftBody && SoftBody->IsA(UESBRopeClimb::StaticClass()) ? static_cast<UESBRopeClimb*>(SoftBody) : nullptr;
}

// Actor and rope each hold the climber, and both are changed together. Without a climbing rope the
// actor's own pointer and the pawn's flag are still updated.
void AESBRopeClimbActor::SetClimber(AActor* Pawn, UBOOL bAttach, UBOOL bFirstEnd)
{
	UESBRopeClimb* Rope = ClimbRope();
	if (!bAttach)
	{
		if (Rope) Rope->Climber = nullptr;
		Climber = nullptr;
		// The pawn named in the call feels the rope again, whoever was on it.
		if (Pawn) Pawn->ActorFlags2 |= AF2_CollideSoftBodies;
		return;
	}
	ClimbFlags &= ~(SBRC_SteadyTop | SBRC_SteadyBottom);
	Climber = Pawn;
	if (Rope)
	{
		Rope->Climber = Pawn;
		// Hands and feet start two particles apart. With 10 segments the first end gives 2 and 4,
		// the other end 8 and 10; these are also the limits ClimbStep tests.
		Rope->HandParticle = bFirstEnd ? 2 : NumSegments - 2;
		Rope->FootParticle = bFirstEnd ? 4 : NumSegments;
		Rope->ClimbPhase = 0.f;
	}
	// With the flag cleared, GatherContacts passes the pawn over, so the rope is not pushed away
	// by the body hanging on it.
	if (Pawn) Pawn->ActorFlags2 &= ~AF2_CollideSoftBodies;
}

// Starts a move and returns 1, or returns 0 at the end of the rope. Only the sign and a small size
// are set: 0.01 toward the first end, -0.01 away from it.
UBOOL AESBRopeClimbActor::ClimbStep(UBOOL bTowardFirstEnd)
{
	UESBRopeClimb* Rope = ClimbRope();
	if (!Rope) return 0;
	if (bTowardFirstEnd)
	{
		if (Rope->HandParticle <= 2) return 0;
		Rope->ClimbPhase = 0.01f;
		return 1;
	}
	// With 10 segments a foot at particle 10 has reached the far end, and the phase is left
	// untouched.
	if (Rope->FootParticle >= NumSegments) return 0;
	Rope->ClimbPhase = -0.01f;
	return 1;
}
