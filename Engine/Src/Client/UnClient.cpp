#include "engine/Client/UnClient.h"

#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnViewport.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/Archive.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UClient)

namespace
{
	const UBOOL InstalledClient = appInstallStaticClassAccessor(TEXT("UClient"), &UClient::StaticClass);
}

void UClient::Init(UEngine* InEngine)
{
	Engine = InEngine;
}

void UClient::Flush(UBOOL AllowPrecache)
{
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (Viewports(i) && Viewports(i)->RenderDevice) Viewports(i)->RenderDevice->Flush(AllowPrecache);
}

void UClient::ApplyGamma()
{
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (Viewports(i) && Viewports(i)->RenderDevice) Viewports(i)->RenderDevice->SetGamma();
}

void UClient::ResetGamma()
{
	for (INT i = 0; i < Viewports.Num(); ++i)
		if (Viewports(i) && Viewports(i)->RenderDevice) Viewports(i)->RenderDevice->ResetGamma();
}

UViewport* UClient::ChooseCurrentViewport()
{
	return GetFirstViewport();
}

void UClient::Destroy()
{
	Viewports.Empty();
	Engine = nullptr;
	UObject::Destroy();
}

void UClient::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	for (INT i = 0; i < Viewports.Num(); ++i)
		Ar << *reinterpret_cast<UObject**>(&Viewports(i));
}
