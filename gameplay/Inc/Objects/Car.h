// AECar: a parked car assembled at set-up from its part records: body parts,
// doors, breakable glass panes and fittings, the panes and some fittings
// hanging from the doors.
#pragma once

#include "gameplay/Objects/DevicePart.h"
#include "gameplay/Objects/EGameplayObject.h"

inline constexpr INT CAR_PartCount = 22;

class AECar : public AEGameplayObject
{
	DECLARE_CLASS(AECar, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	FDevicePart CarParts[CAR_PartCount];
	TArray<FDevicePart> ExtraPartRecords;
	AActor* CarPartActors[CAR_PartCount] = {};
	TArray<AActor*> ExtraPartActors;

	void OnDestroyActor() override;
	void CollectRelatedActors(TArray<AActor*>& OutList, INT Flag) override;
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;
	void SetupObject() override;

	// What record Index becomes: a glass pane or not, and the record whose actor it hangs from (−1: the car).
	static UBOOL IsGlassRecord(INT Index);
	static INT BaseRecordOf(INT Index);

private:
	void PlacePart(AActor*& Slot, const FDevicePart& Record, AActor* Base, UBOOL bGlass);
};
