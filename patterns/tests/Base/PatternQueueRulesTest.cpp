// The rules by which a pattern's queue files a request: group requests merge
// per mesh area (sticky ones jump ahead), the nearest subject goes first, an
// interrupt brings the behaviour it resumes, a returning behaviour carries on,
// and a pair of NPCs links, frees itself and hands its behaviours over.
#include "PatternFixture.h"
#include "ScriptTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEvent.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/ScriptAssembler.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace
{
	// State names made up for these tests. Configure gives each of them a role in the pattern
	// except Look, which stays an ordinary state and so shows how a request is filed when no
	// special rule applies.
	const FName Group(TEXT("s_QGroup"));
	const FName Nearest(TEXT("s_QNearest"));
	const FName Interrupted(TEXT("s_QInterrupt"));
	const FName Resume(TEXT("s_QResume"));
	const FName Look(TEXT("s_QLook"));
	const FName Follow(TEXT("s_QFollow"));
	const FName Handover(TEXT("s_QHandover"));

	class PatternQueueRulesTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Pattern = AddPatternNpc<AEPattern>(0.f);
			Configure(Pattern);
			Mesh = patterntest::MakeTwoAreaMesh();
			// Areas are looked up through the controller's mesh. Without it AreaAt gives -1 for
			// every location, and the per-area cases could not tell X 50 from X 150.
			Pattern->Controller->NavMesh = Mesh;
		}
		// Static and taking the pattern as a parameter, so that the pair fixture can give its
		// second pattern the same roles. The pairing tests rely on both patterns agreeing on these
		// names.
		static void Configure(AEPattern* P)
		{
			P->GroupState = Group;
			P->NearestFirstState = Nearest;
			P->InterruptState = Interrupted;
			P->ResumeState = Resume;
			P->FollowState = Follow;
			P->HandoverState = Handover;
		}
		// A request at X (area 0 below 100, area 1 above) with the code, subject and sticky bit.
		static FAIEvent At(BYTE Code, FLOAT X, AActor* Subject = nullptr, UBOOL bSticky = 0)
		{
			FAIEvent E = Event(Code, FVector(X, 50.f, 0.f), Subject);
			// The sticky mark is bit 0 of the flags, so any nonzero argument is brought down to
			// exactly 1.
			E.StickyFlags = bSticky ? 1u : 0u;
			return E;
		}
		// Codes are listed from the front of the queue to the back, so one comparison checks which
		// requests survived and in what order.
		std::vector<INT> QueuedCodes() const
		{
			std::vector<INT> Out;
			for (const FPatternBehaviour& B : Pattern->EventQueue) Out.push_back(B.Event.Code);
			return Out;
		}
		// The marker is the pawn of a full NPC, not a bare actor. That is why a marker can also
		// serve as a reporter that keeps a list of actors.
		AActor* Marker(FLOAT X)
		{
			AEAIController* C = AddNpc(X, 0);
			return C->Pawn;
		}

		AEPattern* Pattern = nullptr;
		UENavMesh* Mesh = nullptr;
	};

	TEST_F(PatternQueueRulesTest, RequestsTakeTheAreaOfTheMeshBelowTheirLocation)
	{
		EXPECT_EQ(0, Pattern->AreaAt(FVector(50.f, 50.f, 0.f)));
		EXPECT_EQ(1, Pattern->AreaAt(FVector(150.f, 50.f, 0.f)));
		Pattern->Controller->NavMesh = nullptr;
		EXPECT_EQ(-1, Pattern->AreaAt(FVector(50.f, 50.f, 0.f)));
	}

	// Each case queues its requests in order (afterCurrent as given) and names the codes that stand after.
	struct FRequest
	{
		FName State;
		BYTE Code;
		FLOAT X;
		UBOOL bSticky;
		// With 0 an ordinary request goes to the front; with 1 it goes behind the running
		// behaviour.
		UBOOL bAfterCurrent;
	};
	struct FQueueCase
	{
		const char* What;
		std::vector<FRequest> Requests;
		std::vector<INT> Codes;
		// Serials the level's counter handed out when all were queued.
		INT Serials;
	};

	TEST_F(PatternQueueRulesTest, GroupRequestsMergePerAreaAndStickyOnesLead)
	{
		// The last number shows how a request was settled. A merge reuses the queued serial, so 90
		// then 95 in one area uses 1. A dropped request has already drawn its serial, so 95 then
		// 90 uses 2. For the order, take sticky 95, then Look 20, then 80 in the other area: 20
		// goes to the front, giving 20, 95, and 80 goes behind the sticky record, giving 20, 95,
		// 80.
		const std::vector<FQueueCase> Cases = {
			{"a higher code in the same area takes the queued one's place and serial", {{Group, 90, 50, 0, 0}, {Group, 95, 60, 0, 0}}, {95}, 1},
			{"a lower code in the same area is dropped", {{Group, 95, 50, 0, 0}, {Group, 90, 60, 0, 0}}, {95}, 2},
			{"a lower sticky code merges all the same", {{Group, 95, 50, 0, 0}, {Group, 90, 60, 1, 0}}, {90}, 1},
			{"another area files a request of its own", {{Group, 90, 50, 0, 0}, {Group, 95, 150, 0, 0}}, {95, 90}, 2},
			{"a sticky merge moves to the front", {{Group, 95, 50, 0, 0}, {Look, 20, 50, 0, 0}, {Group, 99, 60, 1, 0}}, {99, 20}, 2},
			{"a sticky merge behind the running behaviour stays in place", {{Group, 95, 50, 0, 0}, {Look, 20, 50, 0, 0}, {Group, 99, 60, 1, 1}}, {20, 99}, 2},
			{"a plain group request queues behind the last sticky one", {{Group, 95, 50, 1, 0}, {Look, 20, 50, 0, 0}, {Group, 80, 150, 0, 0}}, {20, 95, 80}, 3},
			{"a lower plain code in a sticky record's area is dropped", {{Group, 99, 150, 1, 0}, {Group, 80, 150, 0, 0}}, {99}, 2},
			{"a plain group request of a new area goes behind the sticky ones", {{Group, 95, 50, 1, 0}, {Group, 80, 150, 0, 0}}, {95, 80}, 2},
			{"a downed pawn goes to the front at once", {{Group, 95, 50, 1, 0}, {Group, 111, 150, 0, 0}}, {111, 95}, 2},
			{"behind the running behaviour and all that share its state", {{Look, 1, 50, 0, 0}, {Look, 2, 50, 0, 1}, {Group, 30, 150, 0, 1}}, {1, 2, 30}, 3},
		};
		for (const FQueueCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Pattern->EventQueue.Empty();
			// The counter belongs to the manager and outlives the emptied queue, so it is reset
			// for each case; otherwise the expected serial counts would add up from case to case.
			Manager->BehaviourSerial = 0;
			for (const FRequest& R : Case.Requests) Pattern->QueueBehaviour(R.State, NAME_None, At(R.Code, R.X, nullptr, R.bSticky), -1, R.bAfterCurrent);
			EXPECT_EQ(QueuedCodes(), Case.Codes);
			EXPECT_EQ(Manager->BehaviourSerial, Case.Serials);
		}
	}

	TEST_F(PatternQueueRulesTest, AMergedRequestKeepsTheOlderOnesLocationsAndSerial)
	{
		FAIEvent Old = At(90, 50);
		Old.KeptLocation = FVector(1, 2, 3);
		Old.SecondLocation = FVector(4, 5, 6);
		Old.MergeFlags = 1;
		Pattern->QueueBehaviour(Group, NAME_None, Old, -1, 0);
		// The serial is copied out before the second request, because the merge rewrites this
		// record.
		const INT Serial = Pattern->EventQueue(0).Serial;
		// X 60 lies in the same area as X 50 and 95 is the higher code, so this request merges. It
		// sets no kept or second location itself, so the values found below can only come from the
		// older record.
		Pattern->QueueBehaviour(Group, NAME_None, At(95, 60), -1, 0);
		ASSERT_EQ(1, Pattern->EventQueue.Num());
		const FAIEvent& Merged = Pattern->EventQueue(0).Event;
		EXPECT_EQ(Serial, Pattern->EventQueue(0).Serial);
		EXPECT_EQ(Merged.KeptLocation, FVector(1, 2, 3));
		EXPECT_EQ(Merged.SecondLocation, FVector(4, 5, 6));
		EXPECT_EQ(Merged.MergeFlags & 1u, 1u);
		EXPECT_EQ(Merged.Location.X, 60.f) << "the newer record's own location";
	}

	TEST_F(PatternQueueRulesTest, ASecondBranchIsAskedForOncePerAreaOnlyWithTwoQueued)
	{
		const FName Second(TEXT("StartSecondBranch"));
		Pattern->QueueBehaviour(Look, NAME_None, At(1, 50), -1, 0);
		// The request at 60 shares area 0 with the one at 50 and is filed all the same, because
		// only one record is queued. With two queued the area counts: 70 is area 0 again and is
		// dropped, while 150 is area 1 and is filed.
		Pattern->QueueBehaviour(Look, Second, At(2, 60), -1, 1);
		EXPECT_EQ(2, Pattern->EventQueue.Num()) << "one queued record does not block the branch";
		Pattern->QueueBehaviour(Look, Second, At(3, 70), -1, 1);
		EXPECT_EQ(2, Pattern->EventQueue.Num()) << "the area already has a record";
		Pattern->QueueBehaviour(Look, Second, At(4, 150), -1, 1);
		EXPECT_EQ(3, Pattern->EventQueue.Num()) << "another area may";
	}

	TEST_F(PatternQueueRulesTest, TheNearestSubjectGoesFirstAndTheSameOneOnce)
	{
		// The pattern stands at X 0, so each marker's X is also its distance from the pattern.
		AActor* Far = Marker(500.f);
		AActor* Near = Marker(200.f);
		AActor* Nearer = Marker(100.f);
		Pattern->QueueBehaviour(Look, NAME_None, At(111, 50), -1, 0);
		Pattern->QueueBehaviour(Look, NAME_None, At(78, 50, Near), -1, 1);
		Pattern->QueueBehaviour(Nearest, NAME_None, At(60, 50, Far), -1, 0);
		EXPECT_EQ(QueuedCodes(), (std::vector<INT>{60, 78})) << "downed-pawn records go; a sighting of another subject stays";
		// Near at 200 beats the front's Far at 500, so 61 goes first. The queued record 78 is
		// about the same subject and is removed, which leaves 61, 60.
		Pattern->QueueBehaviour(Nearest, NAME_None, At(61, 50, Near), -1, 0);
		EXPECT_EQ(QueuedCodes(), (std::vector<INT>{61, 60})) << "the nearer goes in front, and the sighting of it goes";
		Pattern->QueueBehaviour(Nearest, NAME_None, At(62, 50, Far), -1, 0);
		EXPECT_EQ(QueuedCodes(), (std::vector<INT>{61, 60})) << "a subject already queued is dropped";
		// The new subject is compared with the front alone: 900 is farther than 200, so 63 lands
		// second, ahead of 60 although that one's subject is at 500. The queue behind the front is
		// therefore not sorted by distance.
		Pattern->QueueBehaviour(Nearest, NAME_None, At(63, 50, Marker(900.f)), -1, 0);
		EXPECT_EQ(QueuedCodes(), (std::vector<INT>{61, 63, 60})) << "a farther one goes right behind the front";
		Pattern->QueueBehaviour(Nearest, NAME_None, At(64, 50, Nearer), -1, 0);
		EXPECT_EQ(QueuedCodes()[0], 64);
	}

	TEST_F(PatternQueueRulesTest, AnInterruptGoesBehindTheStickyWorkAndBringsItsResume)
	{
		AActor* Reporter = Marker(300.f);
		AActor* Listed = Marker(400.f);
		Pattern->QueueBehaviour(Look, NAME_None, At(20, 50, Listed), -1, 0);
		// The flag is set by hand because this subject was not put on a priority list. It marks
		// the record as one whose subject the reporter should be told about.
		Pattern->EventQueue(0).PriorityFlags = PPB_SubjectListed;
		Pattern->QueueBehaviour(Group, NAME_None, At(95, 150, nullptr, 1), -1, 0);
		ASSERT_EQ(QueuedCodes(), (std::vector<INT>{95, 20}));
		FAIEvent Interrupt = At(153, 50);
		// The real code replaces the code once the event is queued, which is why the records below
		// show 152 and not 153.
		Interrupt.RealCode = 152;
		Interrupt.Reporter = Reporter;
		Pattern->QueueBehaviour(Look, NAME_None, Interrupt, -1, 0);
		// One request became two records. The resume goes to the very front, and the interrupt
		// itself goes behind the sticky 95 but ahead of the plain 20. The request asked for Look,
		// yet with this real code the interrupt is filed under the pattern's interrupt state.
		ASSERT_EQ(QueuedCodes(), (std::vector<INT>{152, 95, 152, 20}));
		// This refers into the queue's own storage, so it must not be read once the queue is
		// emptied further down.
		const FPatternBehaviour& Front = Pattern->EventQueue(0);
		EXPECT_EQ(Front.State, Resume);
		EXPECT_EQ(Front.Label, FName(TEXT("Begin")));
		EXPECT_EQ(Front.Event.Reporter, Reporter) << "only the front record keeps the reporter";
		EXPECT_EQ(Pattern->EventQueue(2).State, Interrupted);
		EXPECT_EQ(Pattern->EventQueue(2).Event.Reporter, nullptr);
		EXPECT_NE(Front.Serial, Pattern->EventQueue(2).Serial) << "the resume takes a serial of its own";
		const TArray<UObject*> Heard = Cast<AEAIPawn>(Reporter)->GetListedActors();
		EXPECT_EQ(Heard.Num(), 1);
		// The count above is checked without ending the test, so the index is guarded against an
		// empty list.
		EXPECT_EQ(Heard.Num() ? Heard(0) : nullptr, Listed) << "the reporter lists the subjects waiting in the level's order";

		// An interrupt of another real code keeps its own state and goes where an ordinary request goes.
		Pattern->EventQueue.Empty();
		FAIEvent Plain = At(153, 50);
		Plain.RealCode = 40;
		Pattern->QueueBehaviour(Look, NAME_None, Plain, -1, 0);
		// Both records carry the real code 40. The resume is still added in front, but the request
		// behind it keeps the Look state it asked for.
		ASSERT_EQ(QueuedCodes(), (std::vector<INT>{40, 40}));
		EXPECT_EQ(Pattern->EventQueue(0).State, Resume);
		EXPECT_EQ(Pattern->EventQueue(1).State, Look);
	}

	TEST_F(PatternQueueRulesTest, TheSameBehaviourComingBackCarriesOnWithoutSwitching)
	{
		Pattern->QueueBehaviour(Look, FName(TEXT("Begin")), At(20, 50), -1, 0);
		// The argument 1 keeps the running behaviour in the queue, while 0 finishes it and takes
		// it out. Calling with 1 twice in a row therefore finds the same serial at the front, and
		// that is what turns the label into NoSwitchBehavior.
		Pattern->NextBehaviour(1);
		EXPECT_EQ(Pattern->CurrentBehaviour.Label, FName(TEXT("Begin")));
		EXPECT_TRUE(Pattern->SwitchFlags & 0x2) << "a new front while the old behaviour is kept";
		Pattern->NextBehaviour(1);
		EXPECT_EQ(Pattern->CurrentBehaviour.Label, FName(TEXT("NoSwitchBehavior")));
		EXPECT_FALSE(Pattern->SwitchFlags & 0x2) << "the same behaviour is no new front";
		Pattern->QueueBehaviour(Look, FName(TEXT("Other")), At(21, 50), -1, 0);
		Pattern->NextBehaviour(1);
		EXPECT_EQ(Pattern->CurrentBehaviour.Label, FName(TEXT("Other")));
		// This finishes 21 and brings 20 back. The serial that ran last was 21's, so 20 counts as
		// a switch and gets its stored label Begin, not the carry-on label it had before.
		Pattern->NextBehaviour(0);
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.Code, 20);
		EXPECT_EQ(Pattern->CurrentBehaviour.Label, FName(TEXT("Begin"))) << "another serial starts at its own label";
		Pattern->NextBehaviour(0);
		EXPECT_EQ(-1, Pattern->CurrentSerial) << "both finished, none runs";
		EXPECT_EQ(0, Pattern->EventQueue.Num());
	}

	TEST_F(PatternQueueRulesTest, AStaleFrontWaitingOnAnUnlistedSubjectGoesAtTheSwitch)
	{
		AActor* Subject = Marker(300.f);
		// The marker gets a level info of its own, so that the test controls the head of the
		// priority list.
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		Subject->LevelInfo = Info;
		for (const UBOOL bListed : {1, 0})
		{
			SCOPED_TRACE(bListed ? "listed" : "no longer listed");
			Pattern->EventQueue.Empty();
			// The first pass leaves a behaviour running. Its serial is cleared so that the second
			// pass starts with none.
			Pattern->CurrentSerial = -1;
			Info->PriorityListHead = nullptr;
			if (bListed) Subject->AddToPriorityList(5);
			Pattern->QueueBehaviour(Look, NAME_None, At(20, 50, Subject), -1, 0);
			// The record claims in both passes that its subject is listed, but only the first pass
			// really lists it. In the second the claim is stale, so the switch removes 20 and
			// takes 21, which has no subject.
			Pattern->EventQueue(0).PriorityFlags = PPB_SubjectListed;
			Pattern->QueueBehaviour(Look, NAME_None, At(21, 50), -1, 1);
			Pattern->NextBehaviour(1);
			EXPECT_EQ(Pattern->CurrentBehaviour.Event.Code, bListed ? 20 : 21);
		}
		Subject->RemoveFromPriorityList(1);
		// The marker outlives this block, so its pointer is cleared before the level info is
		// destroyed.
		Subject->LevelInfo = nullptr;
		Info->Destroy();
	}

	// Events the queue counts as the same request, from bytecode.
	TEST_F(PatternQueueRulesTest, RepeatedRequestsAreRecognisedFromScript)
	{
		AActor* S = Marker(300.f);
		AActor* Other = Marker(400.f);
		AActor* Reportable = Marker(500.f);
		// Apart from its position, this bit is all that distinguishes the reportable marker from
		// the other two.
		Reportable->ActorFlags2 |= 0x40000;
		struct FCase
		{
			const char* What;
			BYTE CodeA, CodeB;
			AActor *OtherA, *SubjectA, *SubjectB;
			FLOAT TimeA, TimeB;
			UBOOL bStickyB;
			UBOOL bSame;
		};
		// The time limit is exclusive: from 10 to 13 is three seconds and still the same request,
		// from 10 to 14 is exactly four and no longer is. The order of the pair matters too, since
		// 94 followed by 78 matches and 78 followed by 94 does not.
		const FCase Cases[] = {
			{"a follow-up of the sighting within four seconds", 94, 78, S, nullptr, S, 10.f, 13.f, 0, 1},
			{"four seconds later it is news", 94, 78, S, nullptr, S, 10.f, 14.f, 0, 0},
			{"a sticky sighting is never the same", 94, 78, S, nullptr, S, 10.f, 11.f, 1, 0},
			{"about another actor", 94, 78, Other, nullptr, S, 10.f, 11.f, 0, 0},
			{"the codes the other way round", 78, 94, S, nullptr, S, 10.f, 11.f, 0, 0},
			{"two reports of a reportable actor", 104, 104, nullptr, Reportable, Reportable, 0.f, 0.f, 0, 1},
			{"two reports of an ordinary actor", 104, 104, nullptr, S, S, 0.f, 0.f, 0, 0},
			{"reports of two actors", 104, 104, nullptr, Reportable, S, 0.f, 0.f, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Both events are built inside one block that serves as the script's local variables,
			// the first at offset 0 and the second right behind it. The bytecode below finds them
			// by those offsets, so the layout and the operands must change together.
			alignas(16) BYTE Locals[2 * sizeof(FAIEvent)] = {};
			static_assert(sizeof(FAIEvent) < 256, "the locals are named by a byte offset");
			FAIEvent& A = *new (Locals) FAIEvent();
			FAIEvent& B = *new (Locals + sizeof(FAIEvent)) FAIEvent();
			A.Code = Case.CodeA;
			A.Other = Case.OtherA;
			A.Subject = Case.SubjectA;
			A.Time = Case.TimeA;
			B.Code = Case.CodeB;
			B.Subject = Case.SubjectB;
			B.Time = Case.TimeB;
			B.StickyFlags = Case.bStickyB;
			scripttest::RegisterTestTokens();
			FScriptAssembler Code;
			Code.Native(3470).Token(scripttest::Local).Byte(0).Token(scripttest::Local).Byte(static_cast<BYTE>(sizeof(FAIEvent))).EndParms();
			FScriptFrame Frame(nullptr, Pattern, Code.Data(), Code.Size(), 0, Locals);
			// Starts at a value that is neither true nor false, so a native that wrote no result
			// would fail every case.
			UBOOL Same = 7;
			Frame.Step(Pattern, &Same);
			EXPECT_EQ(Same, Case.bSame);
		}
	}

	TEST_F(PatternQueueRulesTest, AHandledSubjectIsListedWithTheNpcsOfItsZoneOnceAndLeavesTheOrder)
	{
		AEAIController* Mate = AddNpc(50.f, 0);
		AEAIController* Away = AddNpc(60.f, 0);
		AEAIController* InView = AddNpc(70.f, 0);
		// The mate keeps the zone it was created in, so the three NPCs cover the same zone, a zone
		// out of view and a zone in view.
		Away->Pawn->Region.ZoneNumber = 3;
		InView->Pawn->Region.ZoneNumber = 2;
		// Zone 0, where the owner stands, sees zone 2 but not zone 3.
		ULevel* Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
		UModel* Model = ::ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
		Level->Model = Model;
		// Zone numbers index this array, so it needs four entries for zone 3 to be valid.
		for (INT i = 0; i < 4; ++i) Model->Zones.AddItem(FZoneProperties());
		Model->ZoneCount = 4;
		// Visibility is given for zone 0 towards zone 2 only. Zone 3 stays unseen, and the NPC
		// placed there must list nothing in any case.
		Model->Zones(0).Visibility.Add(2);
		Pattern->GetPawn()->Level = Level;
		AActor* Subject = Marker(300.f);
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		Subject->LevelInfo = Info;
		Subject->AddToPriorityList(9);
		Pattern->CurrentBehaviour.Event.Subject = Subject;
		struct FCase
		{
			const char* What;
			DWORD Flags;
			UBOOL bReset;
			INT Listed;
			BYTE Priority;
		};
		// The cases build on one another and must stay in this order, because nothing is reset
		// between them. The second lists the subject and leaves its priority at 9. The third finds
		// it already listed, so the count stays 1 instead of becoming 2, and the reset argument
		// brings the priority down to 0.
		const FCase Cases[] = {
			{"a subject not waiting in the order is left alone", 0, 1, 0, 9},
			{"listed and kept in the order", PPB_SubjectListed, 0, 1, 9},
			{"listed again: once each, and out of the order", PPB_SubjectListed, 1, 1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The flag is read from the running behaviour, not from the event handed to the
			// native, so it is set here for each case.
			Pattern->CurrentBehaviour.PriorityFlags = Case.Flags;
			alignas(16) BYTE Locals[sizeof(FAIEvent)] = {};
			FAIEvent& Record = *new (Locals) FAIEvent();
			Record.Subject = Subject;
			scripttest::RegisterTestTokens();
			FScriptAssembler Code;
			Code.Native(3469).Token(scripttest::Local).Byte(0).Token(Case.bReset ? EX_True : EX_False).EndParms();
			FScriptFrame Frame(nullptr, Pattern, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Pattern, nullptr);
			EXPECT_EQ(Cast<AEAIPawn>(Pattern->GetPawn())->GetListedActors().Num(), Case.Listed);
			EXPECT_EQ(Cast<AEAIPawn>(Mate->Pawn)->GetListedActors().Num(), Case.Listed) << "an NPC of the same zone";
			EXPECT_EQ(Cast<AEAIPawn>(Away->Pawn)->GetListedActors().Num(), 0) << "an NPC elsewhere";
			EXPECT_EQ(Cast<AEAIPawn>(InView->Pawn)->GetListedActors().Num(), Case.Listed) << "an NPC in a zone the owner's zone sees";
			EXPECT_EQ(Subject->PriorityByte, Case.Priority);
		}
		// Taken off the list here whatever the cases did, so that the list holds no link to the
		// subject when its level info is destroyed.
		Subject->RemoveFromPriorityList(1);
		Subject->LevelInfo = nullptr;
		Info->Destroy();
		// The pawn lets go of the level made for this test, and the level of its model, so neither
		// is reached through the fixture later.
		Pattern->GetPawn()->Level = nullptr;
		Level->Model = nullptr;
	}

	TEST_F(PatternQueueRulesTest, AQueuedRequestTakesANewRecordButKeepsItsPlace)
	{
		Pattern->QueueBehaviour(Group, FName(TEXT("Here")), At(20, 50, nullptr, 1), 7, 0);
		// A copy and not a reference, because the native overwrites the queued event and the old
		// values are needed for comparison.
		const FPatternBehaviour Before = Pattern->EventQueue(0);
		alignas(16) BYTE Locals[sizeof(FAIEvent)] = {};
		FAIEvent& Record = *new (Locals) FAIEvent();
		Record.Code = 33;
		Record.Location = FVector(9, 9, 9);
		scripttest::RegisterTestTokens();
		// The first serial matches no record, so the event must stay at code 20. The second
		// matches and changes it to 33. Running the miss first shows that the native looks for the
		// serial and does not simply take the front.
		for (const INT Serial : {Before.Serial + 5, Before.Serial})
		{
			FScriptAssembler Code;
			Code.Native(2250).IntConst(Serial).Token(scripttest::Local).Byte(0).EndParms();
			FScriptFrame Frame(nullptr, Pattern, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Pattern, nullptr);
			const FPatternBehaviour& Now = Pattern->EventQueue(0);
			const UBOOL bHit = Serial == Before.Serial;
			EXPECT_EQ(Now.Event.Code, bHit ? 33 : 20);
			EXPECT_EQ(Now.State, Before.State);
			EXPECT_EQ(Now.Label, Before.Label);
			EXPECT_EQ(Now.Parameter, 7);
			EXPECT_EQ(Now.Serial, Before.Serial);
			// The replacing event did not set the sticky bit, so finding it set shows that it was
			// carried over from the queued record.
			EXPECT_EQ(Now.Event.StickyFlags & 1u, 1u) << "the sticky bit is the queue's";
		}
	}

	// Adds a second pattern with the same states and enters both controllers as members 1 and 2.
	// Scripts name the two sides of a pair by these indices, so Link(1, 1, 2) makes the fixture's
	// first pattern the leader and Mate the follower.
	class PatternPairTest : public PatternQueueRulesTest
	{
	protected:
		void SetUp() override
		{
			PatternQueueRulesTest::SetUp();
			Mate = AddPatternNpc<AEPattern>(80.f);
			Configure(Mate);
			Pattern->Members[1] = Pattern->Controller;
			Pattern->Members[2] = Mate->Controller;
		}
		void Link(UBOOL bLink, INT Index, INT PartnerIndex)
		{
			FScriptAssembler Code;
			Code.Native(2336).Token(bLink ? EX_True : EX_False).IntConst(Index);
			// A partner index of -1 leaves the argument out of the bytecode altogether, so the
			// native sees an omitted optional parameter and not the number -1.
			if (PartnerIndex != -1) Code.IntConst(PartnerIndex);
			// The code is run as statements, not as a single step, so it needs a stop token to end
			// the run.
			Code.EndParms().Token(EX_Stop);
			FScriptFrame Frame(nullptr, Pattern, Code.Data(), Code.Size(), 0, nullptr);
			appRunScriptStatements(Pattern, Frame, nullptr, 0);
		}
		AEPattern* Mate = nullptr;
	};

	TEST_F(PatternPairTest, LinkingFromScriptPairsTheTwoAndTellsTheFirst)
	{
		Link(1, 1, 2);
		EXPECT_EQ(Pattern->Partner, Mate->GetPawn());
		EXPECT_EQ(Mate->Leader, Pattern->GetPawn());
		EXPECT_EQ(Pattern->LinkFlags & 1u, 1u);
		EXPECT_EQ(Mate->LinkFlags & 1u, 1u);
		// The link is checked at once, but the event that tells the leader is looked for only
		// after the frame has ended.
		EndFrame();
		EXPECT_EQ(Pattern->Controller->EventRecord.Code, 175);

		Link(1, 1, 2);
		EXPECT_EQ(Mate->Leader, Pattern->GetPawn()) << "a linked pattern is not linked again";

		// Unlinking names just the leader. The native must find Mate through the existing link and
		// clear the flag on both sides.
		Link(0, 1, -1);
		EXPECT_EQ(Mate->Leader, nullptr) << "the follower of the link is found without its index";
		EXPECT_EQ(Mate->LinkFlags & 1u, 0u);
		EXPECT_EQ(Pattern->LinkFlags & 1u, 0u);
		EXPECT_EQ(Pattern->Controller->EventRecord.Code, 174);

		// The mark is set while the two are unlinked, so a leader found on Mate afterwards could
		// only come from the refused link.
		Cast<AEPawn>(Mate->GetPawn())->CullFlags |= PCF_CullWhenUnseen;
		Link(1, 1, 2);
		EXPECT_EQ(Mate->Leader, nullptr) << "a culled partner is not linked";
		Cast<AEPawn>(Mate->GetPawn())->CullFlags = 0;
	}

	TEST_F(PatternPairTest, AFollowerRunningDryFreesItsLeaderOnlyWhenScriptDidNotLinkThem)
	{
		for (const UBOOL bLinked : {0, 1})
		{
			SCOPED_TRACE(bLinked ? "linked by script" : "paired by the manager");
			// The leader is set directly and not through Link, so the link flag is the one thing
			// that differs between the passes.
			Mate->Leader = Pattern->GetPawn();
			Mate->LinkFlags = bLinked;
			Mate->EventQueue.Empty();
			// The queue is empty, so there is nothing to switch to. That is the moment a follower
			// lets its leader go, unless the flag says that a script made the pair.
			Mate->NextBehaviour(0);
			EXPECT_EQ(Mate->Leader, bLinked ? Pattern->GetPawn() : nullptr);
		}
	}

	TEST_F(PatternPairTest, ALeaderHandsItsBehavioursToItsFollower)
	{
		Link(1, 1, 2);
		// This flag decides what a leader does when it switches to the group state: with it the
		// queue goes to the follower, without it the leader turns to following, as the next test
		// shows.
		Pattern->PatternFlags |= PTF_LeadsJoint;
		Pattern->QueueBehaviour(Group, FName(TEXT("Begin")), At(95, 50), -1, 0);
		Pattern->QueueBehaviour(Look, NAME_None, At(20, 150), -1, 1);
		// The front request is in the group state, which starts the hand-over. Both 95 and 20 move
		// to Mate, which starts 95 at once. The leader is left with one new record in the
		// hand-over state that names Mate, and the pair is dissolved into the two former-partner
		// fields.
		Pattern->NextBehaviour(1);
		EXPECT_EQ(Pattern->Partner, nullptr);
		EXPECT_EQ(Pattern->FormerFollowerPawn, Mate->GetPawn());
		EXPECT_EQ(Mate->FormerLeaderPawn, Pattern->GetPawn());
		EXPECT_EQ(Mate->Leader, nullptr);
		std::vector<INT> Taken;
		for (const FPatternBehaviour& B : Mate->EventQueue) Taken.push_back(B.Event.Code);
		EXPECT_EQ(Taken, (std::vector<INT>{95, 20})) << "the follower took the leader's queue";
		EXPECT_EQ(Mate->CurrentBehaviour.Event.Code, 95);
		EXPECT_EQ(Pattern->CurrentBehaviour.State, Handover);
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.Other, Mate->GetPawn());
		EXPECT_EQ(Pattern->EventQueue.Num(), 1) << "the leader keeps only the hand-over";
	}

	TEST_F(PatternPairTest, ALeaderWithoutHandOverTurnsToFollowingItsFollower)
	{
		Link(1, 1, 2);
		Pattern->QueueBehaviour(Group, FName(TEXT("Begin")), At(95, 50), -1, 0);
		// The leader asked for the group state but ends up in the follow state, with its own
		// follower as the event's other actor. Unlike the hand-over, this leaves the partner link
		// in place.
		Pattern->NextBehaviour(1);
		EXPECT_EQ(Pattern->CurrentBehaviour.State, Follow);
		EXPECT_EQ(Pattern->CurrentBehaviour.Event.Other, Mate->GetPawn());
		EXPECT_TRUE(Pattern->CurrentBehaviour.Event.EventFlags & 0x4);
		EXPECT_EQ(Pattern->Partner, Mate->GetPawn()) << "the pair stands";
	}
}

