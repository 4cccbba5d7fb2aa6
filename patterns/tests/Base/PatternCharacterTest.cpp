// The pattern acting on one character of its scene from bytecode: putting it
// at a tagged spot, the mesh mask it walks, an actor seated at its bone, an
// actor it is made aware of, and the level's alarm raised through a zone.
#include "PatternFixture.h"
#include "ScriptTestSupport.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptAssembler.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <vector>

// An actor that records the script events it hears.
class APatternTestProp : public AActor
{
	DECLARE_CLASS(APatternTestProp, AActor, 0, PatternTest)
public:
	// Holds the names in the order they arrive; a test clears it before the call it wants to
	// watch.
	std::vector<FName> Heard;
	void DeliverEvent(FName Event, void* Parms) override
	{
		(void)Parms;
		// The event is only noted and not passed on to the base class, so no script has to exist
		// for it.
		Heard.push_back(Event);
	}
};
IMPLEMENT_CLASS(APatternTestProp)

// A level information that counts the alarm notices its players get.
class APatternAlarmLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(APatternAlarmLevelInfo, ALevelInfo, 0, PatternTest)
public:
	std::vector<INT> Notices;
	void NotifyPlayers(INT Code, UObject* Object) override
	{
		(void)Object;
		// One entry for each notice, so the size tells how often the players were told.
		Notices.push_back(Code);
	}
};
IMPLEMENT_CLASS(APatternAlarmLevelInfo)

namespace
{
	// The fixture's Pattern is the scene whose bytecode runs, and Mate is the character it acts
	// on. The tests assemble a native call with its arguments, execute it through Run and read the
	// result from Mate's pawn, its controller or the level.
	class PatternCharacterTest : public patterntest::PatternLevelWorld<APatternAlarmLevelInfo>
	{
	protected:
		void SetUp() override
		{
			PatternLevelWorld::SetUp();
			Mate = AddPatternNpc<AEPattern>(300.f);
			// Slot 1 is the index the scripts pass to mean Mate. The pawn also gets a tag, since
			// some calls look an actor up by tag and must cope with finding the character itself.
			Pattern->Members[1] = Mate->Controller;
			Place(Mate->Controller->Pawn, FName(TEXT("Mate")));
		}
		APatternTestProp* Prop(const TCHAR* Tag, const FVector& Where)
		{
			APatternTestProp* A = ::ConstructObject<APatternTestProp>(APatternTestProp::StaticClass(), GTransientPackage);
			A->Location = Where;
			Place(A, FName(Tag));
			return A;
		}
		// A null text becomes the none name, which the calls below use for no bone.
		static void Name(FScriptAssembler& C, const TCHAR* Text) { C.NameConst(Text ? FName(Text).GetIndex() : NAME_None); }
		static void Bool(FScriptAssembler& C, UBOOL b) { C.Token(b ? EX_True : EX_False); }
		AEAIPawn* MateBody() const { return Cast<AEAIPawn>(Mate->Controller->Pawn); }

		AEPattern* Mate = nullptr;
	};

