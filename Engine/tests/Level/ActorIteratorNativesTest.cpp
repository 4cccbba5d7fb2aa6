// The foreach iterators run from bytecode in the box room: which actors each
// yields and in what order, the loop's way out at its end or through a break,
// bodies that destroy or spawn actors, and loops whose code is broken.
#include "ActorNativeTestSupport.h"
#include "LevelRoomFixture.h"
#include "engine/Level/ZoneInfo.h"

#include <algorithm>
#include <string>

using namespace nativetest;
using namespace roomtest;

namespace
{
	// All but ForceActive are loops; that one is a plain call, made once for each zone number
	// tried.
	enum
	{
		NATIVE_AllActors = 304,
		NATIVE_ChildActors = 305,
		NATIVE_BasedActors = 306,
		NATIVE_TouchingActors = 307,
		NATIVE_ZoneActors = 308,
		NATIVE_ForceActive = 309,
		NATIVE_RadiusActors = 310,
		NATIVE_VisibleActors = 311,
		NATIVE_VisibleCollidingActors = 312,
		NATIVE_DynamicActors = 313,
		NATIVE_CollidingActors = 321,
	};

	// Catches script messages for as long as it lives. The destructor sets the global sink to null
	// and not to an earlier one, so only one of these may be alive at a time.
	struct FScriptMessages : public FOutputDevice
	{
		std::vector<std::string> Lines;
		FScriptMessages() { GScriptMessageSink = this; }
		~FScriptMessages() override { GScriptMessageSink = nullptr; }
		void Serialize(const TCHAR* Text, EName) override { Lines.push_back(enginetest::Narrow(FString(Text))); }
		// Compares whole lines, so a test has to give the full text of the message.
		bool Has(const std::string& Text) const { return std::find(Lines.begin(), Lines.end(), Text) != Lines.end(); }
	};

	class ActorIteratorNatives : public LevelRoomTest
	{
	protected:
		// Most loops run on this actor, whose variable Found receives the current element.
		ANativeTestActor* Self = nullptr;
		void SetUp() override
		{
			// The base fixture goes first, since Place needs its level and info.
			LevelRoomTest::SetUp();
			enginetest::StartObjectSystem();
			RegisterTestNatives();
			// Not collidable, so Self stays out of the hash and the colliding iterators do not
			// yield it.
			Self = Place(NewObject<ANativeTestActor>(), FVector(0, 0, 0), 0);
		}
		// Enters an actor in the level by hand. The order of calls is the order of the level's
		// list, which the tests compare against. Location and size are set before AddActor,
		// because the hash files an actor by the space it takes up.
		template <class T> T* Place(T* A, const FVector& Location, UBOOL bCollide, FLOAT Radius = 5.f)
		{
			A->Level = Level;
			A->LevelInfo = Info;
			A->Location = Location;
			A->CollisionRadius = Radius;
			A->CollisionHeight = 5.f;
			A->OwnPrimitive = Cylinder;
			Level->Actors.AddItem(A);
			if (bCollide)
			{
				A->ActorFlags3 |= AF3_CollideActors;
				Level->CollisionHash->AddActor(A);
			}
			return A;
		}
		// A plain actor with the default radius of 5, which the distance cases count on. Unless
		// asked otherwise, it stays out of the hash.
		AActor* Add(const FVector& Location, UBOOL bCollide = 0) { return Place(NewObject<AActor>(), Location, bCollide); }
		// Runs the loop on Self and checks it ended past its pop token.
		std::vector<AActor*> Run(FForEach& Loop)
		{
			Visited().clear();
			const FStepOutcome Out = StepOn(Self, Loop.Code, nullptr);
			EXPECT_FALSE(Out.Halted);
			// EndAt is the offset of the one-byte pop token, so a loop that ends by itself must
			// stop one byte after it.
			EXPECT_EQ(Out.CodeAt, Loop.EndAt + 1);
			EXPECT_EQ(Self->Found, nullptr) << "the variable is None once the loop ends";
			return Visited();
		}
		// Writes a radius and then a point. With a null Loc the point is omitted and the search is
		// expected around Self, at the origin. The lambda copies the pointer and not the vector,
		// so the vector must live until the loop has been assembled.
		static std::function<void(FScriptAssembler&)> RadiusAt(FLOAT Radius, const FVector* Loc = nullptr)
		{
			return [=](FScriptAssembler& Code) {
				Code.FloatConst(Radius);
				if (Loc) Code.VectorConst(Loc->X, Loc->Y, Loc->Z);
				else Code.Token(EX_Nothing);
			};
		}
	};
}

