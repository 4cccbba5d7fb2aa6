// Thrown and launched ammunition on contact: the round shows where it lands,
// the shock dart takes half of what its target has left and goes, the sticky
// camera sticks only to what may carry it, the flash grenade blinds the
// player by how squarely he faces it, and the impact ring knocks only when
// fast.
#include "InventoryTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/PhysicsConstants.h"
#include "gameplay/Inventory/EThrownAmmo.h"

#include <string>
#include <vector>

// Body shared by the recording test classes, expanded inside the class. It replaces DeliverEvent
// without calling the base, so an event only leaves its name in Events, in order of arrival. The
// parameters of TakeDamage are copied out, because the pointer belongs to the sender and need not
// outlive the call.
#define RECORDS_EVENTS \
	std::vector<std::string> Events; \
	std::vector<FShotDamageParms> Damage; \
	void DeliverEvent(FName Event, void* Parms) override \
	{ \
		Events.push_back(coretest::Narrow(*Event)); \
		if (Event == FName(TEXT("TakeDamage")) && Parms) Damage.push_back(*static_cast<FShotDamageParms*>(Parms)); \
	} \
	INT Count(const char* Name) const { return static_cast<INT>(std::count(Events.begin(), Events.end(), Name)); }

class AThrownTestPawn : public APawn
{
	DECLARE_CLASS(AThrownTestPawn, APawn, 0, GameplayTest)
	RECORDS_EVENTS
};
class AThrownTestRing : public AEImpactRing
{
	DECLARE_CLASS(AThrownTestRing, AEImpactRing, 0, GameplayTest)
	RECORDS_EVENTS
};
class AThrownTestCamera : public AEStickyCamera
{
	DECLARE_CLASS(AThrownTestCamera, AEStickyCamera, 0, GameplayTest)
	RECORDS_EVENTS
};
IMPLEMENT_CLASS(AThrownTestPawn)
IMPLEMENT_CLASS(AThrownTestRing)
IMPLEMENT_CLASS(AThrownTestCamera)

class ThrownAmmo : public gameplaytest::InventoryRoomTest
{
protected:
	void SetUp() override
	{
		// The base fixture must come first: it supplies Holder and the room that Place puts actors
		// in.
		InventoryRoomTest::SetUp();
		Thrower = static_cast<AWeaponTestReloader*>(Place(AWeaponTestReloader::StaticClass(), FVector(0, 0, 0)));
		// Thrower and Holder are linked both ways, so code starting from either the controller or
		// the pawn finds the other.
		Thrower->Pawn = Holder;
		Holder->Controller = Thrower;
	}
	// Places a round of the wanted class and gives it Thrower as its holder. That link is how the
	// tests below expect damage to name Holder as its instigator, and how the ring recognises its
	// thrower's own pawn.
	template <class T> T* Round(const FVector& At = FVector(20, 0, 0))
	{
		T* R = static_cast<T*>(Place(T::StaticClass(), At));
		R->HolderController = Thrower;
		return R;
	}
	AWeaponTestReloader* Thrower = nullptr;
};

TEST_F(ThrownAmmo, ALandedRoundShowsAgain)
{
	AESecondaryAmmo* R = Round<AESecondaryAmmo>();
	// Hidden by hand first, so that the contact has a flag to clear.
	R->ActorFlags3 |= AF3_Hidden;
	EXPECT_FALSE(R->HandleContact(FVector(1, 0, 0), FVector(-1, 0, 0), 0, nullptr));
	EXPECT_FALSE(R->HasFlag3(AF3_Hidden));
}

TEST_F(ThrownAmmo, AShockDartTakesHalfOfWhatItsTargetHasLeftAndGoes)
{
	AThrownTestPawn* Pawn = static_cast<AThrownTestPawn*>(Place(AThrownTestPawn::StaticClass(), FVector(40, 0, 0)));
	// An odd health shows the rounding: half of 45 is 22.5, and the dart deals 22.
	Pawn->Health = 45;
	AEShockDart* Dart = Round<AEShockDart>();
	EXPECT_TRUE(Dart->HandleContact(FVector(1, 0, 0), FVector(-1, 0, 0), 0, Pawn));
	ASSERT_EQ(Pawn->Damage.size(), 1u);
	EXPECT_EQ(Pawn->Damage[0].Damage, 22);
	EXPECT_EQ(Pawn->Damage[0].DamageType, DAMAGE_Shock);
	EXPECT_EQ(Pawn->Damage[0].Instigator, Holder);
	// The momentum runs along the dart's flight, 50 for a direction of length one.
	EXPECT_FLOAT_EQ(Pawn->Damage[0].Momentum.X, 50.f);
	EXPECT_TRUE(Dart->IsPendingDestroy());
	// The level's own geometry takes nothing, and the dart still goes.
	const struct { const char* What; INT Expected; } Cases[] = {{"the world", 0}};
	for (const auto& C : Cases)
	{
		// Each case needs a new dart, since the one before is already pending destruction.
		AEShockDart* Other = Round<AEShockDart>();
		EXPECT_EQ(AEShockDart::DamageFor(Info), C.Expected) << C.What;
		EXPECT_TRUE(Other->HandleContact(FVector(1, 0, 0), FVector(-1, 0, 0), 0, Info));
		EXPECT_TRUE(Other->IsPendingDestroy()) << C.What;
	}
	AGameplayTestObject* Lamp = Object(FVector(50, 0, 0));
	// A gameplay object is measured by its HitPoints where a pawn is measured by its Health: 9 / 2
	// = 4.5 gives 4.
	Lamp->HitPoints = 9;
	EXPECT_EQ(AEShockDart::DamageFor(Lamp), 4) << "half, rounded towards zero";
}

TEST_F(ThrownAmmo, AStickyCameraSticksOnlyToWhatMayCarryIt)
{
	AActor* Wall = AddActor(FVector(60, 0, 0), 10, 10, 0);
	AActor* Pawn = Place(APawn::StaticClass(), FVector(60, 30, 0));
	AActor* OnPawn = AddActor(FVector(60, 30, 40), 5, 5, 0);
	// By itself this actor would hold a camera as the wall does; only its Base, a pawn, rules it
	// out.
	OnPawn->Base = Pawn;
	AActor* Refusing = AddActor(FVector(60, -30, 0), 10, 10, 0);
	// The actor is otherwise built like Wall, so this one bit accounts for the refusal.
	Refusing->ActorFlags2 |= 1u << 2;
	AGameplayTestObject* Keeps = Object(FVector(0, 60, 0));
	Keeps->ObjectFlags |= 1u << 1;
	AGameplayTestObject* Takes = Object(FVector(0, -60, 0));
	AEStickyCamera* OtherCamera = Round<AEStickyCamera>(FVector(-60, 0, 0));
	const struct { const char* What; AActor* Hit; UBOOL bSticks; } Cases[] = {
		{"a wall", Wall, 1}, {"a pawn", Pawn, 0}, {"something a pawn carries", OnPawn, 0}, {"an actor that refuses", Refusing, 0},
		{"an object that keeps cameras off", Keeps, 0}, {"a gameplay object", Takes, 1}, {"another camera", OtherCamera, 0}, {"nothing", nullptr, 0},
	};
	for (const auto& C : Cases) EXPECT_EQ(AEStickyCamera::CanStickTo(C.Hit), C.bSticks) << C.What;

	// The wall's near face is at 60 - 10 = 50, so a camera of radius 2 centred at 48 just touches
	// it.
	AThrownTestCamera* Camera = Round<AThrownTestCamera>(FVector(48, 0, 0));
	Camera->CollisionRadius = 2.f;
	// The missed argument is set although a wall is passed: the camera still takes the wall as its
	// Base and only remembers the miss, which IsOddlyPlaced reports.
	EXPECT_FALSE(Camera->HandleContact(FVector(1, 0, 0), FVector(-1, 0, 0), 1, Wall)) << "the launcher then tells its script";
	EXPECT_EQ(Camera->Base, Wall);
	EXPECT_TRUE(Camera->IsOddlyPlaced()) << "it missed";
	EXPECT_TRUE(Camera->HasFlag3(AF3_CollideActors));
	// Stuck, a hit against its facing knocks it off.
	Camera->Rotation = FRotator(0, 32768, 0);
	Camera->Physics = 0;
	// A yaw of 32768 is half a turn, so the camera faces -X and the normal (1, 0, 0) points
	// straight against it.
	Camera->ProcessHitWall(FVector(1, 0, 0), Wall);
	EXPECT_EQ(Camera->Count("DestroyObject"), 1);
}

