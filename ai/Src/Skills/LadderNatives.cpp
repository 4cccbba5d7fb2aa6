// The controller's ladder native, reached by index only: each frame of a climb
// the script asks where the pawn's hands take hold next.
#include "ai/Controller/EAIController.h"
#include "ai/Skills/LadderUse.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/UnClass.h"
#include "core/Script/CoreNatives.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// The rung spacing is the game's tuning; with none every height is a rung.
	FLOAT RungStep()
	{
		const UEGameSettings* S = Cast<UEGameSettings>(UEGameSettings::StaticClass()->GetDefaultObject());
		return S ? S->RungSpacing : 0.f;
	}
}

// The pawn holds the ladder it climbs as its traversal element: the target
// goes to the controller's destination, the answer tells the top is reached.
UBOOL UpdateLadderRungOf(AEAIController& C)
{
	AEPawn* P = Cast<AEPawn>(C.Pawn);
	if (!P)
		return 0;
	FLadderSpan L;
	L.E1 = P->GEPointA;
	L.E2 = P->GEPointB;
	// The held element's direction is the way its climber faces it; the climb runs from one end to the other.
	L.Dir = (L.E2 - L.E1).SafeNormal();
	const FLOAT T = (P->Location - L.E1) | L.Dir;
	const FLadderRung R = UpdateLadderRung(L, T, P->Location.Z, P->LadderHandHeight, RungStep());
	C.Destination = R.Target;
	return R.bAtTop;
}

static void intAEAIControllerexecUpdateLadderRung(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEAIController* C = Cast<AEAIController>(Self ? Self : Stack.Object);
	P_RESULT(UBOOL, C ? UpdateLadderRungOf(*C) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIControllerexecUpdateLadderRung, 1805)
