// The retinal scanner's answer to its scan, and the dual lock's resident device class.
#include "gameplay/Objects/RetinalScanner.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"

IMPLEMENT_CLASS(AERetinalScanner)
IMPLEMENT_CLASS(AEDualLock)
IMPLEMENT_CLASS(AETelemetricDevice)

namespace
{
	const UBOOL GAccessDevicesInstalled = appInstallStaticClassAccessor(TEXT("AERetinalScanner"), &AERetinalScanner::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEDualLock"), &AEDualLock::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AETelemetricDevice"), &AETelemetricDevice::StaticClass);
}

void AERetinalScanner::OnHackResult(INT Code, AController* User)
{
	AEDoorOpener::OnHackResult(Code, User);
	if (Code != GHR_HackSucceeded) return;
	RenderGroup = SCD_Scanned;
	// Where both sides must be done, the door waits for the far side's scan.
	if (LevelInfo && LevelInfo->IsCoopMap())
		if (AEDoorOpener* Far = GetFarSideOpener(this, 0); Far && Far->HackLevel != 0) return;
	OpenFor(User ? User->Pawn : nullptr);
}

void AERetinalScanner::DeactivateTargets()
{
	AEDoorOpener::DeactivateTargets();
	RenderGroup = SCD_Waiting;
}

void AEDualLock::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	appLoadClass(AEGameplayObject::StaticClass(), nullptr, TEXT("TesseraGameplay.ETelemetricDevice"), nullptr, LOAD_QuietMissing);
}
