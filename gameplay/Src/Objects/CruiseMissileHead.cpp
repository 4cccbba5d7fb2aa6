/*
 * Shows one side's choices as buttons and marks the current one with a projector. InitHead signs
 * the head on with its missile and builds the buttons, Select steps through them, and
 * UpdateButtons brings lights and marker in line with CurrentChoice. The marker is counted by
 * reference: the head keeps a reference of its own in HeldMarker, beside those of the button
 * lists, and OnDestroyActor gives it back.
 */
#include "gameplay/Objects/CruiseMissileHead.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/FrameVisibilityListener.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/MissileInteraction.h"
#include "gameplay/Objects/CruiseMissile.h"
#include "gameplay/Objects/DevicePart.h"

IMPLEMENT_CLASS(AECruiseMissileHead)

namespace
{
	const UBOOL GCruiseMissileHeadInstalled = appInstallStaticClassAccessor(TEXT("AECruiseMissileHead"), &AECruiseMissileHead::StaticClass);

	// The button's highlight of a former selection (fourth flag word) goes with each update.
	constexpr DWORD ButtonHighlightBitD = 0x40;
	constexpr BYTE SharedEffectBit = 0x1;
}

void AECruiseMissileHead::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Missile"), CPP_PROPERTY_OFFSET(Missile), NMK_Object, 1, AECruiseMissile::StaticClass()},
		{TEXT("HeadUser"), CPP_PROPERTY_OFFSET(HeadUser), NMK_Object, 1, AController::StaticClass()},
		{TEXT("Buttons"), CPP_PROPERTY_OFFSET(Buttons), NMK_ObjectArray, 1, AEGameplayObject::StaticClass()},
		{TEXT("ButtonMeshes"), CPP_PROPERTY_OFFSET(ButtonMeshes), NMK_ObjectArray, 1, UStaticMesh::StaticClass()},
		{TEXT("Marker"), CPP_PROPERTY_OFFSET(Marker), NMK_Object, 1, UObject::StaticClass()},
		{TEXT("CurrentChoice"), CPP_PROPERTY_OFFSET(CurrentChoice), NMK_Int},
		{TEXT("HeadFlags"), CPP_PROPERTY_OFFSET(HeadFlags), NMK_Int},
		{TEXT("HeldMarker"), CPP_PROPERTY_OFFSET(HeldMarker), NMK_Object, 1, UProjectorRenderInfo::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AECruiseMissileHead::InitHead(AECruiseMissile* InMissile, AEInteractObject* Interaction, AController* User)
{
	SetCollision(0);
	HeadUser = User;
	InteractionZone = Interaction;
	Missile = InMissile;
	const AEMissileInteraction* Side = Cast<AEMissileInteraction>(Interaction);
	// An interaction of another kind, or none, leaves the head on the unmirrored side.
	HeadFlags = (HeadFlags & ~MHF_MirroredSide) | (Side && (Side->MissileFlags & MIF_MirroredSide) ? static_cast<DWORD>(MHF_MirroredSide) : 0u);
	if (Missile)
	{
		// The first head takes Head1 and keeps it when initialised again; a different one goes to
		// Head2. This must precede BuildButtons, because GetHeadChoice tells the heads apart by
		// these slots.
		if (Missile->Head1 && Missile->Head1 != this) Missile->Head2 = this;
		else Missile->Head1 = this;
	}
	BuildButtons();
}

void AECruiseMissileHead::BuildButtons()
{
	// Empty slots are made first because PlaceButton fills Buttons(i) in place.
	if (Buttons.Num() == 0)
		for (INT i = 0; i < MISSILE_ChoiceCount; ++i) Buttons.AddItem(nullptr);
	for (INT i = 0; i < MISSILE_ChoiceCount && i < Buttons.Num(); ++i) PlaceButton(i);
	CurrentChoice = 0;
	UpdateButtons();
}

void AECruiseMissileHead::PlaceButton(INT i)
{
	// A mesh list shorter than the two sides' eight leaves the missing buttons bare.
	const INT MeshIndex = MISSILE_ChoiceCount * Side() + i;
	// The meshes of one side follow those of the other: button 2 on side 1 uses mesh 4 * 1 + 2 =
	// 6.
	UStaticMesh* Mesh = MeshIndex < ButtonMeshes.Num() ? ButtonMeshes(MeshIndex) : nullptr;
	AEGameplayObject* Button = appPlaceShownPart(this, Buttons(i), Mesh, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), HeadUser);
	if (Button) Button->EffectFlags = (Button->EffectFlags & ~SharedEffectBit) | (EffectFlags & SharedEffectBit);
}