	TEST_F(PatternCharacterTest, APlacedCharacterStandsAtTheSpotTurnedItsWayAndStartsOver)
	{
		APatternTestProp* Spot = Prop(TEXT("Spot"), FVector(40.f, 60.f, 0.f));
		// The yaw differs from the 0 the character is given before each case, so a turn can be
		// told from no change.
		Spot->Rotation = FRotator(0, 16384, 0);
		struct FCase
		{
			const char* What;
			INT Index;
			const TCHAR* Tag;
			UBOOL bCulled, bSetCull, bCullBit;
			UBOOL bMoved;
			DWORD CullAfter;
		};
		// PCF_NotCountedCulled is set only when both bools are set: with bSetCull 0 and bCullBit 1
		// the flags end at 0. In the three cases that fail nothing is touched, so the culled
		// character keeps the mark it began with.
		const FCase Cases[] = {
			{"put there, sleeping unseen and counted as present", 1, TEXT("Spot"), 0, 1, 1, 1, PCF_CullWhenUnseen | PCF_NotCountedCulled},
			{"put there, sleeping unseen", 1, TEXT("Spot"), 0, 1, 0, 1, PCF_CullWhenUnseen},
			{"put there, its cull marks kept but the count cleared", 1, TEXT("Spot"), 0, 0, 1, 1, 0},
			{"no such spot", 1, TEXT("Nowhere"), 0, 1, 1, 0, 0},
			{"an empty slot", 4, TEXT("Spot"), 0, 1, 1, 0, 0},
			{"a culled character", 1, TEXT("Spot"), 1, 1, 1, 0, PCF_CullWhenUnseen},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIPawn* Body = MateBody();
			// An earlier case has left the character at the spot, so its place and turn are reset,
			// or a case that must not move it would look as if it had.
			Body->SetLocation(FVector(300.f, 0.f, 0.f));
			Body->Rotation = FRotator(0, 0, 0);
			Body->CullFlags = Case.bCulled ? DWORD(PCF_CullWhenUnseen) : 0u;
			Mate->EventQueue.Empty();
			// Gives the character a behaviour to lose. The running bit must go when it is placed
			// and stay when the call does nothing.
			Mate->QueueBehaviour(FName(TEXT("s_Look")), NAME_None, FAIEvent(), -1, 0);
			Mate->LatentFlags |= PLT_Running;
			FScriptAssembler Code;
			// The arguments have to be assembled in the order the native reads them: slot, tag,
			// the two cull bools, then the end mark.
			Code.Native(2265).IntConst(Case.Index);
			Name(Code, Case.Tag);
			Bool(Code, Case.bSetCull);
			Bool(Code, Case.bCullBit);
			Code.EndParms();
			Run(Code);
			EXPECT_EQ(Body->Location.X == 40.f && Body->Location.Y == 60.f, Case.bMoved != 0);
			EXPECT_EQ(Body->Rotation.Yaw == 16384, Case.bMoved != 0);
			EXPECT_EQ((Mate->LatentFlags & PLT_Running) == 0, Case.bMoved != 0) << "the character's own behaviour stopped";
			EXPECT_EQ(Body->CullFlags, Case.CullAfter);
		}
	}

