/*
 * Registers the class AEPlayerInfo under its name and hands its two native members, a string and
 * an integer, to the game's member registration.
 */
#include "game/Pawns/EPlayerInfo.h"

#include "core/Package/StaticClassRegistry.h"
#include "../Rules/GameNativeMembers.h"

IMPLEMENT_CLASS(AEPlayerInfo)

namespace
{
	const UBOOL GEPlayerInfoInstalled = appInstallStaticClassAccessor(TEXT("AEPlayerInfo"), &AEPlayerInfo::StaticClass);
}

void AEPlayerInfo::StaticConstructor()
{
	const FGameMember Members[] = {{GAME_MEMBER(PlayerName), GMK_Str}, {GAME_MEMBER(ScriptValue), GMK_Int}};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}
