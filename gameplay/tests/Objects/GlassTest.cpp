// Panes of glass: what breaks a pane and what only weakens it, that a broken
// pane breaks no more and comes back broken, with its shards, from a saved
// game, and the electro-chromatic panes' timed switch and the trigger that
// waits for every pane of a switch.
#include "GameplayTestSupport.h"
#include "Session/TestMapFixture.h"

#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/GameEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"
#include "gameplay/Objects/Glass.h"

#include <cmath>

// A pane whose script answers its break the way the game's does: the damage goes to the damage rules.
class AGlassTestPane : public AEGlass
{
	DECLARE_CLASS(AGlassTestPane, AEGlass, 0, GameplayTest)
	INT Breaks = 0;
	// These two keep the arguments of the latest TakeDamage event and stay zero until one arrives.
	INT LastDamage = 0;
	INT LastKind = 0;
	// Lets through TakeDamage alone, and that only with parameters; other events are dropped
	// without reaching the base class. Breaks therefore counts the damage events the pane was
	// sent, whatever the damage rules then make of them.
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event != FName(TEXT("TakeDamage")) || !Parms) return;
		const FTakeDamageParms& P = *static_cast<FTakeDamageParms*>(Parms);
		++Breaks;
		LastDamage = P.Damage;
		LastKind = P.ExtraFlag;
		// Hands the damage on as the script would. The tests rely on this step for the hit points
		// going to zero and for the shard appearing; recording the event alone would leave the
		// pane whole.
		ProcessDamage(P.Damage, 0, P.HitLocation, P.Momentum);
	}
};
IMPLEMENT_CLASS(AGlassTestPane)

// The shards a broken pane leaves behind.
class AGlassTestShard : public AActor
{
	DECLARE_CLASS(AGlassTestShard, AActor, 0, GameplayTest)
};
IMPLEMENT_CLASS(AGlassTestShard)

namespace
{
	// A pane facing along X with hit points.
	void MakeBreakable(AEGlass* Pane, INT BreakSpeed)
	{
		// Sets the speed the pane holds, the flag that lets it be destroyed and a single hit
		// point, so the damage of one break is enough to bring it to zero.
		Pane->BreakSpeed = BreakSpeed;
		Pane->DamageFlags |= GDF_Destructible;
		Pane->HitPoints = Pane->InitialHitPoints = 1;
	}
	// Its full damage leaves one shard (the table script's defaults give it).
	void GiveShards(AEGlass* Pane)
	{
		// Appends to the pane's effects, so calling this twice on one pane would list two effects.
		// At 100 percent the shard belongs to full damage.
		FDamageEffect Shards;
		Shards.EffectClass = AGlassTestShard::StaticClass();
		Shards.Percent = 100.f;
		Pane->DamageEffects.AddItem(Shards);
	}

	// Counts live shards by owner, so panes from earlier table cases, which stay in the same
	// level, don't add theirs. Empty actor slots and shards pending deletion are skipped, and a
	// null level gives 0.
	INT ShardsOf(ULevel* Level, AActor* Pane)
	{
		INT N = 0;
		for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i))
				if (A->IsA(AGlassTestShard::StaticClass()) && !A->IsPendingDelete() && A->Owner == Pane) ++N;
		return N;
	}
}

using gameplaytest::GameplayRoomTest;

class GlassTest : public GameplayRoomTest
{
protected:
	// Places a new breakable pane at the origin on each call; earlier ones are not removed.
	AGlassTestPane* Pane(INT BreakSpeed)
	{
		AGlassTestPane* G = static_cast<AGlassTestPane*>(Place(AGlassTestPane::StaticClass(), FVector(0, 0, 0)));
		MakeBreakable(G, BreakSpeed);
		GiveShards(G);
		return G;
	}
	// Puts a pawn or a plain object 60 units down the negative X side, so a positive X velocity
	// points at the pane. MassScale multiplies the mass the class gave it: 2 doubles it, 0 makes
	// it weightless.
	AActor* Mover(UBOOL bPawn, const FVector& Velocity, FLOAT MassScale = 1.f)
	{
		AActor* A = bPawn ? Place(APawn::StaticClass(), FVector(-60, 0, 0)) : Object(FVector(-60, 0, 0));
		if (bPawn) A->ActorFlags2 |= AF2_IsPawn;
		A->Velocity = Velocity;
		A->Mass *= MassScale;
		return A;
	}
};

