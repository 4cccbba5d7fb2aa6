// AECruiseMissileHead: the head panel of a cruise missile shown in front of a
// player's view while he works his side: four choice buttons, the selected
// one marked, and the required one lit.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AController;
class AECruiseMissile;
class AEInteractObject;
class UStaticMesh;

enum EMissileHeadFlags : DWORD
{
	// The head works the missile's mirrored side.
	MHF_MirroredSide = 0x1,
};

class AECruiseMissileHead : public AEGameplayObject
{
	DECLARE_CLASS(AECruiseMissileHead, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	AECruiseMissile* Missile = nullptr;
	AController* HeadUser = nullptr;
	TArray<AEGameplayObject*> Buttons;
	// Four for side 0, then four for side 1.
	TArray<UStaticMesh*> ButtonMeshes;
	// The render object shown on the selected button.
	UObject* Marker = nullptr;
	INT CurrentChoice = 0;
	DWORD HeadFlags = 0;
	// Each button's light: 1 on the one its side must confirm, else 0.
	FLOAT ButtonLight[4] = {};
	// The marker the head keeps a reference on while it shows it, so that a
	// button letting go of it never ends it under the head. Stored with the
	// head: a loaded head that forgot it would take a second reference.
	class UProjectorRenderInfo* HeldMarker = nullptr;

	void OnDestroyActor() override;
	// Projector lists are not stored while the marker's count is: the
	// selected button takes back the reference the count still holds for it.
	void PostLoad() override;

	// Seen, it tells the marker of the frame it is seen in.
	UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask) override;
	// The head is shown on its user's screen, wherever he stands: its button
	// meshes are always listed.
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;
	void GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation) override;

	// A use of Missile's side starts: the head becomes User's and builds its buttons.
	void InitHead(AECruiseMissile* InMissile, AEInteractObject* Interaction, AController* User);
	// Steps the choice forward (Direction non-zero) or back, round the four.
	void Select(INT Direction);
	INT Side() const { return (HeadFlags & MHF_MirroredSide) ? 1 : 0; }

private:
	void BuildButtons();
	void PlaceButton(INT i);
	void UpdateButtons();
};