namespace
{
	// A script whose following state is also its group state would switch a leader into following
	// its follower without end; the switch stops pairing a few levels down.
	TEST_F(PatternPairTest, APairWhoseFollowStateIsItsGroupStateStillSwitchesOnce)
	{
		Link(1, 1, 2);
		// Turning to the follow state now asks for the group state again, and that would start the
		// same pairing once more.
		Pattern->FollowState = Group;
		Pattern->QueueBehaviour(Group, FName(TEXT("Begin")), At(95, 50), -1, 0);
		Pattern->NextBehaviour(1);
		// The depth must return to 0, because a leftover count would bring later switches closer
		// to the point where pairing stops.
		EXPECT_EQ(Pattern->SwitchDepth, 0) << "every level it went down it came back up";
		EXPECT_EQ(Pattern->CurrentBehaviour.State, Group);
		EXPECT_LE(Pattern->EventQueue.Num(), PatternMaxQueuedBehaviours);
	}
}

namespace
{
	TEST_F(PatternQueueRulesTest, StoppingFromScriptEmptiesTheQueueAndEndsTheStep)
	{
		// The latent action is kept in the state frame, so the pattern needs one before the test
		// can set it and read it back. The frame is freed at the end of the test.
		Pattern->CreateStateFrame();
		Pattern->QueueBehaviour(Look, NAME_None, At(20, 50), -1, 0);
		Pattern->QueueBehaviour(Look, NAME_None, At(21, 50), -1, 1);
		Pattern->NextBehaviour(1);
		ASSERT_EQ(Pattern->CurrentBehaviour.Event.Code, 20);
		Pattern->GetStateFrame()->LatentAction = PatternGoalWaitLatent;
		// Two pattern flags are set so that the stop can be seen to clear one and leave the other.
		// Both latent flags must go.
		Pattern->PatternFlags |= 0x200 | PTF_Combat;
		Pattern->LatentFlags |= PLT_Running | PLT_Busy;
		FScriptAssembler Code;
		Code.Native(2259).EndParms().Token(EX_Stop);
		FScriptFrame Frame(nullptr, Pattern, Code.Data(), Code.Size(), 0, nullptr);
		appRunScriptStatements(Pattern, Frame, nullptr, 0);
		EXPECT_EQ(Pattern->EventQueue.Num(), 0);
		EXPECT_EQ(Pattern->GetStateFrame()->LatentAction, 0);
		EXPECT_EQ(Pattern->LatentFlags & (PLT_Running | PLT_Busy), 0u);
		EXPECT_EQ(Pattern->PatternFlags, DWORD(PTF_Combat)) << "only the behaviour's own bit goes";
		// The queue is already empty here, so the previous behaviour is the one place left to see
		// what was stopped.
		EXPECT_EQ(Pattern->PreviousBehaviour.Event.Code, 20) << "the stopped behaviour is kept as the previous one";
		Pattern->FreeStateFrame();
	}
}