TEST_F(GlassTest, WhatBreaksAPaneAndWhatOnlyWeakensIt)
{
	// A crate breaks the pane when its speed, scaled by its mass against its class's, is strictly
	// above BreakSpeed: 300 at double mass counts as 600 and beats 400, while exactly 400 does
	// not. Each crate bump halves the 400 to 200, broken or not. Pawns never weaken it, and they
	// answer to a different measure: (100, 550) is a speed of about 559, above 400, yet the pane
	// holds.
	const struct
	{
		const char* What;
		UBOOL bPawn;
		FVector Velocity;
		FLOAT MassScale;
		INT BreakSpeed;
		INT Breaks, BreakSpeedAfter;
	} Cases[] = {
		{"a crate slower than the pane holds", 0, FVector(300, 0, 0), 1.f, 400, 0, 200},
		{"a crate faster than the pane holds", 0, FVector(500, 0, 0), 1.f, 400, 1, 200},
		{"a crate at exactly the pane's speed", 0, FVector(400, 0, 0), 1.f, 400, 0, 200},
		{"a crate twice its class's weight counts twice its speed", 0, FVector(300, 0, 0), 2.f, 400, 1, 200},
		{"a weightless crate breaks nothing", 0, FVector(5000, 0, 0), 0.f, 400, 0, 200},
		{"a pawn running straight at the pane", 1, FVector(5000, 0, 0), 1.f, 400, 0, 400},
		{"a pawn coming obliquely, fast enough", 1, FVector(100, 700, 0), 1.f, 400, 1, 400},
		{"a pawn coming obliquely, not fast enough", 1, FVector(100, 550, 0), 1.f, 400, 0, 400},
	};
	// Every case gets its own pane and mover, so a halved BreakSpeed or spent hit point can't
	// carry over into the next one.
	for (const auto& C : Cases)
	{
		AGlassTestPane* G = Pane(C.BreakSpeed);
		AActor* Other = Mover(C.bPawn, C.Velocity, C.MassScale);
		// The bump is called directly, with no movement or collision run first, so only the
		// mover's velocity, mass and kind matter.
		G->ProcessBump(Other);
		EXPECT_EQ(G->Breaks, C.Breaks) << C.What;
		EXPECT_EQ(G->BreakSpeed, C.BreakSpeedAfter) << C.What;
		EXPECT_EQ(ShardsOf(Level, G), C.Breaks) << C.What;
		if (C.Breaks)
		{
			// The damage sent is the effective speed cut to a whole number, so about 500 for the
			// fast crate and about 600 for the doubled one.
			EXPECT_EQ(G->LastDamage, static_cast<INT>(AEGlass::EffectiveSpeed(Other))) << C.What;
			EXPECT_EQ(G->LastKind, GLASS_BreakDamageKind) << C.What;
			EXPECT_EQ(G->HitPoints, 0) << C.What;
		}
	}
}

TEST_F(GlassTest, TwoSlowThrowsBreakAPaneAndItBreaksOnlyOnce)
{
	AGlassTestPane* G = Pane(400);
	AActor* Crate = Mover(0, FVector(300, 0, 0));
	G->ProcessBump(Crate);
	EXPECT_EQ(G->Breaks, 0);
	// The same 300 now meets a pane holding 200 instead of 400, so it breaks, and this bump halves
	// the hold again to 100.
	G->ProcessBump(Crate);
	EXPECT_EQ(G->Breaks, 1) << "the first throw halved what the pane holds";
	EXPECT_EQ(G->BreakSpeed, 100);
	// At 300 against 100 these bumps are fast enough; what stops them is that the pane is already
	// broken.
	for (INT i = 0; i < 3; ++i) G->ProcessBump(Crate);
	EXPECT_EQ(G->Breaks, 1) << "a broken pane is not broken again";
	EXPECT_EQ(ShardsOf(Level, G), 1);
}

