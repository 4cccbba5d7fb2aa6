// AEVentInteraction: lets a player climb into a ventilation duct from below,
// from a wall or from the floor, and leave it from inside. It probes the
// opening for the vent's type, checks the player's height and distance, keeps
// two partners out of the same duct and ranks itself by how the player faces.
#pragma once

#include "gameplay/Interactions/EInteractObject.h"

enum EVentFlags : DWORD
{
	VF_FromInside = 0x4,
};

// The vent's three opening heights.
inline constexpr INT VENT_TypeCount = 3;
inline constexpr INT VENT_EnterPriority = 4000;
inline constexpr INT VENT_AlongPriority = 4001;
// Leaving, the player must stand this near the vent.
inline constexpr FLOAT VENT_LeaveReach = 38.f;
// A player's feet must be this close below his reach height.
inline constexpr FLOAT VENT_ReachWindow = 3.f;

class AEVentInteraction : public AEInteractObject
{
	DECLARE_CLASS(AEVentInteraction, AEInteractObject, 0, TesseraGameplay)
	void StaticConstructor();

	AActor* Vent = nullptr;
	INT ScriptWords[2] = {};
	DWORD VentFlags = 0;

	UBOOL IsReachable() override;
	void InitInteract(AController* User, BYTE Kind) override;

	// The vent, asked of script when it is not bound yet.
	AActor* BoundVent();
	// What the vent's script holds: its type (0..2), whether it is closed, its other end.
	static INT VentType(AActor* V);
	static UBOOL IsVentClosed(AActor* V);
	static AActor* LinkedVent(AActor* V);
	// Whether the partner's vent interaction works this duct.
	UBOOL PartnerInSameDuct(AController* Partner, UBOOL bNeedVentState);

private:
	void WantPriority(INT Wanted);
};
