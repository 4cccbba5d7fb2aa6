// The NPCs' shoot and machinery goals read the weapon in their pawn's hand
// through this link: the AI sits below the weapons and cannot see them itself.
#include "gameplay/Inventory/EMachinery.h"
#include "gameplay/Inventory/EWeapon.h"

#include "ai/Goals/NpcWeapon.h"
#include "core/Base/Hashes.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr DWORD NpcReadableFlags = NWF_Automatic | NWF_SingleShot;

	class FGameplayNpcWeaponLink : public FNpcWeaponLink
	{
	public:
		UBOOL Read(AActor* Item, FLOAT DeltaSeconds, FNpcWeaponView& Out) override
		{
			AEWeapon* W = Cast<AEWeapon>(Item);
			if (!W) return 0;
			static const FName Firing(TEXT("s_Firing"), NameAddPermanent);
			Out.ClipAmmo = W->ClipAmmo;
			Out.Flags = W->WeaponFlags & NpcReadableFlags;
			Out.Range = static_cast<FLOAT>(W->Range);
			Out.Muzzle = W->GetFireStart();
			// A weapon in the hand points where its holder faces; the hand's sway is the animation's.
			const APawn* Holder = W->HolderPawn();
			Out.Facing = (Holder ? Holder->Rotation : W->Rotation).Vector();
			Out.bRefiring = W->IsInState(Firing) && W->TimerRate > 0.f && W->TimerCounter + DeltaSeconds < W->TimerRate;
			Out.Damage = W->FireModeIndex < W->FireModes.Num() ? static_cast<FLOAT>(W->FireModes(W->FireModeIndex).Damage) : 0.f;
			// The weapon reaches as far out as its muzzle sits from the grip.
			Out.Length = W->MuzzleOffset.Size();
			Out.AimPoint = W->AimPoint;
			return 1;
		}
		void RefillClip(AActor* Item) override
		{
			if (AEWeapon* W = Cast<AEWeapon>(Item)) W->FillClip();
		}
		void SetFireMode(AActor* Item, BYTE Mode) override
		{
			// A mode the weapon's table lacks would leave it firing nothing: the weapon keeps the one it has.
			AEWeapon* W = Cast<AEWeapon>(Item);
			if (W && Mode < W->FireModes.Num()) W->FireModeIndex = Mode;
		}
		void SetAimPoint(AActor* Item, const FVector& Point) override
		{
			if (AEWeapon* W = Cast<AEWeapon>(Item)) W->AimPoint = Point;
		}
		UBOOL ReadMachinery(AActor* Item, FName& UserAnim) override
		{
			const AEMachinery* M = Cast<AEMachinery>(Item);
			if (!M) return 0;
			// The first name of the aim set, which the aim itself never reads, is the user's stance at the gun.
			UserAnim = M->AimSet.Unused;
			return 1;
		}
		void AimMachinery(AActor* Item, APawn* User, AActor* Target) override
		{
			if (AEMachinery* M = Cast<AEMachinery>(Item)) M->AimAt(User, Target);
		}
	};

	FGameplayNpcWeaponLink GNpcWeaponLink;
	const UBOOL GNpcWeaponLinkInstalled = (appSetNpcWeaponLink(&GNpcWeaponLink), 1);
}
