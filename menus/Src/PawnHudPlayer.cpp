#include "menus/PawnHudPlayer.h"

#include "menus/MenusManager.h"

#include "game/Pawns/EPawn.h"

#include "gameplay/Rules/EMissionManager.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"

#include "core/Object/UnClass.h"

namespace
{
	const AEPawn* GamePawn(const APawn* Pawn) { return Pawn && Pawn->IsA(AEPawn::StaticClass()) ? static_cast<const AEPawn*>(Pawn) : nullptr; }

	// The player's mission manager hangs off his controller: the HUD's end
	// screen and alarm counter read the mission's own result and alarms.
	const UEMissionManager* MissionOf(CMenusManager* Manager)
	{
		AController* Controller = dynamic_cast<AController*>(Manager ? Manager->GetPlayerController() : nullptr);
		return Controller ? appMissionManagerOf(Controller) : nullptr;
	}
}

APawn* FPawnHudPlayer::GetPawn() const
{
	FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr;
	UObject* Pawn = Controller ? Controller->GetPawn() : nullptr;
	return Pawn && Pawn->IsA(APawn::StaticClass()) ? static_cast<APawn*>(Pawn) : nullptr;
}

INT FPawnHudPlayer::GetHealth() const
{
	const APawn* Pawn = GetPawn();
	return Pawn ? Pawn->Health : 0;
}

INT FPawnHudPlayer::GetMaxHealth() const
{
	APawn* Pawn = GetPawn();
	UObject* Defaults = Pawn ? Pawn->GetClass()->GetDefaultObject() : nullptr;
	return Defaults ? static_cast<APawn*>(Defaults)->Health : 0;
}

FLOAT FPawnHudPlayer::GetSpeed() const
{
	const APawn* Pawn = GetPawn();
	return Pawn ? Pawn->Velocity.Size() : 0.0f;
}

FLOAT FPawnHudPlayer::GetSpeedSample(INT Index) const
{
	const AEPawn* Pawn = GamePawn(GetPawn());
	return Pawn && Index >= 0 && Index < PAWN_SPEED_SAMPLES ? Pawn->SpeedSamples[Index] : 0.0f;
}

FLOAT FPawnHudPlayer::GetLightVisibility() const
{
	const AEPawn* Pawn = GamePawn(GetPawn());
	return Pawn ? Pawn->CachedVisibility : 0.0f;
}

bool FPawnHudPlayer::IsCrouched() const
{
	const APawn* Pawn = GetPawn();
	return Pawn && Pawn->IsCrouched();
}

bool FPawnHudPlayer::IsGamePaused() const
{
	FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr;
	return Controller && Controller->IsPaused();
}

INT FPawnHudPlayer::GetAlarmCount() const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	return Mission ? Mission->GetStatCount(MISSION_STAT_ALARM) : 0;
}

INT FPawnHudPlayer::GetMissionResult() const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	return Mission ? INT(Mission->MissionResult) : INT(MR_Running);
}
