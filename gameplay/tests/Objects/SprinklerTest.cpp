// The sprinkler: it starts once and never by itself, wets what it rains on
// less across its edge band, lets the wettable actors in and out by hand,
// raises its alarm and the alarm's second sound eight seconds later, hides
// what lies behind its curtain, and lists a ring of sprinklers whatever shape
// the links take.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Weather.h"
#include "gameplay/Objects/SmallGameplayClasses.h"
#include "gameplay/Objects/Sprinkler.h"

// The level information's script holds the map's two sprinkler sounds.
class ASprinklerTestInfo : public AGameplayTestLevelInfo
{
	DECLARE_CLASS(ASprinklerTestInfo, AGameplayTestLevelInfo, 0, GameplayTest)
	void StaticConstructor()
	{
		// Both sounds are registered by name as single object members of class USound. The alarm
		// test fills them and expects the sprinkler to play exactly these two.
		const FNativeMember Members[] = {
			{TEXT("SprinklerSound"), CPP_PROPERTY_OFFSET(SprinklerSound), NMK_Object, 1, USound::StaticClass()},
			{TEXT("SprinklerSound2"), CPP_PROPERTY_OFFSET(SprinklerSound2), NMK_Object, 1, USound::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	USound* SprinklerSound = nullptr;
	USound* SprinklerSound2 = nullptr;
};
IMPLEMENT_CLASS(ASprinklerTestInfo)

class ASprinklerTestSprinkler : public AESprinkler
{
	DECLARE_CLASS(ASprinklerTestSprinkler, AESprinkler, 0, GameplayTest)
	INT Destroys = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// Counts the one event and swallows the others, as the parent's DeliverEvent is not
		// called. A start that takes effect sends it once, so the count tells a real start from an
		// ignored one.
		if (Event == FName(TEXT("DestroyObject"))) ++Destroys;
	}
};
IMPLEMENT_CLASS(ASprinklerTestSprinkler)

// A viewer that sees only points above a height.
class ASprinklerTestViewer : public AActor
{
	DECLARE_CLASS(ASprinklerTestViewer, AActor, 0, GameplayTest)
	FLOAT SeesAbove = 1e9f;
	// Strictly above: a point at the height itself is not seen. The default of 1e9 lies over any
	// point used here, so a fresh viewer sees nothing.
	INT CanSeePoint(const FVector& Point) override { return Point.Z > SeesAbove; }
	INT HasLineOfSight(const FVector& Point, AActor* Target) override
	{
		(void)Point;
		(void)Target;
		// The line is clear for any target, which leaves CanSeePoint as the one thing that decides
		// the curtain's answers.
		return 1;
	}
};
IMPLEMENT_CLASS(ASprinklerTestViewer)

using gameplaytest::GameplayRoomTest;

class SprinklerTest : public GameplayRoomTest
{
protected:
	ASprinklerTestSprinkler* Sprinkler(const FVector& At = FVector(0, 0, 60))
	{
		ASprinklerTestSprinkler* S = static_cast<ASprinklerTestSprinkler*>(Place(ASprinklerTestSprinkler::StaticClass(), At));
		// Radius 100 and half height 60: at the default place the cylinder reaches from Z 0 to Z
		// 120. The size and the edge values are set before PostBeginPlay, so it runs on a fully
		// configured sprinkler.
		S->SetCollisionSize(100.f, 60.f, 1);
		S->EdgeWidth = 20.f;
		S->EdgeScale = 1.f;
		S->WetFadeTime = 2.f;
		S->PostBeginPlay();
		return S;
	}
	static void Run(UObject* Self, FScriptAssembler& Code)
	{
		// The frame starts at offset 0 of the assembled code and takes one step, so the same
		// assembler can be run again, as the second start does. A null result pointer is enough
		// because the natives run here have no answer to read.
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, nullptr);
		EXPECT_FALSE(Frame.Halted);
	}
};

TEST_F(SprinklerTest, ItStartsOnceNeverByItselfAndStopsForGood)
{
	ASprinklerTestSprinkler* S = Sprinkler();
	S->StartSprinkler(S);
	EXPECT_EQ(S->SprinklerState, SPRINKLER_Idle) << "a sprinkler cannot start itself";
	FScriptAssembler Start;
	// Calls the start native with no object as its one argument, the script's way of starting it
	// without an activator.
	Start.Native(1072).Token(EX_NoObject).EndParms();
	Run(S, Start);
	EXPECT_EQ(S->SprinklerState, SPRINKLER_Running);
	// With a null activator the sprinkler records itself, although passing itself as the activator
	// was refused above.
	EXPECT_EQ(S->Activator, S) << "started without anybody";
	EXPECT_EQ(S->Destroys, 1);
	// The rain reaches 500 units down, far past the half height of 60, because just the horizontal
	// distance counts here. The rim is exclusive: 99 is covered and 100 is not.
	EXPECT_TRUE(S->CoversPointWithRain(S->Location + FVector(99, 0, -500)));
	EXPECT_FALSE(S->CoversPointWithRain(S->Location + FVector(100, 0, 0)));
	Run(S, Start);
	EXPECT_EQ(S->Destroys, 1) << "a second start does nothing";
	FScriptAssembler Stop;
	Stop.Native(1073).EndParms();
	Run(S, Stop);
	EXPECT_EQ(S->SprinklerState, SPRINKLER_Stopped);
	EXPECT_FALSE(S->CoversPointWithRain(S->Location));
	S->StartSprinkler(nullptr);
	EXPECT_EQ(S->SprinklerState, SPRINKLER_Stopped) << "a stopped sprinkler stays stopped";
}

TEST_F(SprinklerTest, WetnessFallsOffAcrossTheEdgeBand)
{
	// Inside the rim the rows fit (distance - (radius - width)) / width * scale, held between 0
	// and 1. At 90 that is (90 - 80) / 20 = 0.5, and at 85 with scale 4 it is 5 / 20 * 4 = 1. A
	// width of 0 must not be divided by, and a width over the radius gives 0 where the sum would
	// give about 0.67.
	const struct { const char* What; FLOAT Distance; FLOAT EdgeWidth; FLOAT EdgeScale; FLOAT Dryness; } Cases[] = {
		{"in the middle", 50.f, 20.f, 1.f, 0.f},
		{"at the band's inner side", 80.f, 20.f, 1.f, 0.f},
		{"half across the band", 90.f, 20.f, 1.f, 0.5f},
		{"at the rim", 100.f, 20.f, 1.f, 1.f},
		{"beyond the rim", 130.f, 20.f, 1.f, 1.f},
		{"a steeper fall-off", 85.f, 20.f, 4.f, 1.f},
		{"a band without width", 99.f, 0.f, 1.f, 0.f},
		{"a band wider than the sprinkler", 50.f, 150.f, 1.f, 0.f},
	};
	ASprinklerTestSprinkler* S = Sprinkler();
	AActor* A = Object(FVector(0, 0, 0));
	for (const auto& C : Cases)
	{
		S->EdgeWidth = C.EdgeWidth;
		S->EdgeScale = C.EdgeScale;
		A->Location = S->Location + FVector(C.Distance, 0, -40);
		// Neither output can be -1 as a result, so both must have been written. The fade time
		// stays 2 at any distance, even beyond the rim.
		FLOAT Dry = -1.f, Time = -1.f;
		S->GetWetnessFor(A, &Dry, &Time);
		EXPECT_FLOAT_EQ(Dry, C.Dryness) << C.What;
		EXPECT_FLOAT_EQ(Time, 2.f) << C.What;
	}
}

TEST_F(SprinklerTest, WettableActorsComeUnderTheRainAndLeaveItByHand)
{
	ASprinklerTestSprinkler* S = Sprinkler();
	AActor* A = Object(FVector(0, 0, 0));
	S->WettableActors.AddItem(A);
	// A null entry in the list has to be skipped by each update that follows.
	S->WettableActors.AddItem(nullptr);
	A->Location = S->Location + FVector(50, 0, -30);
	S->UpdateWettableActors();
	EXPECT_EQ(A->RainVolumeCount, 0) << "an idle sprinkler wets nothing";
	S->StartSprinkler(nullptr);
	const struct { const char* What; FVector Offset; INT InRain; UBOOL bTouching; } Steps[] = {
		{"inside", FVector(50, 0, -30), 1, 1},
		{"still inside: counted once", FVector(60, 0, 30), 1, 1},
		{"outside beside it", FVector(120, 0, 0), 0, 0},
		{"outside below it", FVector(0, 0, -61), 0, 0},
		{"back inside", FVector(0, 10, 0), 1, 1},
	};
	for (const auto& Step : Steps)
	{
		// Location is written directly, without an engine move that could report touches, so
		// UpdateWettableActors itself has to notice who came in or left.
		A->Location = S->Location + Step.Offset;
		S->UpdateWettableActors();
		EXPECT_EQ(A->RainVolumeCount, Step.InRain) << Step.What;
		EXPECT_EQ(S->Touching.ContainsItem(A), Step.bTouching) << Step.What;
		// Unlike the point test, the actor test minds the height: 61 below the centre is outside,
		// although a point 500 below counts as rained on.
		EXPECT_EQ(S->CoversActorWithRain(A), Step.bTouching) << Step.What;
		// The mark is expected in the outside steps too, so leaving the rain does not take it off.
		EXPECT_TRUE(A->HasFlag4(SPRINKLER_WettableFlag4)) << Step.What;
	}
	// The last step left the actor inside with a count of 1, so the stop itself has to bring it
	// back to 0.
	S->StopSprinkler();
	EXPECT_EQ(A->RainVolumeCount, 0) << "the stop dries what it rained on";
}

TEST_F(SprinklerTest, AnActorReachedFromAnotherZoneIsNotRainedOnAndItsTouchIsDropped)
{
	ASprinklerTestSprinkler* S = Sprinkler();
	S->StartSprinkler(nullptr);
	const struct { const char* What; INT ZoneShift; INT InRain; UBOOL bTouching; } Cases[] = {
		{"in the sprinkler's zone", 0, 1, 1},
		{"behind a zone's border", 1, 0, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AActor* A = Object(S->Location + FVector(20, 0, 0));
		A->Region.ZoneNumber = static_cast<BYTE>(S->Region.ZoneNumber + C.ZoneShift);
		// The touch is entered on both sides by hand, so the refused case must remove both
		// entries. One left behind would have the two actors disagree about touching.
		S->Touching.AddItem(A);
		A->Touching.AddItem(S);
		S->SetActorWet(1, A);
		EXPECT_EQ(A->RainVolumeCount, C.InRain);
		EXPECT_EQ(S->Touching.ContainsItem(A), C.bTouching);
		EXPECT_EQ(A->Touching.ContainsItem(S), C.bTouching);
	}
}

TEST_F(SprinklerTest, TheAlarmSoundsAndItsSecondSoundFollowsEightSecondsLater)
{
	UGameplayTestAudio* Audio = ListenIn();
	ASprinklerTestInfo* Info = static_cast<ASprinklerTestInfo*>(UObject::ConstructObject(ASprinklerTestInfo::StaticClass(), GTransientPackage));
	Info->SprinklerSound = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	Info->SprinklerSound2 = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage));
	for (UBOOL bAlarm : {0, 1})
	{
		// The recorder is shared by both rounds, so what the round before played must not be
		// counted.
		Audio->Played.clear();
		ASprinklerTestSprinkler* S = Sprinkler();
		S->LevelInfo = Info;
		S->SprinklerOptions = bAlarm ? static_cast<DWORD>(SPO_RaiseAlarm) : 0u;
		S->StartSprinkler(nullptr);
		// An assertion that ends the test, because Played[0] is read next and must exist.
		ASSERT_EQ(Audio->Played.size(), bAlarm ? 1u : 0u) << bAlarm;
		if (bAlarm)
		{
			EXPECT_EQ(Audio->Played[0].Sound, Info->SprinklerSound);
			EXPECT_EQ(Audio->Played[0].Kind, SPRINKLER_AlarmSoundKind);
		}
		// -1 means no second sound is pending; 0 means the count towards it has just begun.
		EXPECT_FLOAT_EQ(S->AlarmTimer, bAlarm ? 0.f : -1.f);
		// 16 ticks of 0.5 make exactly 8 seconds, with no rounding, and that is not yet enough.
		// The 17th tick brings 8.5 and plays the second sound.
		for (INT i = 0; i < 16; ++i) S->Tick(0.5f, 2);
		EXPECT_EQ(Audio->Played.size(), bAlarm ? 1u : 0u) << bAlarm << ": eight seconds, not more, have passed";
		S->Tick(0.5f, 2);
		ASSERT_EQ(Audio->Played.size(), bAlarm ? 2u : 0u) << bAlarm;
		if (bAlarm)
		{
			EXPECT_EQ(Audio->Played[1].Sound, Info->SprinklerSound2);
		}
		EXPECT_FLOAT_EQ(S->AlarmTimer, -1.f);
		for (INT i = 0; i < 20; ++i) S->Tick(0.5f, 2);
		EXPECT_EQ(Audio->Played.size(), bAlarm ? 2u : 0u) << bAlarm << ": the second sound plays once";
	}
	delete Info->SprinklerSound;
	delete Info->SprinklerSound2;
	delete Info;
}