TEST_F(ThrownAmmo, AFlashGrenadeBlindsByHowSquarelyThePlayerFacesIt)
{
	AEFlashGrenade* Flash = Round<AEFlashGrenade>();
	// The cone is a full angle, so the flash fades over 45 degrees to either side. Strength is
	// FlashMin + (1 - angle / 45) * (FlashMax - FlashMin): at 22.5 degrees 0.2 + 0.5 * 0.8 = 0.6.
	// From 45 degrees on it is 0, unless the distance is within FlashCloseRange, where FlashMin
	// remains; the case at exactly 100 shows that the limit is included.
	Flash->FlashCone = 90.f;
	Flash->FlashMin = 0.2f;
	Flash->FlashMax = 1.f;
	Flash->FlashCloseRange = 100.f;
	const struct { FLOAT Angle, Distance, Strength; } Cases[] = {
		{0.f, 500.f, 1.f}, {22.5f, 500.f, 0.6f}, {45.f, 500.f, 0.f}, {120.f, 500.f, 0.f},
		{120.f, 100.f, 0.2f}, // behind him but close: the weakest flash still blinds
		{44.f, 50.f, 0.2f + (1.f - 44.f / 45.f) * 0.8f},
	};
	for (const auto& C : Cases) EXPECT_NEAR(Flash->StrengthAt(C.Angle, C.Distance), C.Strength, 1e-5f) << C.Angle << " " << C.Distance;

	Holder->ActorFlags2 |= AF2_IsPlayerPawn;
	Holder->Rotation = FRotator(0, 0, 0);
	// Events logged earlier must not count towards the single flash expected below.
	Thrower->Events.clear();
	// Direction points from the grenade to the victim: the grenade lies straight ahead.
	Flash->AffectBlastVictim(Holder, 500.f, FVector(-1, 0, 0));
	EXPECT_EQ(std::count(Thrower->Events.begin(), Thrower->Events.end(), "StartFlashBlind"), 1);
	// Now the grenade lies directly behind him, and 500 is well past the close range of 100, so
	// the count stays at 1.
	Flash->AffectBlastVictim(Holder, 500.f, FVector(1, 0, 0));
	EXPECT_EQ(std::count(Thrower->Events.begin(), Thrower->Events.end(), "StartFlashBlind"), 1) << "behind and far";
	Holder->ActorFlags2 &= ~static_cast<DWORD>(AF2_IsPlayerPawn);
	// Near and faced squarely, this would be a full flash; only the cleared player flag prevents
	// it.
	Flash->AffectBlastVictim(Holder, 50.f, FVector(-1, 0, 0));
	EXPECT_EQ(std::count(Thrower->Events.begin(), Thrower->Events.end(), "StartFlashBlind"), 1) << "only the player counts";
}

TEST_F(ThrownAmmo, AnImpactRingKnocksOnlyWhenFastAndDiesOnAnyBump)
{
	AThrownTestPawn* Pawn = static_cast<AThrownTestPawn*>(Place(AThrownTestPawn::StaticClass(), FVector(40, 0, 0)));
	// The first row has the highest speed yet does nothing, so speed counts only while the ring is
	// falling. The other two place the knocking threshold somewhere between 900 and 1500.
	const struct { const char* What; BYTE Physics; FLOAT Speed; INT Damages; INT Dies; } Cases[] = {
		{"at rest it bumps as any object", 0, 2000.f, 0, 0},
		{"slow", PM_Falling, 900.f, 0, 1},
		{"fast", PM_Falling, 1500.f, 1, 1},
	};
	for (const auto& C : Cases)
	{
		AThrownTestRing* Ring = Round<AThrownTestRing>();
		Ring->Physics = C.Physics;
		Ring->Velocity = FVector(C.Speed, 0, 0);
		// The pawn is shared by all cases and has to be cleared, while each new ring starts with
		// an empty record.
		Pawn->Damage.clear();
		Ring->ProcessBump(Pawn);
		EXPECT_EQ(static_cast<INT>(Pawn->Damage.size()), C.Damages) << C.What;
		EXPECT_EQ(Ring->Count("GotoStateSafe"), C.Dies) << C.What;
	}
	AThrownTestRing* Ring = Round<AThrownTestRing>();
	Ring->Physics = PM_Falling;
	Ring->Velocity = FVector(1500, 0, 0);
	// Same speed as the fast case, but Holder is the pawn of the ring's HolderController, so the
	// ring does not even end its flight.
	Ring->ProcessBump(Holder);
	EXPECT_EQ(Ring->Count("GotoStateSafe"), 0) << "its thrower's own pawn is passed over";
	// Both start at values that neither call returns, so a result left unwritten would show.
	BYTE Type = 9;
	INT Bone = -1;
	AEImpactRing::KnockOf(16, Type, Bone);
	EXPECT_EQ(Type, DAMAGE_Knock);
	EXPECT_EQ(Bone, 1);
	// Unlike 16, which turns into a knock on bone 1, 7 comes back unchanged as the bone, with
	// damage type 0.
	AEImpactRing::KnockOf(7, Type, Bone);
	EXPECT_EQ(Type, 0);
	EXPECT_EQ(Bone, 7);
}

