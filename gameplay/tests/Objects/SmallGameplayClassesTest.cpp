// The small gameplay classes: the power box, the listener's release, the
// puddle pool's electric damage, the scaling actor and the furniture's event.
#include "GameplayTestSupport.h"

#include "engine/Level/Pawn.h"
#include "gameplay/Objects/SmallGameplayClasses.h"

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, APowerBoxPowersItsObjectsAndTellsThemWhenSwitched)
{
	AEPowerBox* Box = static_cast<AEPowerBox*>(Place(AEPowerBox::StaticClass(), FVector(0, 0, 0)));
	AGameplayTestObject* Lamp = Object();
	AGameplayTestObject* Door = Object();
	AGameplayTestObject* Elsewhere = Object();
	// One object already has another source, to show that the box takes over the objects it lists
	// when it begins play.
	Door->PowerSource = Elsewhere;
	Box->PoweredObjects.AddItem(Lamp);
	Box->PoweredObjects.AddItem(Door);
	Box->PostBeginPlay();
	EXPECT_EQ(Door->PowerSource, Box);
	EXPECT_FALSE(Lamp->IsPowered());
	Box->SetPower(1, 7);
	EXPECT_TRUE(Lamp->IsPowered());
	EXPECT_TRUE(Door->IsPowered());
	Box->SetPower(0, 7);
	EXPECT_FALSE(Door->IsPowered());
	// Two calls, one for switching on and one for switching off; beginning play does not count as
	// a switch.
	EXPECT_EQ(Lamp->Count("SetPower"), 2);
	EXPECT_EQ(Door->Count("SetPower"), 2);
}

TEST_F(GameplayRoomTest, EveryBoxAlongAChainIsAskedAndTheNearestDecides)
{
	// A lamp fed through a chain of sources; 'p' is a plain object, '0' a box
	// switched off, '1' one switched on, in order from the lamp outwards.
	struct FCase
	{
		const char* Chain;
		UBOOL bLoopToLamp; // the last source feeds from the lamp again
		UBOOL bPowered;
	};
	// The box nearest the lamp settles the matter: "01" is dark although a live box stands behind
	// the dead one, and "10" is lit. A chain that ends without a box counts as powered, but one
	// that runs back to the lamp without a box does not. In "p1" the box is found before the loop
	// closes.
	const FCase Cases[] = {
		{"01", 0, 0},
		{"p01", 0, 0},
		{"10", 0, 1},
		{"p1p0", 0, 1},
		{"pp", 0, 1},
		{"pp", 1, 0},
		{"p1", 1, 1},
		{"0", 1, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Chain);
		AGameplayTestObject* Lamp = Object();
		// Last is held by the common base class, because a link may be a plain object or a box.
		AEGameplayObject* Last = Lamp;
		for (const char* K = C.Chain; *K; ++K)
		{
			AEGameplayObject* Source = Object();
			if (*K != 'p')
			{
				AEPowerBox* Box = static_cast<AEPowerBox*>(Place(AEPowerBox::StaticClass(), FVector(0, 0, 0)));
				Box->PowerBoxFlags = *K == '1' ? PBF_PowerOn : 0;
				Source = Box;
			}
			Last->PowerSource = Source;
			Last = Source;
		}
		if (C.bLoopToLamp) Last->PowerSource = Lamp;
		EXPECT_EQ(Lamp->IsPowered() != 0, C.bPowered != 0);
		// The question is put twice because a mark left by the first walk, such as one that guards
		// against loops, would change the second answer.
		EXPECT_EQ(Lamp->IsPowered() != 0, C.bPowered != 0) << "asking leaves nothing behind";
	}
}

