// The player's idle update: an upper body that moved in step with an action
// lets go once no cross-fade runs, its walk standing still under the idle
// layer; a waiting player's pawn plays no idle fidget.
#include "PawnAnimFixture.h"

#include "engine/Anim/SkeletalMeshInstance.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/PawnAnimChannels.h"

namespace
{
	using pawntest::FPawnRig;

	TEST(PawnIdle, ASynchronisedUpperBodyLetsGoOnceNoCrossFadeRuns)
	{
		const struct
		{
			const char* What;
			FLOAT PartnerAlpha; // channel 2 before the update
			UBOOL bLetsGo;
		} Cases[] = {
			{"no cross-fade", 0.f, 1},
			{"a cross-fade still under way", 0.5f, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			FPawnRig R;
			R.Build(AEPawn::StaticClass());
			AEPawn* P = R.Pawn;
			R.Walk(0.f, 0.5f);
			P->PawnFlagsB = PAFB_UpperBodySynced;
			// The standing base set is in place: nothing restarts it.
			R.Inst->PlayAnim(PAC_Base, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0);
			R.Inst->PlayAnim(PAC_IdleLayer, FName(TEXT("Idle")), 1.f, 0.f, 1, 0, 0, 0, 0);
			R.Inst->SetBlendAlpha(PAC_RunLayer, 0.7f);
			R.Inst->SetBlendAlpha(PAC_BasePartner, C.PartnerAlpha);
			P->UpdateIdle(0.f, 0.2f, 0);
			EXPECT_EQ((P->PawnFlagsB & PAFB_UpperBodySynced) == 0, C.bLetsGo != 0);
			if (!C.bLetsGo) continue;
			EXPECT_EQ(R.Inst->GetChannelSequence(PAC_Base), FName(TEXT("Walk")));
			EXPECT_EQ(R.Inst->Channels(PAC_Base).AnimRate, 0.f) << "the walk stands still";
			EXPECT_EQ(R.Inst->GetBlendAlpha(PAC_RunLayer), 0.f);
			EXPECT_EQ(R.Inst->GetBlendAlpha(PAC_RunPartner), 0.f);
		}
	}

	TEST(PawnIdle, AWaitingPlayersPawnPlaysNoFidget)
	{
		for (const INT bWaiting : {0, 1})
		{
			SCOPED_TRACE(bWaiting);
			FPawnRig R;
			R.Build(AEPawn::StaticClass(), {{TEXT("Idle"), 10, 10.f}, {TEXT("Walk"), 10, 10.f}, {TEXT("Fidget"), 10, 10.f}});
			AEPawn* P = R.Pawn;
			AEPlayerController* C = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
			C->bWaiting = bWaiting;
			P->Controller = C;
			P->FidgetAnim = FName(TEXT("Fidget"));
			// The standing base set in place and a fidget long since due.
			R.Inst->PlayAnim(PAC_Base, FName(TEXT("Walk")), 1.f, 0.f, 1, 0, 0, 0, 0);
			R.Inst->PlayAnim(PAC_IdleLayer, FName(TEXT("Idle")), 1.f, 0.f, 1, 0, 0, 0, 0);
			P->LastIdleTime = -100.f;
			R.Walk(0.f, 0.f);
			P->UpdateIdle(0.f, 0.2f, 0);
			EXPECT_FLOAT_EQ(R.Inst->GetAlphaTweenTarget(PAC_Fidget), bWaiting ? 0.f : 1.f);
			P->Controller = nullptr;
		}
	}
}
