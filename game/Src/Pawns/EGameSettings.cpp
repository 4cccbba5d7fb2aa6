#include "game/Pawns/EGameSettings.h"

#include "core/Package/StaticClassRegistry.h"
#include "../Rules/GameNativeMembers.h"

IMPLEMENT_CLASS(UEGameSettings)

namespace
{
	const UBOOL GEGameSettingsInstalled = appInstallStaticClassAccessor(TEXT("UEGameSettings"), &UEGameSettings::StaticClass);
}

void UEGameSettings::StaticConstructor()
{
	const FGameMember Members[] = {
		{GAME_MEMBER(InputDeadZone), GMK_Float}, {GAME_MEMBER(InputWalkThreshold), GMK_Float},
		{GAME_MEMBER(InputFullThreshold), GMK_Float}, {GAME_MEMBER(SpeedBias), GMK_Float},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
	InputDeadZone = 0.2f;
	InputWalkThreshold = 0.5f;
	InputFullThreshold = 0.9f;
	SpeedBias = 0.5f;
}
