// Fuzz entry of the camera's settings ini: the bytes are read as Latin-1 text
// and parsed as the file "Glasshollow3Settings"; every mode loads (parents,
// cycles and all) and the walking and vent records are switched between.
#include "core/Base/CoreGlobals.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"
#include "game/Camera/EPlayerCam.h"
#include "platform/win32/Win32Layer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
	plat::BoxAnswer Quiet(const char16_t*, const char16_t*, plat::BoxType) { return plat::BoxAnswer::Ok; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		plat::SetDialogHook(&Quiet);
		Ready = true;
	}
	std::u16string Text;
	for (size_t i = 0; i < Size; ++i)
		if (Data[i]) Text.push_back(static_cast<char16_t>(Data[i]));
	FConfigCacheIni Cache;
	if (FConfigFile* File = Cache.Find(TEXT("Glasshollow3Settings"), 1)) File->ParseText(reinterpret_cast<const TCHAR*>(Text.c_str()));
	FConfigCache* Saved = GConfig;
	GConfig = &Cache;
	AEPlayerCam* Cam = static_cast<AEPlayerCam*>(UObject::ConstructObject(AEPlayerCam::StaticClass(), GTransientPackage));
	Cam->LoadAllCameraParams();
	for (INT Mode : {INT(CAM_Vent), INT(CAM_Walking), INT(CAM_RVD), INT(CAM_Grab), 200}) Cam->SetCameraMode(Mode);
	(void)appCameraModeFromName(reinterpret_cast<const TCHAR*>(Text.c_str()));
	GConfig = Saved;
	delete Cam;
	return 0;
}
