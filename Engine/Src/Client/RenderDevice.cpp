#include "engine/Client/RenderDevice.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(URenderDevice)

namespace
{
	const UBOOL InstalledRenderDevice = appInstallStaticClassAccessor(TEXT("URenderDevice"), &URenderDevice::StaticClass);
	INT GPlaceholderOpens = 0;
}

UBOOL URenderDevice::Init()
{
	// A device class without code of its own (the table builds it as this class) opens and draws nothing.
	if (GPlaceholderOpens++ == 0 && GLog)
		GLog->Logf(NAME_Init, TEXT("Render device %s has no drawing code yet: frames are not drawn"), GetClass()->GetPathName());
	return 1;
}

INT appPlaceholderRenderDeviceOpens()
{
	return GPlaceholderOpens;
}