TEST_F(GlassTest, APaneShutBehindSomethingLetsNoSoundThrough)
{
	AGlassTestPane* G = Pane(400);
	// The pane is never handed this controller, so GetOpenness has to find the remote view by
	// itself.
	AEPlayerController* Viewer = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(-100, 0, 0)));
	// Built by hand in the transient package and released at the end of the test.
	Viewer->RVD = static_cast<UERVD*>(UObject::ConstructObject(UERVD::StaticClass(), GTransientPackage));
	// Openness comes out as 1 or 0, not as a share: a closure of 0.5 already shuts the pane
	// completely. A remote view shuts it only when it is both active and aimed at this pane;
	// either condition alone leaves it open.
	const struct
	{
		const char* What;
		UBOOL bActive;
		UBOOL bAimsHere;
		FLOAT Closure;
		FLOAT Openness;
	} Cases[] = {
		{"open to everybody", 0, 0, 0.f, 1.f},
		{"held closed by script", 0, 0, 0.5f, 0.f},
		{"looked at through an active remote view", 1, 1, 0.f, 0.f},
		{"a remote view aimed elsewhere", 1, 0, 0.f, 1.f},
		{"a remote view no longer active", 0, 1, 0.f, 1.f},
	};
	for (const auto& C : Cases)
	{
		// The pane and viewer are shared by all cases, so all three inputs are written each time.
		Viewer->RVD->bActive = C.bActive;
		// The view aimed elsewhere targets the viewer itself, a real actor other than the pane,
		// and not null. The cast gives both branches a common type.
		Viewer->RVD->DeviceTarget = C.bAimsHere ? static_cast<AActor*>(G) : Viewer;
		G->ClosureValue = C.Closure;
		EXPECT_FLOAT_EQ(G->GetOpenness(), C.Openness) << C.What;
	}
	// The controller outlives this line in the level, so its pointer is cleared as well, or it
	// would be left pointing at freed memory.
	delete Viewer->RVD;
	Viewer->RVD = nullptr;
}

// Adds nothing to the map round trip fixture; it gives these tests a suite name of their own.
class GlassSaveGame : public maptest::LoadMapRoundTrip
{
};

TEST_F(GlassSaveGame, ABrokenPaneComesBackBrokenWithItsShards)
{
	FURL URL;
	// The map file holds one pane that can break but has no shard effect; that is added after
	// loading.
	URL.Map = maptest::Wide(WriteMap(TEXT("GlassMap"), 0, [](maptest::FTestMap& Map) {
		AGlassTestPane* G = Map.Add<AGlassTestPane>();
		MakeBreakable(G, 400);
	})).c_str();
	FString Error;
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
	ASSERT_NE(nullptr, Loaded) << coretest::Narrow(*Error);
	ULevel* Level = Loaded->GetLevel();
	AGlassTestPane* G = nullptr;
	// Stops at the first pane found, which is enough because the map was written with one.
	for (INT i = 0; i < Level->Actors.Num() && !G; ++i) G = Cast<AGlassTestPane>(Level->Actors(i));
	ASSERT_NE(nullptr, G);
	ASSERT_EQ(G->BreakSpeed, 400) << "the map keeps what the pane holds";
	GiveShards(G);
	AActor* Crate = Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(-60, 0, 0), FRotator(0, 0, 0), nullptr, 1);
	ASSERT_NE(nullptr, Crate);
	// 900 is above 400, so a single bump breaks the pane and leaves its hold at 200, a value that
	// differs from the map's.
	Crate->Velocity = FVector(900, 0, 0);
	G->ProcessBump(Crate);
	ASSERT_EQ(G->Breaks, 1);
	ASSERT_EQ(ShardsOf(Level, G), 1);

	// Kept in a local because both calls below read the path through a raw pointer into this
	// string.
	const std::u16string SaveFile = maptest::Wide(Env.Dir / "Glass.sav");
	ASSERT_TRUE(Engine->SaveGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	ASSERT_TRUE(Engine->LoadGame(reinterpret_cast<const TCHAR*>(SaveFile.c_str())));
	// Fetched again from the engine after the load. Level, G and Crate from before it must not be
	// used from here on, so Level is overwritten and the pane is looked up anew.
	Level = static_cast<FLoadedLevel*>(Engine->GLevel)->GetLevel();
	AGlassTestPane* Back = nullptr;
	for (INT i = 0; i < Level->Actors.Num() && !Back; ++i) Back = Cast<AGlassTestPane>(Level->Actors(i));
	ASSERT_NE(nullptr, Back);
	EXPECT_EQ(Back->HitPoints, 0) << "the pane stays broken";
	// 200 is the halved value; 400 would mean the pane came from the map and not from the save.
	EXPECT_EQ(Back->BreakSpeed, 200);
	// ShardsOf matches on Owner, so this also needs the link from shard to pane to survive the
	// round trip.
	EXPECT_EQ(ShardsOf(Level, Back), 1) << "its shards come back with it";
	// With the effect list empty, the loaded pane has nothing from which to make a second set of
	// shards.
	EXPECT_EQ(Back->DamageEffects.Num(), 0) << "the shards were made once";
	AActor* Again = Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(-60, 0, 0), FRotator(0, 0, 0), nullptr, 1);
	ASSERT_NE(nullptr, Again);
	Again->Velocity = FVector(900, 0, 0);
	Back->ProcessBump(Again);
	// The counter of the loaded pane starts from 0, not from the 1 reached before saving, so 0
	// here means no damage event since the load, although 900 is well above 200.
	EXPECT_EQ(Back->Breaks, 0) << "a loaded broken pane does not break again";
	EXPECT_EQ(ShardsOf(Level, Back), 1);
}

