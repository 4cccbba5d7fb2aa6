// What pawns notice of wall mines and flares (view, line of sight past what,
// light, a burning flare, a held one), and the seat kinds and options chairs
// and beds give the NPCs.
#include "GameplayTestSupport.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/ParticleEmitter.h"
#include "gameplay/Objects/SmallObjects.h"

using gameplaytest::GameplayRoomTest;

// A pawn whose view the test decides and whose sight is blocked by anything but what it names.
class ASmallObjectsTestPawn : public APawn
{
	DECLARE_CLASS(ASmallObjectsTestPawn, APawn, 0, GameplayTest)
	UBOOL bInView = 1;
	// The one actor standing in the line; none for a clear line.
	AActor* InTheWay = nullptr;
	// The point asked about is ignored: a table row decides the view through bInView, wherever the
	// actors stand.
	INT CanSeePoint(const FVector&) override { return bInView; }
	// The line counts as clear when nothing stands in it or when the blocker is the very actor
	// named as Target. A row with a blocker therefore shows which target the object under test
	// asks with: Carrier in the way passes just for a question that names Carrier.
	INT HasLineOfSight(const FVector&, AActor* Target) override { return !InTheWay || InTheWay == Target; }
};
IMPLEMENT_CLASS(ASmallObjectsTestPawn)

class ASmallObjectsTestMine : public AEWallMine
{
	DECLARE_CLASS(ASmallObjectsTestMine, AEWallMine, 0, GameplayTest)
	FLOAT Light = 0.f;
	FLOAT GetVisibilityAt(const FVector&) override { return Light; }
};
IMPLEMENT_CLASS(ASmallObjectsTestMine)

class ASmallObjectsTestFlare : public AEFlare
{
	DECLARE_CLASS(ASmallObjectsTestFlare, AEFlare, 0, GameplayTest)
	FLOAT Light = 0.f;
	UBOOL bHeld = 0;
	FLOAT GetVisibilityAt(const FVector&) override { return Light; }
	UBOOL IsHeld() const override { return bHeld; }
};
IMPLEMENT_CLASS(ASmallObjectsTestFlare)

namespace
{
	enum EBlocker { NoBlocker, BlockedBySelf, BlockedByCarrier, BlockedByWall };
}

class SmallObjectsTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Viewer = static_cast<ASmallObjectsTestPawn*>(Place(ASmallObjectsTestPawn::StaticClass(), FVector(0, 0, 0)));
		Carrier = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(200, 0, 0)));
		APlayerController* C = static_cast<APlayerController*>(Place(APlayerController::StaticClass(), FVector(200, 0, 0)));
		C->Pawn = Carrier;
		Wall = Place(AActor::StaticClass(), FVector(100, 0, 0));
	}
	AActor* Blocker(EBlocker B, AActor* Self) const
	{
		// Self comes from the caller because the object under test differs per test. NoBlocker
		// takes the default branch, and the null it gives means a clear line to the viewer pawn.
		switch (B)
		{
		case BlockedBySelf: return Self;
		case BlockedByCarrier: return Carrier;
		case BlockedByWall: return Wall;
		default: return nullptr;
		}
	}
	ASmallObjectsTestPawn* Viewer = nullptr;
	APawn* Carrier = nullptr;
	AActor* Wall = nullptr;
};

TEST_F(SmallObjectsTest, AWallMineIsNoticedInViewInLineAndLitOrMarkedSeenInDarkness)
{
	ASmallObjectsTestMine* Mine = static_cast<ASmallObjectsTestMine*>(Place(ASmallObjectsTestMine::StaticClass(), FVector(300, 0, 0)));
	struct FCase { const char* What; UBOOL bInView; EBlocker Line; FLOAT Light; DWORD Flags; UBOOL Unseen; };
	// Darkness is the one thing the flag makes up for. The last two rows are lit and marked as
	// well, yet expect unseen, because a failed view or a blocked line decides on its own.
	const FCase Cases[] = {
		{"lit, in view, clear line", 1, NoBlocker, 10.f, 0, 0},
		{"the mine itself does not block", 1, BlockedBySelf, 10.f, 0, 0},
		{"dark", 1, NoBlocker, 0.f, 0, 1},
		{"dark but marked seen in darkness", 1, NoBlocker, 0.f, WMF_SeenInDarkness, 0},
		{"out of view", 0, NoBlocker, 10.f, WMF_SeenInDarkness, 1},
		{"behind a wall", 1, BlockedByWall, 10.f, WMF_SeenInDarkness, 1},
	};
	for (const FCase& C : Cases)
	{
		Viewer->bInView = C.bInView;
		Viewer->InTheWay = Blocker(C.Line, Mine);
		Mine->Light = C.Light;
		Mine->MineFlags = C.Flags;
		EXPECT_EQ(Mine->IsUnseenByPawn(Viewer), C.Unseen) << C.What;
		EXPECT_EQ(Mine->IsUnseenBy(Viewer, 0, 1), C.Unseen ? 1 : 0) << C.What << ": the NPCs' sight asks the same";
	}
	// No pawn to look counts as unseen, so the call has to cope with null.
	EXPECT_TRUE(Mine->IsUnseenByPawn(nullptr));
}