TEST_F(ThrownAmmo, AStickyCameraOfTheFarPriorityIsUnseenFromAfar)
{
	// The two stand at opposite corners because 190 units along one axis would not reach 300. The
	// diagonal is 190 * 1.732, about 329; with the viewer at 50 it is 145 * 1.732, about 251.
	AEStickyCamera* Camera = Round<AThrownTestCamera>(FVector(-95, -95, -95));
	AActor* Viewer = Place(AActor::StaticClass(), FVector(95, 95, 95));
	const struct { const char* What; BYTE Priority; FVector At; INT Unseen; } Cases[] = {
		{"'D' beyond 300", STICKYCAM_FarHiddenPriority, FVector(95, 95, 95), 1},
		{"'D' within 300", STICKYCAM_FarHiddenPriority, FVector(50, 50, 50), 0},
		{"another priority beyond 300", 'E', FVector(95, 95, 95), 0},
	};
	for (const auto& C : Cases)
	{
		Camera->PriorityByte = C.Priority;
		Viewer->Location = C.At;
		EXPECT_EQ(C.Unseen, Camera->IsUnseenBy(Viewer, 0, 0)) << C.What;
	}
	// The priority is still 'E' here, so a missing viewer counts as unseen whatever the priority.
	EXPECT_EQ(1, Camera->IsUnseenBy(nullptr, 0, 0)) << "nobody sees it";
}

TEST_F(ThrownAmmo, SmokeHidesWhatNoneOfItsTestPointsLetsTheViewerSee)
{
	AESmokeGrenade* Smoke = Round<AESmokeGrenade>(FVector(0, 0, 0));
	// The test points lie at radius times scale from the centre, 10 * 3 = 30, which gives the
	// offsets checked below.
	Smoke->SmokeRadius = 10.f;
	Smoke->SmokeRadiusScale = 3.f;
	// A viewer looks at it past a pillar that sight traces meet (their channel, 6).
	AActor* Viewer = Place(AActor::StaticClass(), FVector(80, 0, 0));
	AActor* Pillar = Collider<AActor>(FVector(40, 0, 0), 10, 100);
	Pillar->ChannelResponse[6] = 3;
	// Asks point after point as long as the answer is 2, meaning undecided. 0 (seen) or 1 (unseen)
	// settles it and ends the list, so the length shows how many points were needed.
	auto Answers = [&] {
		std::vector<INT> Out;
		for (INT Point = 0; Point < SMOKE_TestPoints; ++Point)
		{
			const INT A = Smoke->IsUnseenBy(Viewer, Point, 0);
			Out.push_back(A);
			if (A != 2) break;
		}
		return Out;
	};
	// The line from the viewer at (80, 0, 0) to point 3 at (0, 30, 0) passes about 14 units from
	// the pillar's axis, outside its radius of 10.
	EXPECT_EQ((std::vector<INT>{2, 2, 2, 0}), Answers()) << "the first side point clears the pillar";
	EXPECT_EQ(FVector(0, 30, 0), Smoke->TestPoint(3));
	EXPECT_EQ(FVector(-30, -30, 30), Smoke->TestPoint(8));
	// The smoke's own blocker stands aside for the test, and answers again afterwards.
	Smoke->SmokeBlocker = Pillar;
	// Point 0 was undecided behind this same pillar; as the smoke's own blocker the pillar no
	// longer counts.
	EXPECT_EQ(0, Smoke->IsUnseenBy(Viewer, 0, 0));
	EXPECT_EQ(3, Pillar->ChannelResponse[6]);
	// Left set, the pillar would go on being ignored and the wide-pillar case could not work.
	Smoke->SmokeBlocker = nullptr;
	// A pillar too wide for every point: the last one hides the smoke.
	Pillar->CollisionRadius = 35.f;
	EXPECT_EQ((std::vector<INT>{2, 2, 2, 2, 2, 2, 2, 2, 1}), Answers());
	// Without a radius there are no points; the plain priority takes the object's own test.
	Smoke->SmokeRadius = 0.f;
	EXPECT_EQ(1, Smoke->IsUnseenBy(Viewer, 0, 0));
	// The point number no longer matters with this priority, and neither does the zero radius: the
	// answer follows the line to the object itself, as removing the pillar's collision shows.
	Smoke->PriorityByte = SMOKE_PlainTestPriority;
	EXPECT_EQ(1, Smoke->IsUnseenBy(Viewer, 5, 0)) << "the pillar hides its middle";
	Pillar->SetCollision(0);
	EXPECT_EQ(0, Smoke->IsUnseenBy(Viewer, 5, 0));
	// Seen at once when nothing stands in the way.
	Smoke->PriorityByte = 0;
	// Both the radius and the priority are put back, so this goes through the test points again
	// and the first one decides.
	Smoke->SmokeRadius = 10.f;
	EXPECT_EQ(0, Smoke->IsUnseenBy(Viewer, 0, 0));
}