// A pane that records the switches it is sent.
class AGlassTestChromaPane : public AEElectroChromaticGlass
{
	DECLARE_CLASS(AGlassTestChromaPane, AEElectroChromaticGlass, 0, GameplayTest)
	std::vector<std::string> Kinds;
	// Records the kind of each trigger and does nothing more: the pane neither changes state nor
	// starts a transition in response, so it stays where the test put it.
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Mirrors the layout of the sender's parameters. The order and types of the fields matter,
		// since the raw pointer is cast straight to it.
		struct FTrigger { AActor* Other; APawn* Instigator; FName Kind; };
		if (Event == FName(NAME_Trigger) && Parms) Kinds.push_back(coretest::Narrow(*static_cast<FTrigger*>(Parms)->Kind));
	}
};
IMPLEMENT_CLASS(AGlassTestChromaPane)

class ChromaGlassTest : public GameplayRoomTest
{
protected:
	// Builds a pane that counts as being in the named state. No state code is run; the node is an
	// empty state object that carries the name.
	AGlassTestChromaPane* ChromaPane(FLOAT Time, const char* State)
	{
		AGlassTestChromaPane* G = static_cast<AGlassTestChromaPane*>(Place(AGlassTestChromaPane::StaticClass(), FVector(0, 0, 0)));
		G->TransitionTime = Time;
		// The frame has to exist before a node can be set on it, and it also holds the
		// LatentAction that the polls read.
		G->CreateStateFrame();
		G->GetStateFrame()->StateNode = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(coretest::Wide(State).c_str())));
		return G;
	}
	// Ties the panes to a new trigger in both directions: the trigger lists them as its one group,
	// and each pane points back so that its finish can be counted. PendingGlasses is left to the
	// test.
	AEElectroChromaticTrigger* Trigger(std::initializer_list<AEElectroChromaticGlass*> Group)
	{
		AEElectroChromaticTrigger* T = static_cast<AEElectroChromaticTrigger*>(Place(AEElectroChromaticTrigger::StaticClass(), FVector(0, 0, 0)));
		TArray<AEElectroChromaticGlass*> G;
		for (AEElectroChromaticGlass* Pane : Group)
		{
			G.AddItem(Pane);
			Pane->ChromaTrigger = T;
		}
		T->GlassGroups.AddItem(G);
		T->InteractionZone = Place(AActor::StaticClass(), FVector(0, 0, 0));
		// Collision starts off, so a test can see the zone become usable when the count runs out.
		T->InteractionZone->SetCollision(0);
		return T;
	}
	// Executes one assembled call on Self, as script would, and expects the frame not to halt.
	static void Run(UObject* Self, FScriptAssembler& Code)
	{
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, nullptr);
		EXPECT_FALSE(Frame.Halted);
	}
	// Plays one frame of a waiting latent action: its number is the index into the native table,
	// and the frame time travels in through the result pointer. The script frame has no code, as
	// the poll reads none.
	static void Poll(AEElectroChromaticGlass* G, FLOAT Delta)
	{
		ASSERT_TRUE(appIsLatentPoll(G->GetStateFrame()->LatentAction));
		FScriptFrame Frame(nullptr, G, nullptr, 0, 0, nullptr);
		GNativeFunctions[G->GetStateFrame()->LatentAction](G, Frame, &Delta);
	}
};