TEST_F(ActorIteratorNatives, LevelListIteratorsYieldTheirActorsInListOrder)
{
	AActor* A = Add(FVector(20, 0, 0));
	AActor* B = Add(FVector(-60, 0, 0));
	ANativeTestPawn* P = Place(NewObject<ANativeTestPawn>(), FVector(0, 40, 0), 0);
	A->Tag = FName(TEXT("Crate"));
	P->Tag = FName(TEXT("Crate"));
	A->Owner = Self;
	// B belongs to Self only through A, so the child loop has to follow owners further than one
	// step.
	B->Owner = A;
	P->Base = Self;
	// The dynamic actors begin at B, which leaves Info, Self and A out of that loop.
	Level->FirstDynamicActor = Level->FindActorIndex(B);
	const FName Crate(TEXT("Crate"));
	const FVector Near(22, 0, 0);
	struct FCase
	{
		const char* What;
		INT Native;
		UClass* Class;
		std::function<void(FScriptAssembler&)> Parms;
		std::vector<AActor*> Expected;
	};
	// An actor is in reach when its distance is less than the given radius plus its own. B passes
	// at 56, as 60 < 61, and fails at 55, as 60 < 60 is false. Near lies 2 from A, within 1 + 5,
	// while Self is 22 away.
	const FCase Cases[] = {
		{"every actor", NATIVE_AllActors, nullptr, [](FScriptAssembler& C) { C.Token(EX_Nothing); }, {Info, Self, A, B, P}},
		{"by tag", NATIVE_AllActors, nullptr, [&](FScriptAssembler& C) { C.NameConst(Crate.GetIndex()); }, {A, P}},
		{"by class", NATIVE_AllActors, APawn::StaticClass(), [](FScriptAssembler& C) { C.Token(EX_Nothing); }, {P}},
		{"dynamic ones", NATIVE_DynamicActors, nullptr, [](FScriptAssembler& C) { C.Token(EX_Nothing); }, {B, P}},
		{"children, the actor itself first", NATIVE_ChildActors, nullptr, nullptr, {Self, A, B}},
		{"based on the actor", NATIVE_BasedActors, nullptr, nullptr, {P}},
		// B lies 60 units away: only its cylinder (radius 5) brings it within 56.
		{"radius counts the candidate's cylinder", NATIVE_RadiusActors, nullptr, RadiusAt(56.f), {Info, Self, A, B, P}},
		{"radius is a strict bound", NATIVE_RadiusActors, nullptr, RadiusAt(55.f), {Info, Self, A, P}},
		{"radius 0 keeps those whose cylinder covers the point", NATIVE_RadiusActors, nullptr, RadiusAt(0.f), {Self}},
		{"radius around a given point", NATIVE_RadiusActors, nullptr, RadiusAt(1.f, &Near), {A}},
	};
	for (const FCase& C : Cases)
	{
		FForEach Loop(C.Native, C.Class, C.Parms);
		EXPECT_EQ(Run(Loop), C.Expected) << C.What;
	}
}