TEST_F(GameplayRoomTest, AnObjectWhoseKeptSoundIsRefusedStopsRunningWhilePowered)
{
	struct FCase
	{
		const char* What;
		UBOOL bRunning;
		UBOOL bPowered;
		UBOOL bRunningAfter;
	};
	// The second row is the exception to watch: without power the running bit survives the
	// refusal.
	const FCase Cases[] = {
		{"running and powered", 1, 1, 0},
		{"running without power keeps its bit", 1, 0, 1},
		{"not running stays so", 0, 1, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AGameplayTestObject* O = Object();
		AEPowerBox* Box = static_cast<AEPowerBox*>(Place(AEPowerBox::StaticClass(), FVector(0, 0, 0)));
		Box->PowerBoxFlags = C.bPowered ? PBF_PowerOn : 0;
		O->PowerSource = Box;
		// The other bit is set in every row as a witness: clearing the whole field would pass the
		// running check but fail the one after it.
		O->LockStepFlags = GLF_LockStepCheck | (C.bRunning ? GLF_Running : 0);
		static_cast<AActor*>(O)->NotifyKeptSoundRefused();
		EXPECT_EQ((O->LockStepFlags & GLF_Running) != 0, C.bRunningAfter != 0);
		EXPECT_TRUE(O->LockStepFlags & GLF_LockStepCheck) << "only the running bit changes";
	}
}

TEST_F(GameplayRoomTest, TheListenerReleasesOnlyOnAStrongEnoughImpulse)
{
	AEGOListener* L = static_cast<AEGOListener*>(Place(AEGOListener::StaticClass(), FVector(0, 0, 0)));
	AActor* Held = Place(AActor::StaticClass(), FVector(0, 0, 0));
	Held->ActorFlags3 |= AF3_Hidden;
	L->ListenedObjects.AddItem(Held);
	L->ReleaseThreshold = 100.f;
	// 99.9 truncates to 99: below the threshold, the objects stay listed.
	L->ReleaseObjects(FVector(0, 0, 0), FVector(0, 0, 0), FVector(99.9f, 0, 0));
	EXPECT_EQ(L->ListenedObjects.Num(), 1);
	EXPECT_TRUE(Held->HasFlag3(AF3_Hidden));
	// Exactly 100 is enough, so the threshold itself counts as reached. The push now points along
	// Y instead of X, since its length is what matters.
	L->ReleaseObjects(FVector(0, 0, 0), FVector(0, 0, 0), FVector(0, 100.f, 0));
	EXPECT_EQ(L->ListenedObjects.Num(), 0);
	EXPECT_FALSE(Held->HasFlag3(AF3_Hidden));
	// The release does more than empty the list: it also shows the object and turns its collision
	// on.
	EXPECT_TRUE(Held->IsCollidingActors());
}

// An actor that records the pushes it is given.
class AGameplayTestPushed : public AActor
{
	DECLARE_CLASS(AGameplayTestPushed, AActor, 0, GameplayTest)
	std::vector<std::pair<FVector, FVector>> Pushes;
	void ApplyImpulse(INT A, INT B, const FVector& Impulse, const FVector& Point, INT C, INT D) override
	{
		(void)A; (void)B; (void)C; (void)D;
		Pushes.push_back({Impulse, Point});
	}
};
IMPLEMENT_CLASS(AGameplayTestPushed)

TEST_F(GameplayRoomTest, TheReleasedObjectsArePushedAsTheListenersModeSays)
{
	const FVector Impulse(0.f, 300.f, 400.f); // 500 long
	const FVector At(10.f, 20.f, 30.f);
	// The impulse is 500 long, from sides of 300 and 400. Mode 1 keeps that length but turns it to
	// the listener's facing, and mode 2 pushes by nothing.
	struct Case { BYTE Mode; FVector Pushed; } Cases[] = {
		{0, Impulse},
		// Along the listener's facing (a quarter turn: +Y), as long as the impulse.
		{1, FVector(0.f, 500.f, 0.f)},
		{2, FVector(0.f, 0.f, 0.f)},
	};
	for (const Case& C : Cases)
	{
		AEGOListener* L = static_cast<AEGOListener*>(Place(AEGOListener::StaticClass(), FVector(0, 0, 0)));
		L->Rotation = FRotator(0, 16384, 0);
		L->ReleaseMode = C.Mode;
		L->ReleaseThreshold = 100.f;
		AGameplayTestPushed* A = static_cast<AGameplayTestPushed*>(Place(AGameplayTestPushed::StaticClass(), FVector(0, 0, 0)));
		AGameplayTestPushed* B = static_cast<AGameplayTestPushed*>(Place(AGameplayTestPushed::StaticClass(), FVector(0, 0, 0)));
		L->ListenedObjects.AddItem(A);
		L->ListenedObjects.AddItem(B);
		L->ReleaseObjects(At, FVector(1, 1, 1), Impulse);
		for (AGameplayTestPushed* Each : {A, B})
		{
			// This holds for mode 2 as well: the object still gets its one call, with a zero
			// impulse. The check is fatal because the first push is read next.
			ASSERT_EQ(1u, Each->Pushes.size()) << int(C.Mode);
			// The facing is computed from a rotation, so small rounding errors are allowed; the
			// point is passed through and must match exactly.
			EXPECT_TRUE(Each->Pushes[0].first.Equals(C.Pushed, 1e-2f)) << int(C.Mode);
			EXPECT_EQ(At, Each->Pushes[0].second) << int(C.Mode);
		}
	}
}

TEST_F(GameplayRoomTest, ElectricDamageGoesThroughEveryPuddleOfThePoolOnce)
{
	AEPuddle* P[3];
	for (AEPuddle*& Each : P) Each = static_cast<AEPuddle*>(Place(AEPuddle::StaticClass(), FVector(0, 0, 0)));
	AGameplayTestObject* Npc = Object();
	Npc->ActorFlags2 |= AF2_IsPawn;
	AGameplayTestObject* PlayerPawn = Object();
	PlayerPawn->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
	AGameplayTestObject* Listed = Object();
	// The pawn stands in two puddles and is hit once by each, which gives the 2 expected below: a
	// puddle acts once, but a victim is not limited to one hit.
	P[0]->Touching.AddItem(Npc);
	P[1]->Touching.AddItem(Npc);
	P[2]->Touching.AddItem(PlayerPawn);
	P[2]->PuddleActors.AddItem(Listed);

	// In the third row the walk goes from the first puddle to the second, the third and back to
	// the second. It never meets its starting point again, so stopping only there would not end
	// it. Damage of kind 3 hits nobody.
	const struct { const char* What; AEPuddle* Links[3]; BYTE Kind; INT NpcHits, ListedHits; } Cases[] = {
		{"a ring", {P[1], P[2], P[0]}, 4, 2, 1},
		{"a chain", {P[1], P[2], nullptr}, 4, 2, 1},
		// The last puddle links back into the middle: the walk must still end.
		{"a loop into the middle", {P[1], P[2], P[1]}, 4, 2, 1},
		{"another damage kind", {P[1], P[2], P[0]}, 3, 0, 0},
	};
	for (const auto& C : Cases)
	{
		// The puddles are linked anew for each row, while what touches them stays the same.
		for (INT i = 0; i < 3; ++i) P[i]->NextPuddle = C.Links[i];
		Npc->Damage.clear();
		Listed->Damage.clear();
		PlayerPawn->Damage.clear();
		P[0]->DamagePool(25, nullptr, FVector(0, 0, 0), FVector(0, 0, 1), FVector(0, 0, 0), C.Kind, 0);
		EXPECT_EQ(static_cast<INT>(Npc->Damage.size()), C.NpcHits) << C.What;
		EXPECT_EQ(static_cast<INT>(Listed->Damage.size()), C.ListedHits) << C.What;
		// The player's pawn touches the third puddle, which the walk does reach, and is still left
		// out.
		EXPECT_TRUE(PlayerPawn->Damage.empty()) << C.What;
		if (!Npc->Damage.empty())
		{
			EXPECT_EQ(Npc->Damage[0].Damage, 25);
		}
	}
}

TEST_F(GameplayRoomTest, AScalingActorGrowsAndShrinksOverItsTimes)
{
	AEScalingActor* S = static_cast<AEScalingActor*>(Place(AEScalingActor::StaticClass(), FVector(0, 0, 0)));
	S->GrowTime = 1.f;
	// Growing starts from nothing: the scale drops to 0 at once, before the first tick.
	S->SetScaleMode(SM_Growing);
	EXPECT_FLOAT_EQ(S->DrawScale, 0.f);
	S->Tick(0.5f, 0);
	EXPECT_FLOAT_EQ(S->DrawScale, 0.5f);
	// The time adds up to 1.25 of 1 second, so the scale is held at 1 and the actor falls idle.
	S->Tick(0.75f, 0);
	EXPECT_FLOAT_EQ(S->DrawScale, 1.f);
	EXPECT_EQ(S->ScaleMode, SM_Idle);

	AEScalingActor* AtOnce = static_cast<AEScalingActor*>(Place(AEScalingActor::StaticClass(), FVector(0, 0, 0)));
	AtOnce->DrawScale = 0.3f;
	// No GrowTime was given, so the growth is finished within this call and needs no tick.
	AtOnce->SetScaleMode(SM_Growing);
	EXPECT_FLOAT_EQ(AtOnce->DrawScale, 1.f);
	EXPECT_EQ(AtOnce->ScaleMode, SM_Idle);

	AEScalingActor* Gone = static_cast<AEScalingActor*>(Place(AEScalingActor::StaticClass(), FVector(0, 0, 0)));
	Gone->ScaleOptions = SO_DestroyWhenShrunk;
	// With no ShrinkTime the shrinking is over at once as well, and the option then destroys the
	// actor within the same call.
	Gone->SetScaleMode(SM_Shrinking);
	EXPECT_TRUE(Gone->IsPendingDelete());

	AEScalingActor* Shrinks = static_cast<AEScalingActor*>(Place(AEScalingActor::StaticClass(), FVector(0, 0, 0)));
	Shrinks->ShrinkTime = 1.f;
	Shrinks->SetScaleMode(SM_Shrinking);
	// Twice the shrink time must stop at 0 and not go below it. Without the destroy option the
	// actor stays, idle at zero size.
	Shrinks->Tick(2.f, 0);
	EXPECT_FLOAT_EQ(Shrinks->DrawScale, 0.f);
	EXPECT_EQ(Shrinks->ScaleMode, SM_Idle);
	EXPECT_FALSE(Shrinks->IsPendingDelete());
}

TEST_F(GameplayRoomTest, FurnitureSendsItsPatternEventOnlyWithBothNames)
{
	AEFurniture* F = static_cast<AEFurniture*>(Place(AEFurniture::StaticClass(), FVector(0, 0, 0)));
	F->LevelInfo = Patterns;
	F->PatternName = FName(TEXT("Chair"));
	// The label is not set yet, so nothing may be sent.
	F->SendPatternEvent();
	EXPECT_TRUE(Patterns->Sent.empty());
	F->PatternLabel = FName(TEXT("Knocked"));
	F->SendPatternEvent();
	ASSERT_EQ(Patterns->Sent.size(), 1u);
	EXPECT_EQ(coretest::Narrow(*Patterns->Sent[0].Label), "Knocked");
	EXPECT_EQ(Patterns->Sent[0].Instigator, nullptr);
}