TEST_F(ChromaGlassTest, ASwitchWaitsItsTimeAndTheLastPaneMakesTheTriggerUsable)
{
	// The blend is the time left over the whole time: after 0.5 of 2 seconds it is 1.5 / 2 = 0.75,
	// and the fourth half second ends the wait. A time of 0 gives a blend of 0, with no division
	// by zero, and 5 seconds against 1 overshoots to 0, not below.
	const struct
	{
		const char* What;
		FLOAT Time;
		std::vector<FLOAT> Deltas;
		FLOAT BlendAfterFirst;
		size_t PollsToEnd;
	} Cases[] = {
		{"a two-second switch polled in halves", 2.f, {0.5f, 0.5f, 0.5f, 0.5f}, 0.75f, 4},
		{"a switch without time ends on the first poll", 0.f, {0.1f}, 0.f, 1},
		{"a long frame ends the wait at once", 1.f, {5.f}, 0.f, 1},
	};
	for (const auto& C : Cases)
	{
		AGlassTestChromaPane* A = ChromaPane(C.Time, "s_Opaque");
		AGlassTestChromaPane* B = ChromaPane(0.f, "s_Opaque");
		AEElectroChromaticTrigger* T = Trigger({A, B});
		T->PendingGlasses = 2;
		FScriptAssembler Code;
		// Pane A starts its switch through the script native, pane B further down through
		// BeginTransition, so both ways in are covered.
		Code.Native(1043).EndParms();
		Run(A, Code);
		ASSERT_EQ(A->GetStateFrame()->LatentAction, GLASS_TransitionPoll) << C.What;
		size_t Polls = 0;
		for (FLOAT D : C.Deltas)
		{
			Poll(A, D);
			++Polls;
			if (Polls == 1) EXPECT_FLOAT_EQ(A->BlendValue(), C.BlendAfterFirst) << C.What;
			// Once the wait is over the action number is 0 and another Poll would fail its own
			// assertion. Leaving here also makes Polls show an ending that came too soon.
			if (A->GetStateFrame()->LatentAction == 0) break;
		}
		EXPECT_EQ(Polls, C.PollsToEnd) << C.What;
		EXPECT_EQ(A->GetStateFrame()->LatentAction, 0) << C.What;
		EXPECT_EQ(T->PendingGlasses, 1) << C.What;
		EXPECT_FALSE(T->InteractionZone->IsCollidingActors()) << C.What << ": one pane is still switching";
		B->BeginTransition();
		// B has no transition time, so one poll finishes it; the count goes from 1 to 0 and the
		// zone collides again.
		Poll(B, 0.1f);
		EXPECT_EQ(T->PendingGlasses, 0) << C.What;
		EXPECT_TRUE(T->InteractionZone->IsCollidingActors()) << C.What;
	}
}