TEST_F(ActorIteratorNatives, NoMatchJumpsPastTheLoopAndABreakLeavesAfterItsPop)
{
	// No actor is a UModel, so the body never runs, yet Run still expects the code to stand past
	// the pop.
	FForEach None(NATIVE_AllActors, UModel::StaticClass(), [](FScriptAssembler& C) { C.Token(EX_Nothing); });
	EXPECT_TRUE(Run(None).empty());

	Add(FVector(20, 0, 0));
	// The last argument makes the body break. StepOn is called directly, because Run's checks for
	// a loop that ended by itself would not hold.
	FForEach Break(NATIVE_AllActors, nullptr, [](FScriptAssembler& C) { C.Token(EX_Nothing); }, 1);
	Visited().clear();
	const FStepOutcome Out = StepOn(Self, Break.Code, nullptr);
	EXPECT_FALSE(Out.Halted);
	// Info heads the level's list, so it is the one element seen before the break.
	EXPECT_EQ(Visited(), std::vector<AActor*>({Info}));
	// The pop of the break sits two bytes before the end (before the next token).
	EXPECT_EQ(Out.CodeAt, Break.EndAt - 1);
	EXPECT_EQ(Self->Found, Info) << "a break keeps the element";
}

TEST_F(ActorIteratorNatives, ABodyThatDestroysActorsNeitherVisitsTheDeadNorSkipsTheLiving)
{
	AActor* A = Add(FVector(20, 0, 0), 1);
	AActor* B = Add(FVector(30, 0, 0), 1);
	AActor* C = Add(FVector(40, 0, 0), 1);
	AActor* D = Add(FVector(50, 0, 0), 1);
	// At A the body destroys A itself and C further on.
	VisitHook() = [&](AActor* Element) {
		if (Element != A) return;
		Level->DestroyActor(A);
		Level->DestroyActor(C);
	};
	FForEach Listed(NATIVE_AllActors, nullptr, [](FScriptAssembler& Code) { Code.Token(EX_Nothing); });
	// A was visited before it died, so it is listed. B comes right after it and must not be
	// stepped over when the list closes up, while C dies before its turn.
	EXPECT_EQ(Run(Listed), std::vector<AActor*>({Info, Self, A, B, D}));

	// The hash's radius list was made before the body ran; the destroyed are passed over.
	AActor* E = Add(FVector(60, 0, 0), 1);
	AActor* F = Add(FVector(70, 0, 0), 1);
	VisitHook() = [&](AActor* Element) {
		// This counts on B coming up before E: an actor visited first would stay in Visited even
		// when destroyed later.
		if (Element == B) Level->DestroyActor(E);
	};
	FForEach Colliding(NATIVE_CollidingActors, nullptr, RadiusAt(90.f));
	std::vector<AActor*> Seen = Run(Colliding);
	// The order of the hash is no part of the rule, so both lists are sorted before they are
	// compared.
	std::sort(Seen.begin(), Seen.end());
	std::vector<AActor*> Live = {B, D, F};
	std::sort(Live.begin(), Live.end());
	EXPECT_EQ(Seen, Live);
}

TEST_F(ActorIteratorNatives, TouchingActorsSurvivesTouchesEndedByTheBody)
{
	AActor* Touches[4];
	for (INT i = 0; i < 4; ++i)
	{
		// A touch is held in the lists of both actors, so each is entered in the other's.
		Touches[i] = Add(FVector(10.f * i, 0, 0));
		Self->Touching.AddItem(Touches[i]);
		Touches[i]->Touching.AddItem(Self);
	}
	// The first ends its own touch (the list closes up behind it) and the third's.
	VisitHook() = [&](AActor* Element) {
		if (Element != Touches[0]) return;
		// Self's list shrinks to 1, 2, 3 and then to 1, 3. A loop that simply went on at index 1
		// would miss Touches[1].
		Self->EndTouch(Touches[0], 1);
		Self->EndTouch(Touches[2], 1);
	};
	FForEach Loop(NATIVE_TouchingActors, nullptr, nullptr);
	EXPECT_EQ(Run(Loop), std::vector<AActor*>({Touches[0], Touches[1], Touches[3]}));
}

