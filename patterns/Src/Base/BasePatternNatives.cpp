// The pattern base's script natives, reached by index only.
#include "patterns/Base/BasePattern.h"
#include "patterns/Civilian/BaseCivilian.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

static void intABasePatternexecFilterAIEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FAIEvent, Event)
	P_FINISH
	// The script goes on with the filtered copy; its own record stays as it passed it.
	if (ABasePattern* Pattern = Cast<ABasePattern>(Self ? Self : Stack.Object)) Pattern->FilterAIEvent(Event);
	P_RESULT(FAIEvent, Event)
}
IMPLEMENT_NATIVE_FUNCTION(intABasePatternexecFilterAIEvent, 2178)

static void intABaseCivilianexecHasNoTeamMates(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* Pattern = Cast<ABaseCivilian>(Self ? Self : Stack.Object);
	P_RESULT(UBOOL, Pattern ? Pattern->HasNoTeamMates() : 1)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecHasNoTeamMates, 1672)

static void intABaseCivilianexecFindFleeRoute(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Object)
	P_FINISH
	ABaseCivilian* Pattern = Cast<ABaseCivilian>(Self ? Self : Stack.Object);
	P_RESULT(INT, Pattern ? Pattern->FindFleeRoute(Object != nullptr) : FRA_Undecided)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindFleeRoute, 2323)
