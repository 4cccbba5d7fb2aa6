// The controller sends its pattern into the labels of its door and ladder
// moves and of its search-point test; the pattern's state code carries them out.
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"

#include "core/Object/UnObject.h"

void AEAIController::SendGoLabel(UBOOL bIn, UBOOL bLadder)
{
	if (!Pattern) return;
	static const FName InDoor(TEXT("GO_STATE_DOOR"), NameAddPermanent);
	static const FName OutDoor(TEXT("GO_OUT_STATE_DOOR"), NameAddPermanent);
	static const FName InLadder(TEXT("GO_STATE_LADDER"), NameAddPermanent);
	static const FName OutLadder(TEXT("GO_OUT_STATE_LADDER"), NameAddPermanent);
	const FName Label = bLadder ? (bIn ? InLadder : OutLadder) : (bIn ? InDoor : OutDoor);
	Pattern->Interrupt();
	if (UObject* Code = dynamic_cast<UObject*>(Pattern)) Code->GotoLabel(Label);
}

INT AEAIController::TestSearchPoint(INT Hint, AActor* SearchPoint)
{
	(void)Hint;
	if (!Pattern) return 0;
	static const FName TestLabel(TEXT("TEST_SEARCH_POINT"), NameAddPermanent);
	Pattern->Interrupt();
	Pattern->SetSearchPoint(SearchPoint);
	if (UObject* Code = dynamic_cast<UObject*>(Pattern)) Code->GotoLabel(TestLabel);
	return 0;
}