TEST_F(SprinklerTest, TheCurtainHidesWhatLiesBehindIt)
{
	ASprinklerTestSprinkler* S = Sprinkler(FVector(0, 0, 500));
	ASprinklerTestViewer* V = static_cast<ASprinklerTestViewer*>(Place(ASprinklerTestViewer::StaticClass(), FVector(-80, 0, 0)));
	V->Location = FVector(300, 0, 500);
	// 0 means the point is seen, 2 means not seen here but further points remain, and 1 is the
	// final unseen. Hence the 1 stands at index 11, the last of the twelve points, and turns to 0
	// when that point is seen.
	const struct { const char* What; FLOAT SeesAbove; std::vector<INT> Answers; } Cases[] = {
		{"sees none of the points", 1e9f, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
		{"sees the top row", 400.f, {0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
		{"sees down to the last row", 0.f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
	};
	for (const auto& C : Cases)
	{
		V->SeesAbove = C.SeesAbove;
		std::vector<INT> Answers;
		for (INT i = 0; i < SPRINKLER_SightPoints; ++i) Answers.push_back(S->IsUnseenBy(V, i, 0));
		EXPECT_EQ(Answers, C.Answers) << C.What;
		EXPECT_EQ(S->IsUnseenBy(V, SPRINKLER_SightPoints, 0), 1) << C.What << ": past the last point";
	}
	// The columns lie across the line to the viewer, 100 units each side.
	EXPECT_EQ(S->SightPoint(4, V->Location), S->Location + FVector(0, 100, -150));
	// Points 4 and 5 share a row at Z 500 - 150 = 350. That is not above 400 but is above 0, so
	// they answer 2 in the second case and 0 in the third.
	EXPECT_EQ(S->SightPoint(5, V->Location), S->Location + FVector(0, -100, -150));
}

TEST_F(SprinklerTest, ARingListsEveryOtherSprinklerOnceWhateverShapeTheLinksTake)
{
	ASprinklerTestSprinkler* A = Sprinkler(FVector(0, 0, 60));
	ASprinklerTestSprinkler* B = Sprinkler(FVector(40, 0, 60));
	ASprinklerTestSprinkler* C = Sprinkler(FVector(80, 0, 60));
	const struct { const char* What; AESprinkler* AN; AESprinkler* BN; AESprinkler* CN; std::vector<AActor*> Listed; } Cases[] = {
		{"a closed ring", B, C, A, {B, C}},
		{"an open chain", B, C, nullptr, {B, C}},
		{"a loop that does not come back to the start", B, C, B, {B, C}},
		{"a sprinkler linked to itself", A, nullptr, nullptr, {}},
		{"no link", nullptr, C, A, {}},
	};
	for (const auto& Case : Cases)
	{
		A->NextSprinkler = Case.AN;
		B->NextSprinkler = Case.BN;
		C->NextSprinkler = Case.CN;
		// The listing leaves this mark on the start and on the sprinklers it lists. Without
		// clearing it, the flag checks below could pass on marks from the row before.
		for (AActor* X : {static_cast<AActor*>(A), static_cast<AActor*>(B), static_cast<AActor*>(C)}) X->ActorFlags2 &= ~SPRINKLER_LinkedFlag2;
		TArray<AActor*> Out;
		// Out goes in holding A, yet no expected list contains it, so what the array held before
		// must not survive the call.
		Out.AddItem(A);
		A->GetLinkedActors(Out, 1);
		std::vector<AActor*> Listed;
		for (AActor* X : Out) Listed.push_back(X);
		EXPECT_EQ(Listed, Case.Listed) << Case.What;
		EXPECT_TRUE(A->HasFlag2(SPRINKLER_LinkedFlag2)) << Case.What;
		for (AActor* X : Case.Listed) EXPECT_TRUE(X->HasFlag2(SPRINKLER_LinkedFlag2)) << Case.What;
	}
}

TEST_F(SprinklerTest, ADamagedSprinklerIsNoticedFirst)
{
	ASprinklerTestSprinkler* S = Sprinkler();
	// One point of damage out of ten is enough to raise the priority; the sprinkler need not be
	// destroyed.
	S->HitPoints = S->InitialHitPoints = 10;
	S->ProcessDamage(1, 0, S->Location, FVector(0, 0, 0));
	EXPECT_EQ(S->PriorityByte, SPRINKLER_DamagedPriority);
}

TEST_F(SprinklerTest, ItsRainIsDryFallingThenDoneWithTheSprinkler)
{
	// Placed without the Sprinkler() helper, since that calls PostBeginPlay at once and Rain has
	// to be set before it.
	ASprinklerTestSprinkler* S = static_cast<ASprinklerTestSprinkler*>(Place(ASprinklerTestSprinkler::StaticClass(), FVector(0, 0, 60)));
	S->SetCollisionSize(100.f, 60.f, 1);
	UWeather* Rain = static_cast<UWeather*>(UObject::ConstructObject(UWeather::StaticClass(), GTransientPackage));
	// The ids differ from the indices 0, 1 and 2, so reading 11 later proves that the preset at
	// index 1 was really taken over, not just its number.
	for (INT Id : {10, 11, 12})
	{
		FWeatherPreset P;
		P.Id = Id;
		Rain->Presets.AddItem(P);
	}
	S->Rain = Rain;
	S->PostBeginPlay();
	EXPECT_EQ(Rain->CurrentPreset, 0) << "dry until it starts";
	EXPECT_EQ(Rain->Owner, S) << "its rain asks it how wet an actor gets";
	EXPECT_TRUE(Rain->Attached);
	EXPECT_FALSE(Rain->WeatherFlags & 1);
	S->StartSprinkler(nullptr);
	EXPECT_EQ(Rain->CurrentPreset, 1);
	EXPECT_EQ(Rain->Preset.Id, 11);
	EXPECT_FALSE(Rain->WeatherFlags & 1);
	S->StopSprinkler();
	EXPECT_EQ(Rain->CurrentPreset, 2);
	EXPECT_TRUE(Rain->WeatherFlags & 1) << "done for good";
	// A sprinkler without its rain starts and stops all the same.
	ASprinklerTestSprinkler* Dry = Sprinkler(FVector(0, 0, 60));
	Dry->StartSprinkler(nullptr);
	Dry->StopSprinkler();
	EXPECT_EQ(Dry->SprinklerState, SPRINKLER_Stopped);
}
