/*
 * Runs a usable computer: it holds public and secured access entries, ties its parts to itself
 * when play begins, and controls who is using it. BeginPlayHook links each entry back to the
 * computer and localises its texts, so it has to run before the entries are shown. Interaction
 * calls pass through the InteractionZone object, whose UserController tells eventDestructed whom
 * to release. A successful hack sets a bit in SecurityFlags, and GetShownComponents adds the
 * secured entries once IsHacked holds. The remaining methods hand mesh instance work to shared
 * helpers through ComputerMeshInstance.
 */
#include "gameplay/Objects/Computer.h"
#include "gameplay/Objects/MeshInstanceData.h"
#include "engine/Mesh/StaticMeshInstance.h"

#include "../GameplayNatives.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Objects/ComputerAccess.h"
#include "gameplay/Objects/Hacking.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

IMPLEMENT_CLASS(AEComputerSystem)
IMPLEMENT_CLASS(AEComputerKbrd)

namespace
{
	// The constant exists for the side effect of its initialiser, which registers both class
	// accessors during static initialisation. Because of the &&, a zero result from the first call
	// skips the second.
	const UBOOL GComputersInstalled = appInstallStaticClassAccessor(TEXT("AEComputerSystem"), &AEComputerSystem::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEComputerKbrd"), &AEComputerKbrd::StaticClass);

	enum { StartInteractionCode = 2 };
}

// Name string and offset come from the same token, so renaming a member cannot leave the two out
// of step.
#define COMPUTER_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEComputerSystem::StaticConstructor()
{
	const FNativeMember Members[] = {
		{COMPUTER_MEMBER(OwnedPart1), NMK_Object, 1, AActor::StaticClass()},
		{COMPUTER_MEMBER(OwnedPart2), NMK_Object, 1, AActor::StaticClass()},
		{COMPUTER_MEMBER(Monitor), NMK_Object, 1, AActor::StaticClass()},
		{COMPUTER_MEMBER(ComputerFlags), NMK_Int},
		{COMPUTER_MEMBER(PublicComponents), NMK_ObjectArray, 1, UComputerAccessComponent::StaticClass()},
		{COMPUTER_MEMBER(SecuredComponents), NMK_ObjectArray, 1, UComputerAccessComponent::StaticClass()},
		{COMPUTER_MEMBER(ComputerMeshInstance), NMK_Object, 1, UStaticMeshInstance::StaticClass()},
		{COMPUTER_MEMBER(SecurityFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEComputerSystem::BeginPlayHook()
{
	AEGameplayObject::BeginPlayHook();
	if (OwnedPart1) OwnedPart1->SetOwner(this);
	if (OwnedPart2) OwnedPart2->SetOwner(this);
	// A monitor field that points back at the computer is dropped first; otherwise the next line
	// would make the computer its own owner.
	if ((ComputerFlags & CF_NoMonitorNeeded) && Monitor == this) Monitor = nullptr;
	if (Monitor) Monitor->SetOwner(this);
	ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	for (TArray<UComputerAccessComponent*>* List : {&PublicComponents, &SecuredComponents})
		for (INT i = 0; i < List->Num(); ++i)
		{
			UComputerAccessComponent* Entry = (*List)(i);
			if (!Entry) continue;
			// The back link must be set before LocalizeTexts, which finds the map's text package
			// through Computer->Level.
			Entry->Computer = this;
			Entry->LocalizeTexts();
			if (Info) Info->ComputerComponents.AddItem(Entry);
		}
	// Without secured entries there is nothing for a hack to reveal, so the level is forced to
	// zero whatever was stored.
	if (SecuredComponents.Num() == 0) HackLevel = 0;
}

void AEComputerSystem::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	PublicComponents.Empty();
	SecuredComponents.Empty();
}

AActor* AEComputerSystem::ReplaceActorReference(AActor* Old, AActor* New)
{
	AActor* Former = Monitor;
	if (Monitor == Old) Monitor = New;
	return Former;
}

// Out is rebuilt from scratch and null entries are left out, so a position in Out need not match
// one in the source lists. With public entries A, null, B and secured entry C, the result is A, B
// before a hack and A, B, C after it.
void AEComputerSystem::GetShownComponents(TArray<UComputerAccessComponent*>& Out) const
{
	Out.Empty();
	for (UComputerAccessComponent* Entry : PublicComponents)
		if (Entry) Out.AddItem(Entry);
	if (!IsHacked()) return;
	for (UComputerAccessComponent* Entry : SecuredComponents)
		if (Entry) Out.AddItem(Entry);
}

// The start code is handled here alone and does not reach the base class; other codes go to the
// base unchanged.
void AEComputerSystem::NotifyInteraction(INT Code, AController* User)
{
	if (Code != StartInteractionCode)
	{
		AEGameplayObject::NotifyInteraction(Code, User);
		return;
	}
	if (AEInteractObject* I = Cast<AEInteractObject>(InteractionZone)) I->InitInteract(User, 0);
}

void AEComputerSystem::NotifyInteractionStop(AController* User)
{
	AEGameplayObject::NotifyInteractionStop(User);
	AEInteractObject* I = Cast<AEInteractObject>(InteractionZone);
	// The stop goes on only if the user's current interaction is this computer's own zone, so a
	// late call cannot end something else the user has begun since.
	if (!I || !User || appCurrentInteractionOf(User) != I) return;
	appSendHudEvent(User, HUD_EVENT_COMPUTER_VIEW, 0, nullptr);
	I->StopInteract(User);
}

void AEComputerSystem::OnHackResult(INT Code, AController* User)
{
	AEGameplayObject::OnHackResult(Code, User);
	// Other result codes leave the bit as it was, so a failed attempt after a success does not
	// lock the entries again.
	if (Code == GHR_HackSucceeded) SecurityFlags |= CSF_Hacked;
}

// The user is released before the base class handles the destruction, while the zone and its
// UserController can still be read.
void AEComputerSystem::eventDestructed()
{
	AEInteractObject* I = Cast<AEInteractObject>(InteractionZone);
	if (AController* User = I ? I->UserController : nullptr)
	{
		// A hack of this computer ends as an abort; any other use just stops.
		AEHackingGameplay* Hack = appHackingGameplayOf(User);
		if (Hack && Hack->IsRunning() && Hack->HackTarget == this) Hack->Finish(HACK_Abort, 1);
		else I->StopInteract(User);
	}
	AEGameplayObject::eventDestructed();
}

void AEComputerSystem::eventSetPower(UBOOL bOn, INT Param)
{
	AEGameplayObject::eventSetPower(bOn, Param);
	// Only loss of power changes the state here; when power returns, this override adds nothing to
	// what the base class does.
	if (!bOn) GotoState(FName(TEXT("s_Off")));
}

static void intAEComputerSystemexecStopPlayerSounds(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The script call's parameter list has to be closed before any early return, or the script
	// would resume reading at the wrong place.
	P_FINISH
	AEComputerSystem* Computer = GameplayNativeSelf<AEComputerSystem>(Self, Stack);
	UAudioSubsystem* Audio = GTheEngine ? GTheEngine->Audio : nullptr;
	ATesseraLevelInfo* Info = Computer ? Cast<ATesseraLevelInfo>(Computer->LevelInfo) : nullptr;
	if (!Audio || !Info) return;
	TArray<APlayerController*> Players;
	Info->GetPlayerControllers(Players);
	// Only the first player controller in the list has its sounds stopped.
	if (Players.Num() > 0) Audio->StopAllSoundsActor(Players(0), 0, 0, 0.f, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEComputerSystemexecStopPlayerSounds, 1654)

UBOOL AEComputerSystem::SetStaticMesh(UObject* NewMesh)
{
	// A refused mesh change returns before the reset, so the present mesh instance stays with the
	// mesh it belongs to.
	if (!AActor::SetStaticMesh(NewMesh)) return 0;
	appResetStaticMeshInstance(GetOuter(), ComputerMeshInstance);
	return 1;
}

INT AEComputerSystem::GetMeshInstanceFlags() { return appMeshInstanceFlags(ComputerMeshInstance); }

void AEComputerSystem::SetMeshInstanceFlags(INT Flags) { appSetMeshInstanceFlags(ComputerMeshInstance, Flags); }

void AEComputerSystem::GetMeshInstanceListA(const TArray<FColor>*& Out) { appMeshInstanceColors(ComputerMeshInstance, Out); }

void AEComputerSystem::GetMeshInstanceListB(const TArray<TArray<FStaticMeshLightEntry>>*& Out)
{
	appMeshInstanceLightLists(ComputerMeshInstance, Out);
}

void AEComputerSystem::ReleaseMeshInstance() { appReleaseMeshInstance(ComputerMeshInstance); }