TEST_F(ActorIteratorNatives, ABodyThatSpawnsMatchesEndsWithTheActorsTheLoopBeganWith)
{
	Add(FVector(20, 0, 0));
	const INT Before = Level->Actors.Num();
	INT Spawned = 0;
	// Each visit adds a matching actor; a runaway loop is cut off here rather than by the machine.
	VisitHook() = [&](AActor*) {
		if (Spawned < 100) ++Spawned, Add(FVector(0, 0, 0));
	};
	FForEach Loop(NATIVE_AllActors, nullptr, [](FScriptAssembler& C) { C.Token(EX_Nothing); });
	// Info, Self and the added actor make 3 visits and so 3 spawns. A loop that took in the new
	// actors too would reach 103 visits.
	EXPECT_EQ(Run(Loop).size(), static_cast<size_t>(Before));
	EXPECT_EQ(Spawned, Before);
}

TEST_F(ActorIteratorNatives, BrokenLoopCodeHaltsInsteadOfRunningPastTheScript)
{
	FScriptMessages Messages;
	// An end offset past the script.
	FScriptAssembler Far;
	Far.Native(NATIVE_AllActors).Token(EX_Nothing);
	Var(Far, TEXT("Found"));
	// The word after the parameters is the loop's end offset, and 5000 lies far beyond this short
	// script.
	Far.Token(EX_Nothing).EndParms().Word(5000);
	Far.Native(NATIVE_Visit).EndParms().Token(EX_IteratorNext).Token(EX_IteratorPop);
	Visited().clear();
	EXPECT_TRUE(StepOn(Self, Far, nullptr).Halted);
	// The offset is checked before the first element is handed out, so the body does not run at
	// all.
	EXPECT_TRUE(Visited().empty());
	EXPECT_TRUE(Messages.Has("Iterator end offset 5000 lies outside the script"));

	// A body with neither a next nor a pop token runs to the end of the script once and halts.
	FScriptAssembler Open;
	Open.Native(NATIVE_AllActors).Token(EX_Nothing);
	Var(Open, TEXT("Found"));
	Open.Token(EX_Nothing).EndParms();
	const INT Slot = Open.WordSlot();
	Open.Native(NATIVE_Visit).EndParms();
	// Points at the last byte of the script, so the offset itself passes the check that stopped
	// the first loop.
	Open.Patch(Slot, Open.Here() - 1);
	Visited().clear();
	EXPECT_TRUE(StepOn(Self, Open, nullptr).Halted);
	// Without a next token nothing brings the loop round again, although the level holds more than
	// one actor.
	EXPECT_EQ(Visited().size(), 1u);
	EXPECT_TRUE(Messages.Has("Iterator body ran off the end of the script"));
}

