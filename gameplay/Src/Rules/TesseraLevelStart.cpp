// The start of a level: the players are held while the level settles, get the
// options the travel brought, the automatic first save is decided a few
// frames in, and twenty frames later the players are let go and their first
// pattern starts. Counted in engine frames, so a slow first frame changes nothing.
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "gameplay/Rules/TravelRecords.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/ConfigCache.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Level/Level.h"
#include "engine/Session/GameEngine.h"
#include "game/Pawns/EPlayerController.h"

QWORD GLevelStartFrame = 0;
QWORD GSaveDecisionFrame = 0;
QWORD GInitialSaveDelay = 2;

namespace
{
	// How many frames the players stay held after the save was decided.
	constexpr QWORD ReleaseFrames = 20;
	constexpr QWORD NetworkInitialSaveDelay = 20;

	void SetStartLock(APlayerController* C, UBOOL bLocked)
	{
		if (AEPlayerController* P = Cast<AEPlayerController>(C))
			P->ControlLockFlags = bLocked ? (P->ControlLockFlags | PCL_LevelStart) : (P->ControlLockFlags & ~static_cast<DWORD>(PCL_LevelStart));
	}

	UBOOL InitialSaveAllowed(UBOOL bStartedFromSave)
	{
		if (!GTheEngine || GTheEngine->IsMenuLevel() || GIsTravelLoad || bStartedFromSave) return 0;
		const FStartMap* Map = appStartMapList().GetCurrentMap();
		if (!Map || !Map->MasterMap) return 0;
		UBOOL bInitialSave = 0;
		if (GConfig) GConfig->GetBool(TEXT("Init"), TEXT("InitialSave"), bInitialSave);
		return bInitialSave;
	}
}

void ATesseraLevelInfo::GetPlayerControllers(TArray<APlayerController*>& Out) const
{
	if (!Level) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (APlayerController* C = Cast<APlayerController>(Level->Actors(i)))
			if (!C->IsPendingDelete()) Out.AddItem(C);
}

FString ATesseraLevelInfo::TravelOptionsText(UBOOL& bLoadingSave)
{
	FString Text;
	bLoadingSave = 0;
	if (!GTheEngine) return Text;
	if (GTheEngine->TravelInfo.Len()) Text += TEXT("TRAVELDATA=TRUE");
	if (GIsTravelLoad)
	{
		bLoadingSave = 1;
		GIsTravelLoad = 0;
		// A quote in the name would end the option early and let the rest pass as options of its own.
		if (GTheEngine->PendingSaveFile.InStr(TEXT("\"")) < 0)
			Text += FString::Printf(TEXT(" SAVEGAME=\"%s\""), *GTheEngine->PendingSaveFile);
	}
	return Text;
}

void ATesseraLevelInfo::TickStartSequence()
{
	TArray<APlayerController*> Players;
	GetPlayerControllers(Players);
	if (!(StartFlags & LSF_Started))
	{
		for (APlayerController* C : Players) SetStartLock(C, 1);
		GLevelStartFrame = GFrameCounter;
		if (GTheEngine && GTheEngine->CoopSession && GTheEngine->NetworkSession) GInitialSaveDelay = NetworkInitialSaveDelay;
		StartFlags |= LSF_Started;
		FString Options = TravelOptionsText(bStartedFromSave);
		for (APlayerController* C : Players)
		{
			C->RaiseEvent(FName(TEXT("HandleTravelOptions")), &Options);
			if (AEPlayerController* P = Cast<AEPlayerController>(C)) appHandleTravelOptions(P, *Options);
		}
		if (GTheEngine) GTheEngine->TravelInfo.Empty();
		// The records were for this arrival only: a later login must not take them again.
		GTravelData.Empty();
		return;
	}
	if (!(StartFlags & LSF_SaveDecided))
	{
		if (GLevelStartFrame + GInitialSaveDelay < GFrameCounter)
		{
			GSaveDecisionFrame = GFrameCounter;
			StartFlags |= LSF_SaveDecided;
			if (InitialSaveAllowed(bStartedFromSave)) GTheEngine->Exec(TEXT("SAVEGAME FILENAME=AUTO"), *GLog);
		}
		return;
	}
	if (StartFlags & LSF_StartSequenceDone) return;
	if (GFrameCounter <= GSaveDecisionFrame + ReleaseFrames)
	{
		for (APlayerController* C : Players) SetStartLock(C, 0);
		return;
	}
	StartFlags |= LSF_StartSequenceDone;
	for (APlayerController* C : Players) C->RaiseEvent(FName(TEXT("StartInitialPattern")));
}