TEST_F(SmallObjectsTest, AFlareIsNoticedBurningOrLitAndHeldOnlyPastItsCarrier)
{
	ASmallObjectsTestFlare* Flare = static_cast<ASmallObjectsTestFlare*>(Place(ASmallObjectsTestFlare::StaticClass(), FVector(300, 0, 0)));
	// The co-operative flag is switched on Patterns below, so the flare needs it as its level
	// information for the last row to work.
	Flare->LevelInfo = Patterns;
	AEmitter* Sparks = static_cast<AEmitter*>(Place(AEmitter::StaticClass(), Flare->Location));
	UParticleEmitter* First = static_cast<UParticleEmitter*>(UObject::ConstructObject(UParticleEmitter::StaticClass(), Sparks));
	UParticleEmitter* Second = static_cast<UParticleEmitter*>(UObject::ConstructObject(UParticleEmitter::StaticClass(), Sparks));
	Sparks->Emitters.AddItem(First);
	Sparks->Emitters.AddItem(Second);
	struct FCase { const char* What; UBOOL bInView; EBlocker Line; UBOOL bHeld; UBOOL bBurning; FLOAT Light; UBOOL bCoop; UBOOL Unseen; };
	// A held flare asks for the line past its carrier and not past itself. With the flare as
	// blocker the lying row expects 0 and the held row 1; with Carrier as blocker it is the
	// reverse. Burning makes up for darkness, so light 0 alone hides just the spent flare.
	const FCase Cases[] = {
		{"burning in the dark", 1, NoBlocker, 0, 1, 0.f, 0, 0},
		{"spent in the dark", 1, NoBlocker, 0, 0, 0.f, 0, 1},
		{"spent where it is lit", 1, NoBlocker, 0, 0, 5.f, 0, 0},
		{"lying, only itself in the line", 1, BlockedBySelf, 0, 1, 0.f, 0, 0},
		{"lying, behind its carrier", 1, BlockedByCarrier, 0, 1, 0.f, 0, 1},
		{"held, past its carrier", 1, BlockedByCarrier, 1, 1, 0.f, 0, 0},
		{"held, past itself only", 1, BlockedBySelf, 1, 1, 0.f, 0, 1},
		{"held, behind a wall", 1, BlockedByWall, 1, 1, 0.f, 0, 1},
		{"out of view", 0, NoBlocker, 0, 1, 5.f, 0, 1},
		{"a co-operative map hides it", 1, NoBlocker, 0, 1, 5.f, 1, 1},
	};
	for (const FCase& C : Cases)
	{
		Viewer->bInView = C.bInView;
		Viewer->InTheWay = Blocker(C.Line, Flare);
		Flare->bHeld = C.bHeld;
		Flare->Light = C.Light;
		// A flare without an emitter counts as spent; with Sparks it burns, as long as the two
		// emitters keep the flags they were built with.
		Flare->FlareEmitter = C.bBurning ? Sparks : nullptr;
		// The rows share one Patterns, so the flag is written both ways and no row inherits it
		// from the one before.
		if (C.bCoop) Patterns->MapFlags |= LIMAP_CoopMap;
		else Patterns->MapFlags &= ~static_cast<DWORD>(LIMAP_CoopMap);
		EXPECT_EQ(Flare->IsUnseenByPawn(Viewer), C.Unseen) << C.What;
		EXPECT_EQ(Flare->IsUnseenBy(Viewer, 0, 1), C.Unseen ? 1 : 0) << C.What;
	}
	Patterns->MapFlags &= ~static_cast<DWORD>(LIMAP_CoopMap);
	// Burning means either of the first two emitters still runs.
	Flare->FlareEmitter = Sparks;
	struct FBurn { DWORD First, Second; UBOOL bBurning; } const Burns[] = {
		{0, 0, 1}, {EMITTER_Disabled, 0, 1}, {0, EMITTER_Disabled, 1}, {EMITTER_Disabled, EMITTER_Disabled, 0}};
	for (const FBurn& B : Burns)
	{
		First->EmitterFlags = B.First;
		Second->EmitterFlags = B.Second;
		EXPECT_EQ(Flare->IsBurning(), B.bBurning);
	}
	// The list now has one entry and that entry is null, so IsBurning has to cope with a missing
	// second slot as well as an empty first one.
	Sparks->Emitters.Empty();
	Sparks->Emitters.AddItem(nullptr);
	EXPECT_FALSE(Flare->IsBurning()) << "an empty emitter slot gives no sparks";
}

TEST_F(SmallObjectsTest, ChairsAndBedsTellTheirSeatKindAndOptions)
{
	AEChair* Chair = static_cast<AEChair*>(Place(AEChair::StaticClass(), FVector(0, 0, 0)));
	AEBed* Bed = static_cast<AEBed*>(Place(AEBed::StaticClass(), FVector(0, 0, 0)));
	AEFurniture* Plain = static_cast<AEFurniture*>(Place(AEFurniture::StaticClass(), FVector(0, 0, 0)));
	EXPECT_EQ(Chair->GetSeatKind(), 1);
	EXPECT_EQ(Bed->GetSeatKind(), 2);
	EXPECT_EQ(Plain->GetSeatKind(), 0);
	struct FCase { DWORD Options; UBOOL bChair, bFirst, bSecond; } const Cases[] = {
		{0, 0, 0, 0}, {FUO_First, 1, 1, 0}, {FUO_Second, 0, 0, 1}, {FUO_First | FUO_Second, 1, 1, 1}};
	for (const FCase& C : Cases)
	{
		// Both pieces get the same bits. The chair answers to FUO_First alone, so the row with
		// just FUO_Second gives chair 0 while the bed reports 0 and 1.
		Chair->FurnitureOptions = Bed->FurnitureOptions = C.Options;
		EXPECT_EQ(Chair->GetChairOption(), C.bChair) << C.Options;
		// 7 is neither expected answer, so an output that GetBedOptions leaves unwritten fails the
		// row.
		UBOOL bFirst = 7, bSecond = 7;
		Bed->GetBedOptions(bFirst, bSecond);
		EXPECT_EQ(bFirst, C.bFirst) << C.Options;
		EXPECT_EQ(bSecond, C.bSecond) << C.Options;
	}
}