void AECruiseMissileHead::Select(INT Direction)
{
	// Direction is a yes or no and not a sign: zero steps back, and any other value, even −1,
	// steps forward. The choice wraps, so 3 goes forward to 0 and 0 goes back to 3.
	CurrentChoice += Direction ? 1 : -1;
	if (CurrentChoice < 0) CurrentChoice = MISSILE_ChoiceCount - 1;
	else if (CurrentChoice >= MISSILE_ChoiceCount) CurrentChoice = 0;
	if (HeadUser)
	{
		UBOOL bCancel = 1;
		HeadUser->RaiseEvent(FName(TEXT("AltComCancel")), &bCancel);
	}
	UpdateButtons();
}

void AECruiseMissileHead::UpdateButtons()
{
	// Without a missile the required choice is −1, which matches no button, so every light stays
	// dark.
	const INT Required = Missile ? Missile->GetHeadChoice(this) : -1;
	UProjectorRenderInfo* Shown = Cast<UProjectorRenderInfo>(Marker);
	if (Shown != HeldMarker)
	{
		if (Shown) Shown->AddReference();
		if (HeldMarker) HeldMarker->DropReference();
		HeldMarker = Shown;
	}
	// The lists hold their entries by reference: what a button shows no more is let go.
	for (INT i = 0; i < Buttons.Num() && i < MISSILE_ChoiceCount; ++i)
	{
		// Written before the null test, so the light is right even for a slot without a button.
		ButtonLight[i] = i == Required ? 1.f : 0.f;
		AEGameplayObject* Button = Buttons(i);
		if (!Button) continue;
		Button->ActorFlags4 &= ~ButtonHighlightBitD;
		const UBOOL bMarked = i == CurrentChoice && Shown;
		// A button that already shows exactly this marker is left alone, which spares releasing
		// and adding the same projector again.
		if (bMarked && Button->Projectors.Num() == 1 && Button->Projectors(0) == Shown) continue;
		appReleaseProjectorList(Button->Projectors);
		if (bMarked) appAddProjector(Button->Projectors, Shown);
	}
}

void AECruiseMissileHead::PostLoad()
{
	AEGameplayObject::PostLoad();
	if (!HeldMarker || HeldMarker != Marker || CurrentChoice < 0 || CurrentChoice >= Buttons.Num()) return;
	AEGameplayObject* Shown = Buttons(CurrentChoice);
	// A count above 1 means that a reference beyond the head's own is already held. The entry is
	// therefore put back with a plain AddItem and not through appAddProjector.
	if (Shown && Shown->Projectors.Num() == 0 && HeldMarker->RefCount > 1) Shown->Projectors.AddItem(HeldMarker);
}

void AECruiseMissileHead::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	if (HeldMarker) HeldMarker->DropReference();
	HeldMarker = nullptr;
}

UBOOL AECruiseMissileHead::IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask)
{
	if (!AEGameplayObject::IsInVisibleZones(Frame, ZoneMask)) return 0;
	// The marker hears of the frame just when the head itself is in a visible zone; a marker that
	// is no listener, or is null, gives a null cast and is passed over.
	if (FFrameVisibilityListener* Listener = dynamic_cast<FFrameVisibilityListener*>(Marker)) Listener->NotifyVisibleIn(Frame);
	return 1;
}

void AECruiseMissileHead::GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation)
{
	if (!GTheEngine || !GTheEngine->CoopSession || GTheEngine->NetworkSession) return;
	RelativeLocation = FVector(185.5f, 5.f, -22.f);
	RelativeRotation = FRotator(-3000, 29000, 0);
}

UBOOL AECruiseMissileHead::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	(void)Mask;
	// Lists the meshes of both sides without asking the base class or the zone mask.
	for (UStaticMesh* Mesh : ButtonMeshes) appGatherResource(Mesh, List);
	return 1;
}
