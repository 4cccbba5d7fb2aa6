/*
 * Makes the level info class available by name and registers its native members from
 * StaticConstructor, each with a kind that has to agree with the member's C++ type.
 */
#include "game/Rules/TesseraLevelInfo.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "GameNativeMembers.h"

IMPLEMENT_CLASS(ATesseraLevelInfo)

namespace
{
	const UBOOL GTesseraLevelInfoInstalled = appInstallStaticClassAccessor(TEXT("ATesseraLevelInfo"), &ATesseraLevelInfo::StaticClass);
}

void ATesseraLevelInfo::StaticConstructor()
{
	const FGameMember Members[] = {
		{GAME_MEMBER(CameraSpace), GMK_Byte},
		{GAME_MEMBER(HollywoodManager), GMK_Object},
		{GAME_MEMBER(HollywoodFactor), GMK_Float},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}