namespace
{
	TEST_F(PatternPairTest, AStoppingLeaderTellsItsFollowerWhenAndWhereItStopped)
	{
		SetTime(250.0);
		Pattern->GetPawn()->Location = FVector(10.f, 20.f, 30.f);
		// Without a partner there is nobody to tell, so Mate's stop time must still be 0. The same
		// call after the link writes the leader's time and place into Mate.
		Pattern->StopBehavior();
		EXPECT_EQ(Mate->LeaderStopTime, 0.f) << "no follower yet";
		Link(1, 1, 2);
		Pattern->StopBehavior();
		EXPECT_EQ(Mate->LeaderStopTime, 250.f);
		EXPECT_EQ(Mate->LeaderStopLocation, FVector(10.f, 20.f, 30.f));
		EXPECT_EQ(Pattern->LeaderStopTime, 0.f) << "the leader's own fields are a follower's";
	}
}

namespace
{
	// A door or ladder passage at the front holds the changes its later
	// requests concern; anything else at the front, or a passage alone, holds none.
	TEST_F(PatternQueueRulesTest, APassageAtTheFrontHoldsTheChangesItsLaterRequestsConcern)
	{
		AActor* Door = Marker(40.f);
		AActor* Elsewhere = Marker(60.f);
		const struct
		{
			const char* What;
			FName Front;
			UBOOL bFollowing;
			AActor* Asked;
			UBOOL bHolds;
		} Cases[] = {
			{"a door passage naming it", FName(TEXT("s_Door")), 1, Door, 1},
			{"a ladder passage naming it", FName(TEXT("s_Ladder")), 1, Door, 1},
			{"a door passage naming another", FName(TEXT("s_Door")), 1, Elsewhere, 0},
			{"a door passage alone", FName(TEXT("s_Door")), 0, Door, 0},
			{"another behaviour naming it", Look, 1, Door, 0},
		};
		for (const auto& C : Cases)
		{
			Pattern->EventQueue.Empty();
			// The records go straight into the array and not through QueueBehaviour, so no filing
			// rule can move or merge them. The front record names no subject, so a passage alone
			// has nothing to hold.
			FPatternBehaviour Front;
			Front.State = C.Front;
			Pattern->EventQueue.AddItem(Front);
			if (C.bFollowing)
			{
				FPatternBehaviour Later;
				Later.State = Look;
				Later.Event.Subject = Door;
				Pattern->EventQueue.AddItem(Later);
			}
			// A change is held when the front is one of the passage states and a later record
			// concerns the asked actor. With s_Door in front and Door behind it, asking for Door
			// gives 1 and asking for Elsewhere gives 0.
			EXPECT_EQ(Pattern->IsPassageHandling(C.Asked), C.bHolds) << C.What;
		}
	}

