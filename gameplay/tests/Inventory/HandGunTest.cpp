// The hand gun's disruptor: the charged shot that must recharge, the
// continuous beam that holds one object at a time and lets go of it when it
// moves on or the holder moves, and objects that refuse the disruptor.
#include "InventoryTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/MaterialClasses.h"
#include "gameplay/Inventory/EWeaponAttachment.h"

#include "gameplay/Inventory/EHandGun.h"

// An electrical object that answers the disruptor as the test says.
class AHandGunTestTarget : public AEGameplayObject
{
	DECLARE_CLASS(AHandGunTestTarget, AEGameplayObject, 0, GameplayTest)
	UBOOL bAccepts = 1;
	// The names of the events heard, in order and with repeats, so that Count can tell one call
	// from two.
	std::vector<std::string> Events;
	void DeliverEvent(FName Event, void* Parms) override
	{
		Events.push_back(coretest::Narrow(*Event));
		// The parameters are read as a row of UBOOLs: the answer goes into the second, and the
		// first is left as it came.
		if (Event == FName(TEXT("IsDisruptorActive")) && Parms)
			static_cast<UBOOL*>(Parms)[1] = bAccepts;
	}
	INT Count(const char* Name) const { return static_cast<INT>(std::count(Events.begin(), Events.end(), Name)); }
};
IMPLEMENT_CLASS(AHandGunTestTarget)

class HandGun : public gameplaytest::InventoryRoomTest
{
protected:
	// Builds a gun held by a shooter, with two targets 50 units away on different axes, well
	// within the range of 500, so that aiming at one misses the other. The times are chosen for
	// easy sums: one second is half a charge in charge mode, a quarter drained by the beam and an
	// eighth recharged after it.
	void SetUp() override
	{
		InventoryRoomTest::SetUp();
		Shooter = static_cast<AWeaponTestPlayer*>(Place(AWeaponTestPlayer::StaticClass(), FVector(0, 0, 0)));
		Shooter->Pawn = Holder;
		Holder->Controller = Shooter;
		Gun = static_cast<AEHandGun*>(Place(AEHandGun::StaticClass(), FVector(0, 0, 0)));
		Gun->HolderController = Shooter;
		Gun->ChargeTime = 2.f;
		Gun->ChargedRange = Gun->BeamRange = 500.f;
		Gun->DrainTime = 4.f;
		Gun->RechargeTime = 8.f;
		Gun->HandPartMesh = worldtest::NewObject<UStaticMesh>();
		Gun->BeamMesh = worldtest::NewObject<UStaticMesh>();
		Gun->BeamHitSkin = worldtest::NewObject<UConstantColor>();
		// Runs after the meshes and the skin are assigned, because the gun's parts are made here
		// and take their meshes from those fields.
		Gun->PostBeginPlay();
		// The tests choose the device's mode themselves.
		Gun->HandGunFlags = 0;
		A = Target(FVector(50, 0, 0));
		B = Target(FVector(0, 50, 0));
	}
	AHandGunTestTarget* Target(const FVector& At)
	{
		AHandGunTestTarget* T = static_cast<AHandGunTestTarget*>(Place(AHandGunTestTarget::StaticClass(), At));
		T->CollisionRadius = 8.f;
		T->CollisionHeight = 20.f;
		T->OwnPrimitive = Cylinder;
		T->ActorFlags3 |= AF3_CollideActors;
		T->ChannelResponse[3] = 3;
		// Comes last, so that the target enters the collision hash with its final size and flags;
		// without this step a trace would not find it.
		Level->CollisionHash->AddActor(T);
		return T;
	}
	// Only the shooter's aim changes; the gun picks it up at its next AltFire or TickDevice, so a
	// test aims first and then fires or ticks.
	void Aim(const FVector& At)
	{
		Shooter->FireStart = FVector(0, 0, 0);
		Shooter->Target = At;
	}
	AWeaponTestPlayer* Shooter = nullptr;
	AEHandGun* Gun = nullptr;
	AHandGunTestTarget* A = nullptr;
	AHandGunTestTarget* B = nullptr;
};

TEST_F(HandGun, TheChargedShotFiresOnlyWhenFullAndThenRecharges)
{
	Gun->HandGunFlags = HGF_ChargeMode;
	Aim(A->Location);
	Gun->Charge = 0.99f;
	Gun->AltFire();
	EXPECT_EQ(0, A->Count("IsDisruptorActive")) << "not yet full";
	EXPECT_FALSE(Gun->IsBeamActive());
	Gun->Charge = 1.f;
	Gun->AltFire();
	EXPECT_EQ(1, A->Count("DisruptorEffect"));
	EXPECT_EQ(1, A->Count("TakeDamage"));
	EXPECT_EQ(0.f, Gun->Charge);
	// Three ticks of 0.5 over a ChargeTime of 2 give 0.75, so the beam is still shown; the fourth
	// reaches 1. Steps of 0.25 are exact in floating point, which allows the exact comparison with
	// 1 below.
	for (INT i = 0; i < 3; ++i) Gun->TickDevice(0.5f, 0);
	EXPECT_FLOAT_EQ(0.75f, Gun->Charge);
	EXPECT_TRUE(Gun->IsBeamShown());
	Gun->TickDevice(0.5f, 0);
	EXPECT_EQ(1.f, Gun->Charge);
	EXPECT_FALSE(Gun->IsBeamShown()) << "the beam hides once full";
}