TEST_F(ChromaGlassTest, TheTriggerSwitchesOnlyPanesNotAlreadyThereAndIgnoresAGroupItLacks)
{
	AGlassTestChromaPane* Clear = ChromaPane(1.f, "s_Translucent");
	AGlassTestChromaPane* Dark = ChromaPane(1.f, "s_Opaque");
	AEElectroChromaticTrigger* T = Trigger({Clear, Dark});
	T->PendingGlasses = 2;
	FScriptAssembler Code;
	// Runs the group switch with true, which asks for translucent. The clear pane is counted off
	// at once, 2 to 1, while the dark one is sent Activate and stays pending, because the
	// recording pane never carries the switch out.
	Code.Native(1070).Token(EX_True).EndParms();
	Run(T, Code);
	EXPECT_TRUE(Clear->Kinds.empty()) << "already clear: only counted";
	EXPECT_EQ(Dark->Kinds, std::vector<std::string>{"Activate"});
	EXPECT_EQ(T->PendingGlasses, 1);
	EXPECT_FALSE(T->InteractionZone->IsCollidingActors());

	// Every pane already opaque: the count runs out and the trigger is usable again.
	AGlassTestChromaPane* Other = ChromaPane(1.f, "s_Opaque");
	AEElectroChromaticTrigger* U = Trigger({Other});
	U->PendingGlasses = 1;
	// Zero asks for opaque, which the pane already is, so nothing is sent and the count drops
	// straight from 1 to 0.
	U->SwitchGroup(0);
	EXPECT_TRUE(Other->Kinds.empty());
	EXPECT_EQ(U->PendingGlasses, 0);
	EXPECT_TRUE(U->InteractionZone->IsCollidingActors());
	// A late pane does not count below nothing.
	U->GlassFinished();
	EXPECT_EQ(U->PendingGlasses, 0);

	// The trigger has one group, index 0: these are below it, just past it and far past it. The
	// dark pane must still have only the one Activate from before.
	for (INT Group : {-1, 1, 1000})
	{
		T->CurrentGroup = Group;
		T->SwitchGroup(1);
		EXPECT_EQ(Dark->Kinds.size(), 1u) << Group;
	}
}

TEST_F(ChromaGlassTest, ThePanesMeshDrawsWithItsBlendAndTheRendererGetsItsOwnBack)
{
	AGlassTestChromaPane* Pane = ChromaPane(2.f, "s_Opaque");
	// Sets the time left directly, without starting a switch: 0.5 of 2 seconds is a blend of 0.25.
	Pane->LatentFloat = 0.5f;
	// Without an engine's viewport there is nothing to tell.
	Pane->PreRender();
	Pane->PostRender();

	ListenIn();
	UClient* Client = static_cast<UClient*>(UObject::ConstructObject(UClient::StaticClass(), GTransientPackage));
	GTheEngine->Client = Client;
	// The first viewport has no renderer yet: the second's is the one told.
	UViewport* Closed = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
	UViewport* Open = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
	FRecordingRenderInterface RI;
	Open->RenderInterface = &RI;
	Client->Viewports.AddItem(Closed);
	Client->Viewports.AddItem(Open);
	// Values unlike any the pane writes, so a field that was not replaced, or not put back, shows
	// up.
	FGlassBlendParams Own;
	Own.Opaque = 7;
	Own.Translucent = 8;
	Own.Blend = 0.9f;
	Own.Extra[0] = Own.Extra[1] = 3.f;

	const struct
	{
		const char* What;
		DWORD Flags;
		INT Opaque, Translucent;
	} Cases[] = {
		{"turning translucent", CHF_EnteringTranslucent, 0, 1},
		{"turning opaque", 0, 1, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Pane->ChromaFlags = C.Flags;
		// Each case begins from the renderer's own values, so what PreRender saves is known.
		RI.GlassBlendParams = Own;
		Pane->PreRender();
		EXPECT_EQ(RI.GlassBlendParams.Opaque, C.Opaque);
		EXPECT_EQ(RI.GlassBlendParams.Translucent, C.Translucent);
		EXPECT_FLOAT_EQ(RI.GlassBlendParams.Blend, 0.25f) << "half a second left of two";
		EXPECT_FLOAT_EQ(RI.GlassBlendParams.Extra[0], 0.f);
		EXPECT_FLOAT_EQ(RI.GlassBlendParams.Extra[1], 0.f);
		// Has to follow PreRender, which replaced the renderer's values; this puts the saved ones
		// back, so later drawing doesn't inherit the pane's blend.
		Pane->PostRender();
		EXPECT_EQ(RI.GlassBlendParams.Opaque, Own.Opaque);
		EXPECT_EQ(RI.GlassBlendParams.Translucent, Own.Translucent);
		EXPECT_FLOAT_EQ(RI.GlassBlendParams.Blend, Own.Blend);
		EXPECT_FLOAT_EQ(RI.GlassBlendParams.Extra[1], Own.Extra[1]);
	}
	// RI lives on this function's stack while the viewport object does not, so the pointer is
	// dropped before RI goes. The engine's client is cleared likewise, as it is shared beyond this
	// test.
	Open->RenderInterface = nullptr;
	GTheEngine->Client = nullptr;
}
