// The soldier pattern's frame and hooks.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Pawn.h"

IMPLEMENT_CLASS(ABaseSoldier)

namespace
{
	const UBOOL GBaseSoldierInstalled = appInstallStaticClassAccessor(TEXT("ABaseSoldier"), &ABaseSoldier::StaticClass);
}

void ABaseSoldier::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("SoldierFlags"), CPP_PROPERTY_OFFSET(SoldierFlags), NMK_Int},
		{TEXT("LookRoundSeconds"), CPP_PROPERTY_OFFSET(LookRoundSeconds), NMK_Float},
		{TEXT("SearchWalkLimit"), CPP_PROPERTY_OFFSET(SearchWalkLimit), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	LookRoundSeconds = 2.f;
	SearchWalkLimit = 30.f;
}

void ABaseSoldier::TickPattern(FLOAT DeltaSeconds)
{
	ABaseCivilian::TickPattern(DeltaSeconds);
	APawn* Pawn = GetPawn();
	if (!Controller || !Pawn || Controller->IsPendingDestroy() || Pawn->Health <= 0 || !Controller->NavMesh) return;
	if (!(PatternFlags & PTF_Combat))
	{
		EnemyPathTriangles.Empty();
		CivilianFlags &= ~CVF_SecondThreat;
		ActiveTime = 0.f;
		return;
	}
	PartnerFlags &= ~0x1u;
	Partner = nullptr;
	Leader = nullptr;
	ActiveTime += DeltaSeconds;
}

UBOOL ABaseSoldier::IsReadyToPeek() const
{
	return PeekStateName != NAME_None && IsInState(PeekStateName) && (PatternFlags & PTF_EngagedInCover) &&
		!(CivilianFlags & CVF_NotReadyToPeek) && !(SoldierFlags & SDF_NoPeek);
}

void ABaseSoldier::Interrupt()
{
	ABaseCivilian::Interrupt();
	SoldierFlags &= ~(SDF_FromSearchStart | SDF_LatentA);
	SoldierFlags2 &= ~SDF2_CoverSearchReset;
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	if (Manager && Pawn && Manager->SoldierSlotPawn == Pawn) Manager->SoldierSlotPawn = nullptr;
}

void ABaseSoldier::ResetCoverSearch()
{
	SoldierFlags2 |= SDF2_CoverSearchReset;
	CoverSearch.Step = 0;
	CoverSearch.Candidates.Empty();
	CoverSearch.Ranked.Empty();
	CoverSearch.Anchor = nullptr;
	CoverSearch.SearchFlags &= ~CSF_Advancing;
	CoverSearch.AreaTriangle = -1;
}

void ABaseSoldier::Destroy()
{
	EnemyPathTriangles.Empty();
	CoverSearch.Candidates.Empty();
	CoverSearch.Ranked.Empty();
	CoverSearch.PathToTarget.Empty();
	ABaseCivilian::Destroy();
}
