/*
 * Answers the computer screen's requests from the computer that the manager's player is using.
 * Each request follows the chain again from player controller to current interaction to computer
 * system, and nothing is kept between calls. When a link is missing, queries return null or false
 * and actions do nothing. File indices count the public components first and then the secured
 * ones, a numbering that GetFiles and FileAt must share.
 */
#include "menus/ComputerScreenTerminal.h"

#include "menus/InGameMenusManager.h"

#include "gameplay/Interactions/ComputerInteractions.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/ComputerAccess.h"
#include "gameplay/Objects/Sensors.h"

#include "engine/Input/TarskInteraction.h"
#include "engine/Level/Controller.h"

#include "core/Object/UnClass.h"

namespace
{
	AController* TerminalUser(const CMenusManager* Manager) { return dynamic_cast<AController*>(Manager ? Manager->GetPlayerController() : nullptr); }

	AEComputerInteraction* TerminalInteraction(const CMenusManager* Manager)
	{
		AController* User = TerminalUser(Manager);
		return User ? Cast<AEComputerInteraction>(appCurrentInteractionOf(User)) : nullptr;
	}

	// A class not listed here becomes FILE_Other, for which the screen opens no page.
	FComputerFile::EKind KindOf(UComputerAccessComponent* Access)
	{
		if (Cast<UComputerEmail>(Access)) return FComputerFile::FILE_Email;
		if (Cast<UComputerImage>(Access)) return FComputerFile::FILE_Image;
		if (Cast<UComputerMusic>(Access)) return FComputerFile::FILE_Sound;
		if (Cast<UComputerObjectControl>(Access)) return FComputerFile::FILE_CameraControl;
		return FComputerFile::FILE_Other;
	}
}

AEComputerSystem* FPawnComputerTerminal::Computer() const
{
	AEComputerInteraction* Interaction = TerminalInteraction(Manager);
	return Interaction ? Interaction->ComputerSystem : nullptr;
}

// Turns a screen index back into a component. With 3 public and 2 secured files on a hacked
// computer, index 4 becomes 4 - 3 = 1, the second secured file; before the hacking, index 3 and
// above give null. An empty entry gives null too.
UComputerAccessComponent* FPawnComputerTerminal::FileAt(INT Index) const
{
	AEComputerSystem* System = Computer();
	if (!System || Index < 0) return nullptr;
	if (Index < System->PublicComponents.Num()) return System->PublicComponents(Index);
	Index -= System->PublicComponents.Num();
	return System->IsHacked() && Index < System->SecuredComponents.Num() ? System->SecuredComponents(Index) : nullptr;
}

// Returns false only when no computer is in use; a computer without files gives true and an empty
// array.
bool FPawnComputerTerminal::GetFiles(TArray<FComputerFile>& Out) const
{
	Out.Empty();
	AEComputerSystem* System = Computer();
	if (!System) return false;
	auto Add = [&](const TArray<UComputerAccessComponent*>& List, bool bHacked) {
		for (INT i = 0; i < List.Num(); ++i)
		{
			UComputerAccessComponent* Access = List(i);
			FComputerFile File;
			// An empty entry keeps its place, so that each row still names its file.
			if (Access)
			{
				File.Kind = KindOf(Access);
				File.Name = Access->Title;
				File.Type = Access->TypeText;
				File.bRead = Access->WasOpened() != 0;
			}
			File.bHacked = bHacked;
			Out.AddItem(File);
		}
	};
	Add(System->PublicComponents, false);
	if (System->IsHacked()) Add(System->SecuredComponents, true);
	return true;
}

bool FPawnComputerTerminal::OffersSecurityAccess() const
{
	AEComputerSystem* System = Computer();
	return System && System->OffersSecurityAccess();
}

// Out is emptied first, so a refused file leaves no data from an earlier one. The data is read
// only after Open has succeeded.
bool FPawnComputerTerminal::OpenFile(INT Index, FScreenDataView& Out)
{
	Out = FScreenDataView();
	UComputerAccessComponent* Access = FileAt(Index);
	AController* User = TerminalUser(Manager);
	if (!Access || !User || !Access->Open(User)) return false;
	Out = appComputerDataView(Access);
	return true;
}

// Closes the component for the user. The screen calls it when a file is left, or right after
// opening a file that has no page.
void FPawnComputerTerminal::UseFile(INT Index)
{
	UComputerAccessComponent* Access = FileAt(Index);
	AController* User = TerminalUser(Manager);
	if (Access && User) Access->Close(User);
}

void FPawnComputerTerminal::StartHacking()
{
	AEComputerInteraction* Interaction = TerminalInteraction(Manager);
	if (Interaction) Interaction->InitInteract(TerminalUser(Manager), CK_Hack);
}

// Only raises the event on the controller; the screen is not closed here.
void FPawnComputerTerminal::QuitComputer()
{
	if (AController* User = TerminalUser(Manager)) User->RaiseEvent(FName(TEXT("QuitComputer")));
}

// The first control that has a camera in view decides the answer, and later ones are not looked
// at. The secured list is searched even when the computer is not hacked, unlike in FileAt.
bool FPawnComputerTerminal::CameraHasFeed() const
{
	AEComputerSystem* System = Computer();
	if (!System) return false;
	for (const TArray<UComputerAccessComponent*>* List : {&System->PublicComponents, &System->SecuredComponents})
		for (INT i = 0; i < List->Num(); ++i)
			if (UComputerObjectControl* Control = Cast<UComputerObjectControl>((*List)(i)))
				if (AESensor* Camera = Control->CameraInView())
					return Camera->SensorState != SENSOR_Still && Camera->SensorState != SENSOR_Off;
	return false;
}

void FPawnComputerTerminal::PlayFileSound()
{
	if (Manager && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->ActivateSound);
}

void FPawnComputerTerminal::StopPlayerSounds()
{
	if (Manager) Manager->ScreenView.StopPlayerSounds();
}
