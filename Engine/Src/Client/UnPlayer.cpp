#include "engine/Client/UnPlayer.h"
#include "engine/Client/UnViewport.h"
#include "engine/Client/UnClient.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/Archive.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UPlayer)
IMPLEMENT_CLASS(UViewport)

namespace
{
	const UBOOL InstalledPlayer = appInstallStaticClassAccessor(TEXT("UPlayer"), &UPlayer::StaticClass);
	const UBOOL InstalledViewport = appInstallStaticClassAccessor(TEXT("UViewport"), &UViewport::StaticClass);
}

void UPlayer::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar << Actor;
}

UClient* UViewport::GetClient() const
{
	UObject* Outer = GetOuter();
	return Outer && Outer->IsA(UClient::StaticClass()) ? static_cast<UClient*>(Outer) : nullptr;
}

void UViewport::Serialize(FArchive& Ar)
{
	UPlayer::Serialize(Ar);
	Ar << Input;
	Ar << *reinterpret_cast<UObject**>(&RenderDevice);
}