TEST_F(ActorIteratorNatives, SightIteratorsSkipTheHiddenAndWhatAWallHides)
{
	// About 70.7 from Self, which is beyond 60 + 5 and so out of reach in the second case.
	AActor* Seen = Add(FVector(50, 50, 0), 1);
	AActor* Hidden = Add(FVector(-50, 0, 0), 1);
	Hidden->ActorFlags3 |= AF3_Hidden;
	// Inside the solid beyond the east wall.
	AActor* Walled = Add(FVector(150, 0, 0), 1);
	struct FCase
	{
		const char* What;
		INT Native;
		std::function<void(FScriptAssembler&)> Parms;
		std::vector<AActor*> Expected;
	};
	// In VisibleActors radius 0 lifts the distance limit, whereas in RadiusActors it kept Self
	// alone. Walled lies 150 away, within the 500 of the colliding rows, so only the wall keeps it
	// out.
	const FCase Cases[] = {
		{"visible: radius 0 tests every unhidden actor", NATIVE_VisibleActors, RadiusAt(0.f), {Info, Self, Seen}},
		{"visible within a radius", NATIVE_VisibleActors, RadiusAt(60.f), {Info, Self}},
		{"visible colliding, hidden ones too", NATIVE_VisibleCollidingActors,
			[](FScriptAssembler& C) { C.FloatConst(500.f).Token(EX_Nothing).Token(EX_False).Token(EX_False); }, {Seen, Hidden}},
		{"visible colliding, hidden ones passed over", NATIVE_VisibleCollidingActors,
			[](FScriptAssembler& C) { C.FloatConst(500.f).Token(EX_Nothing).Token(EX_True).Token(EX_False); }, {Seen}},
	};
	for (const FCase& C : Cases)
	{
		FForEach Loop(C.Native, AActor::StaticClass(), C.Parms);
		std::vector<AActor*> Got = Run(Loop);
		// Only the rows that go through the hash are sorted; VisibleActors must keep the level's
		// order.
		if (C.Native == NATIVE_VisibleCollidingActors) std::sort(Got.begin(), Got.end());
		std::vector<AActor*> Want = C.Expected;
		if (C.Native == NATIVE_VisibleCollidingActors) std::sort(Want.begin(), Want.end());
		EXPECT_EQ(Got, Want) << C.What;
	}
	(void)Walled;
}

TEST_F(ActorIteratorNatives, ZoneActorsAndForceActiveGoByTheZone)
{
	AZoneInfo* Zone = Place(NewObject<AZoneInfo>(), FVector(0, 0, 0), 0);
	Zone->Region.ZoneNumber = 1;
	AActor* In = Add(FVector(10, 0, 0));
	In->Region.Zone = Zone;
	AActor* Default = Add(FVector(20, 0, 0));
	Default->Region.Zone = Info;
	// Its zone is Self, neither Zone nor the default zone Info, so it must not be counted.
	Add(FVector(30, 0, 0))->Region.Zone = Self;

	// The zone has no variable for the elements; the body counts its rounds.
	FScriptAssembler Loop;
	Loop.Native(NATIVE_ZoneActors).Token(EX_Nothing).Token(EX_Nothing).EndParms();
	const INT Slot = Loop.WordSlot();
	Loop.Native(NATIVE_Visit).EndParms().Token(EX_IteratorNext);
	// Patched just before the pop is written, so the end offset is that of the pop token.
	Loop.Patch(Slot, Loop.Here());
	Loop.Token(EX_IteratorPop);
	INT Count = 0;
	VisitHook() = [&](AActor*) { ++Count; };
	EXPECT_FALSE(StepOn(Zone, Loop, nullptr).Halted);
	EXPECT_EQ(Count, 2) << "actors of the zone and of the default zone";

	struct FCase { INT ZoneNumber; UBOOL bMarked; };
	// The room's model has two zones; masks hold 128.
	for (const FCase& C : {FCase{1, 1}, FCase{2, 0}, FCase{200, 0}})
	{
		// Cleared in each round, so that the bit set for zone 1 cannot show up in the later cases.
		Level->FrameZoneMask.Clear();
		Level->ZoneScanMask.Clear();
		// Zone 2 is the first number past the model's zones 0 and 1. 200 still fits a BYTE but
		// lies beyond the mask's 128 bits as well, so neither may mark anything.
		Zone->Region.ZoneNumber = static_cast<BYTE>(C.ZoneNumber);
		FScriptAssembler Force;
		Force.Native(NATIVE_ForceActive).EndParms();
		StepOn(Zone, Force, nullptr);
		FZoneMask Expected;
		if (C.bMarked) Expected.Add(C.ZoneNumber);
		EXPECT_TRUE(Level->FrameZoneMask == Expected) << C.ZoneNumber;
		EXPECT_TRUE(Level->ZoneScanMask == FZoneMask()) << C.ZoneNumber;
	}
}