	// What the changed-actor manager files for a recovering NPC goes behind
	// the running behaviour and its continuations, at the label it names.
	TEST_F(PatternQueueRulesTest, ARecoveryReactionGoesBehindTheRunningBehaviour)
	{
		AActor* Light = Marker(40.f);
		ASSERT_TRUE(Pattern->QueueBehaviour(Look, NAME_None, At(70, 50.f), -1, 0));
		// Filed behind 70 as its continuation, since both are in the Look state. No switch is made
		// in this test, so the front record takes the part of the running behaviour, and the
		// reaction has to land third, after 70 and 72.
		ASSERT_TRUE(Pattern->QueueBehaviour(Look, NAME_None, At(72, 50.f), -1, 1));
		FAIEvent E = At(81, 50.f, Light);
		ASSERT_TRUE(static_cast<FAIEventPattern*>(Pattern)->QueueBehaviourAfterCurrent(FName(TEXT("s_LightSwitched")), FName(TEXT("Begin")), E));
		ASSERT_EQ(Pattern->EventQueue.Num(), 3);
		EXPECT_EQ(Pattern->EventQueue(2).State, FName(TEXT("s_LightSwitched")));
		EXPECT_EQ(Pattern->EventQueue(2).Label, FName(TEXT("Begin")));
		// The call takes no parameter, so the record must hold -1, the value the other requests
		// here pass when they have none.
		EXPECT_EQ(Pattern->EventQueue(2).Parameter, -1);
		EXPECT_EQ(Pattern->EventQueue(2).Event.Subject, Light);
	}
}