TEST_F(HandGun, TheContinuousBeamHoldsOneObjectAndLetsGoWhenItMovesOnOrTheHolderMoves)
{
	Gun->Charge = 1.f;
	Aim(A->Location);
	Gun->AltFire();
	EXPECT_EQ(A, Gun->AffectedObject);
	Aim(B->Location);
	// The second argument says whether the button is held. One second held over a DrainTime of 4
	// takes a quarter of the charge, and the new trace lets go of A before B is held.
	Gun->TickDevice(1.f, 1);
	EXPECT_EQ(1, A->Count("ReturnFromMalfunctionning"));
	EXPECT_EQ(B, Gun->AffectedObject);
	EXPECT_FLOAT_EQ(0.75f, Gun->Charge) << "draining while held";
	Holder->Velocity = FVector(100, 0, 0);
	Gun->TickDevice(1.f, 1);
	EXPECT_EQ(1, B->Count("ReturnFromMalfunctionning")) << "a moving holder's beam does not trace";
	EXPECT_EQ(nullptr, Gun->AffectedObject);
	Holder->Velocity = FVector(0, 0, 0);
	// Four seconds over a RechargeTime of 8 would give back half a charge; whatever was left, the
	// result may not exceed 1.
	Gun->TickDevice(4.f, 0);
	EXPECT_FALSE(Gun->IsBeamActive()) << "released";
	EXPECT_FLOAT_EQ(1.f, Gun->Charge) << "recharged, never above full";
}

TEST_F(HandGun, AnObjectThatRefusesTheDisruptorIsNeitherHeldNorHurt)
{
	A->bAccepts = 0;
	Gun->Charge = 1.f;
	Aim(A->Location);
	Gun->AltFire();
	// The object is asked once, and its refusal stops the damage and the hold that would otherwise
	// follow.
	EXPECT_EQ(1, A->Count("IsDisruptorActive"));
	EXPECT_EQ(0, A->Count("TakeDamage"));
	EXPECT_EQ(nullptr, Gun->AffectedObject);
	EXPECT_FALSE(Gun->IsBeamOnTarget());
}

TEST_F(HandGun, TheGunsPartsRideOnItAndTheBeamWearsItsHitSkinOnlyOnAnAcceptingObject)
{
	ASSERT_NE(nullptr, Gun->HandPart);
	ASSERT_NE(nullptr, Gun->Beam);
	EXPECT_EQ(Gun->HandPartMesh, Gun->HandPart->StaticMesh);
	EXPECT_EQ(Gun->BeamMesh, Gun->Beam->StaticMesh);
	EXPECT_EQ(Gun, Gun->Beam->Owner);
	EXPECT_TRUE(Gun->Beam->HasFlag3(AF3_Hidden)) << "idle, the beam is hidden";
	EXPECT_EQ(nullptr, Gun->CoopPart) << "outside co-operative play";
	Gun->Charge = 1.f;
	Aim(A->Location);
	Gun->AltFire();
	EXPECT_TRUE(Gun->IsBeamShown());
	ASSERT_EQ(1, Gun->Beam->SectionMaterials.Num());
	EXPECT_EQ(Gun->BeamHitSkin, Gun->Beam->SectionMaterials(0));
	// Moved onto an object that refuses it, the beam loses the skin.
	B->bAccepts = 0;
	Aim(B->Location);
	// The button is still held, so the beam stays visible on the refusing object and loses only
	// its skin.
	Gun->TickDevice(0.1f, 1);
	EXPECT_TRUE(Gun->IsBeamShown());
	EXPECT_EQ(0, Gun->Beam->SectionMaterials.Num());
	Gun->TickDevice(0.1f, 0);
	EXPECT_FALSE(Gun->IsBeamShown()) << "the button let go";

	// In co-operative play the gun gets its extra part; all of them go with the gun.
	Level->GetLevelInfo()->MapFlags = LIMAP_CoopMap;
	Gun->PostBeginPlay();
	// Put back before the assertion below, which would leave the test at once if it failed.
	Level->GetLevelInfo()->MapFlags = 0;
	ASSERT_NE(nullptr, Gun->CoopPart);
	// The pointers are copied first because destroying the gun clears its own, as the last check
	// shows for the beam.
	AActor* Parts[] = {Gun->HandPart, Gun->Beam, Gun->CoopPart};
	Level->DestroyActor(Gun);
	for (AActor* Part : Parts) EXPECT_TRUE(Part->IsPendingDestroy());
	EXPECT_EQ(nullptr, Gun->Beam);
}

TEST_F(HandGun, TheDeviceIsAChargedShotOutsideCooperativePlayAndABeamInIt)
{
	const struct { const char* What; DWORD MapFlags; UBOOL bCharged; } Cases[] = {
		{"a single-player level", 0, 1},
		{"a co-operative level", LIMAP_CoopMap, 0},
	};
	for (const auto& C : Cases)
	{
		Level->GetLevelInfo()->MapFlags = C.MapFlags;
		// The flag starts as the opposite of what is expected, so PostBeginPlay has to set it in
		// one row and clear it in the other; leaving it alone would fail both.
		Gun->HandGunFlags = C.bCharged ? 0u : static_cast<DWORD>(HGF_ChargeMode);
		Gun->PostBeginPlay();
		EXPECT_EQ(Gun->IsChargeMode(), C.bCharged) << C.What;
	}
	Level->GetLevelInfo()->MapFlags = 0;
}