	TEST_F(PatternCharacterTest, ANewMeshMaskIsHandedToTheControllerOnlyWhenItChanges)
	{
		APatternTestProp* Base = Prop(TEXT("Lift"), FVector(0, 0, 0));
		APatternTestProp* Caller = Prop(TEXT("Caller"), FVector(0, 0, 0));
		AEAIController* C = Mate->Controller;
		struct FCase
		{
			const char* What;
			const TCHAR* Tag;
			UBOOL bSameAsNow;
			UBOOL bStored;
			UBOOL bSent;
		};
		const FCase Cases[] = {
			{"another mask", TEXT("Lift"), 0, 1, 1},
			{"the mask it walks already", TEXT("Lift"), 1, 1, 0},
			{"no actor of that tag", TEXT("Nothing"), 0, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			AEAIPawn* Body = MateBody();
			Body->NavMaskActor = nullptr;
			Body->NavMaskName = NAME_None;
			// An empty record has code 0, so a code of 179 afterwards can only come from this
			// call.
			C->EventRecord = FAIEvent();
			// The controller's mask is the name of the actor whose mesh it walks.
			C->NavMeshBase = Case.bSameAsNow ? static_cast<AActor*>(Base) : Caller;
			// The mask is the name of the tagged actor itself. In the second case the controller
			// already walks that actor's mesh: the pawn still stores actor and name, but no event
			// is sent and the mesh is kept.
			const FName Mask = Base->GetFName();
			FScriptAssembler Code;
			Code.Native(2269).IntConst(1);
			Name(Code, Case.Tag);
			Code.NameConst(Mask.GetIndex());
			Name(Code, TEXT("Caller"));
			Code.EndParms();
			Run(Code);
			EXPECT_EQ(Body->NavMaskActor, Case.bStored ? static_cast<AActor*>(Base) : nullptr);
			EXPECT_EQ(Body->NavMaskName, Case.bStored ? Mask : FName(NAME_None));
			EXPECT_EQ(C->EventRecord.Code, Case.bSent ? 179 : 0);
			EXPECT_EQ(C->NavMeshBase == nullptr, Case.bSent != 0) << "the mesh it walked is let go only for a new mask";
			if (Case.bSent)
			{
				// The event carries the caller as its other actor and the mask as a name index,
				// not as a name.
				EXPECT_EQ(C->EventRecord.Other, Caller);
				EXPECT_EQ(C->EventRecord.Tag, Mask.GetIndex());
			}
		}
	}

	TEST_F(PatternCharacterTest, TheZoneAlarmRisesOnceToTheTopThroughTheNamedOrFirstZone)
	{
		// Each case makes new zones. They are found by tag through the level, while the untagged
		// call takes the first entry of AIZones, so the two ways need separate setup.
		auto Zone = [&](const TCHAR* Tag) {
			AEAIZone* Z = ::ConstructObject<AEAIZone>(AEAIZone::StaticClass(), GTransientPackage);
			Place(Z, FName(Tag));
			return Z;
		};
		struct FCase
		{
			const char* What;
			const TCHAR* Tag;
			INT LevelBefore;
			UBOOL bZones;
			INT Activated; // 0 none, 1 the tagged zone, 2 the first zone
		};
		const FCase Cases[] = {
			{"the tagged zone", TEXT("East"), 0, 1, 1},
			{"no tag: the level's first zone", nullptr, 1, 1, 2},
			{"no tag and no zones", nullptr, 0, 0, 0},
			{"a tag nothing has", TEXT("North"), 0, 1, 0},
			{"the alarm at its top already", TEXT("East"), 3, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Info->AIZones.Empty();
			Info->Notices.clear();
			AEAIZone* First = Zone(TEXT("West"));
			AEAIZone* East = Zone(TEXT("East"));
			if (Case.bZones)
			{
				Info->AIZones.AddItem(First);
				Info->AIZones.AddItem(East);
			}
			Info->AlarmLevel = Case.LevelBefore;
			FScriptAssembler Code;
			Code.Native(2274);
			// The tag is optional: without one the end mark follows the native at once. A tag that
			// nothing has does not fall back to the first zone, as the fourth case shows.
			if (Case.Tag) Name(Code, Case.Tag);
			Code.EndParms();
			Run(Code);
			// The alarm goes straight to 3 from 0 as well as from 1. At 3 already, no zone becomes
			// active and no notice is sent.
			EXPECT_EQ(Info->AlarmLevel, Case.Activated ? 3 : Case.LevelBefore);
			EXPECT_EQ(East->IsActive(), Case.Activated == 1);
			EXPECT_EQ(First->IsActive(), Case.Activated == 2);
			EXPECT_EQ(Info->Notices.size(), Case.Activated ? 1u : 0u);
			// The zones stay placed in the level, so without this the next case could find this
			// case's zone by the same tag.
			First->Tag = East->Tag = NAME_None;
		}
	}

	TEST_F(PatternCharacterTest, AnActorLeavesTheCharactersBoneAndAGameplayObjectFeelsIt)
	{
		APatternTestProp* Crate = Prop(TEXT("Crate"), FVector(10, 10, 10));
		struct FCase
		{
			const char* What;
			UBOOL bGameplay, bCulled;
			UBOOL bHit;
		};
		const FCase Cases[] = {
			{"a gameplay object", 1, 0, 1},
			{"another actor", 0, 0, 0},
			{"a culled character", 1, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Crate->Heard.clear();
			// This bit makes the crate a gameplay object, and only such an actor is told of the
			// hit.
			Crate->ActorFlags2 = Case.bGameplay ? 0x8000u : 0u;
			MateBody()->CullFlags = Case.bCulled ? DWORD(PCF_CullWhenUnseen) : 0u;
			FScriptAssembler Code;
			Code.Native(2337).IntConst(1);
			Name(Code, TEXT("Crate"));
			// No bone and a true last argument make the crate leave the character. The seating
			// further down passes a bone and false.
			Name(Code, nullptr);
			Bool(Code, 1);
			Code.EndParms();
			Run(Code);
			EXPECT_EQ(Crate->Heard.size(), Case.bHit ? 1u : 0u);
			if (Case.bHit) EXPECT_EQ(Crate->Heard[0], FName(TEXT("TakeHit")));
		}
		// The last case left the character culled, and nothing is done for a culled one, so the
		// seating below would fail.
		MateBody()->CullFlags = 0;
		// Seated: it stops moving by itself and sits right at the bone.
		Crate->SetPhysics(2);
		// An offset and a physics mode other than 0, so that the zeros checked after the call are
		// its work.
		Crate->RelativeLocation = FVector(5, 5, 5);
		FScriptAssembler Code;
		Code.Native(2337).IntConst(1);
		Name(Code, TEXT("Crate"));
		Name(Code, TEXT("B Hand"));
		Bool(Code, 0);
		Code.EndParms();
		Run(Code);
		EXPECT_EQ(Crate->Physics, 0);
		EXPECT_EQ(Crate->RelativeLocation, FVector(0, 0, 0));

		// The character's own tag seats nothing.
		APawn* Own = Mate->Controller->Pawn;
		const BYTE Physics = Own->Physics;
		// A value the seating would set to zero. It must survive, because the pawn cannot be
		// attached to a bone of its own.
		Own->RelativeLocation = FVector(5, 5, 5);
		FScriptAssembler Self;
		Self.Native(2337).IntConst(1);
		Name(Self, TEXT("Mate"));
		Name(Self, TEXT("B Hand"));
		Bool(Self, 0);
		Self.EndParms();
		Run(Self);
		EXPECT_EQ(Own->Physics, Physics);
		EXPECT_EQ(Own->RelativeLocation, FVector(5, 5, 5));
		Own->RelativeLocation = FVector(0, 0, 0);
	}

	TEST_F(PatternCharacterTest, ACharacterIsMadeAwareOfAKnowablePawnOnce)
	{
		AEAIController* C = Mate->Controller;
		// The host is given to the controller before its knowledge is asked for in the next line.
		C->Host = new FEAIControllerHost(*C, Level);
		FNpcKnowledge* Knows = C->Knowledge();
		// A pawn no NPC drives: a player's, which an NPC may take as its target.
		APawn* Stranger = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
		Stranger->Health = 100;
		Stranger->Location = FVector(900.f, 0.f, 0.f);
		Stranger->ActorFlags2 |= AF2_IsPawn;
		Place(Stranger, FName(TEXT("Stranger")));
		Level->TimeSeconds = 100.0;
		C->Level = Level;
		// It knows one other already: a target is a choice among several.
		APawn* Known = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
		Known->ActorFlags2 |= AF2_IsPawn;
		Place(Known, NAME_None);
		Knows->AddKnownActor(Known);
		struct FCase
		{
			const char* What;
			const TCHAR* Tag;
			UBOOL bKnowable;
			UBOOL bKnownAfter;
			UBOOL bEnemy;
		};
		// The cases share one store of knowledge and must run in this order. The third adds the
		// stranger, which is what makes it known already in the fourth.
		const FCase Cases[] = {
			{"a pawn that cannot be known", TEXT("Stranger"), 0, 0, 0},
			{"its own pawn", TEXT("Mate"), 1, 0, 0},
			{"a knowable pawn", TEXT("Stranger"), 1, 1, 1},
			{"known already: nothing changes", TEXT("Stranger"), 1, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The bit decides whether a pawn can be known at all. Only this bit is changed, and
			// the other flags keep their values.
			Stranger->ActorFlags1 = Case.bKnowable ? (Stranger->ActorFlags1 | 0x10u) : (Stranger->ActorFlags1 & ~0x10u);
			// Cleared for each case, so that in the fourth a null enemy shows that no target was
			// chosen again, although the stranger is still known.
			Knows->Enemy = nullptr;
			FScriptAssembler Code;
			Code.Native(2338).IntConst(1);
			Name(Code, Case.Tag);
			Code.EndParms();
			Run(Code);
			EXPECT_EQ(Knows->FindKnownActor(Stranger) != INDEX_NONE, Case.bKnownAfter != 0);
			EXPECT_EQ(Knows->Enemy, Case.bEnemy ? Stranger : nullptr);
		}
	}
}
