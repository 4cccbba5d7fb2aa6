// The camera's test rig: a settings ini held in memory, the message boxes
// recorded, and a camera with its controller and followed pawn on a manual
// frame clock.
#pragma once

#include "GameTestSupport.h"

#include "core/System/ConfigCache.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "platform/win32/Win32Layer.h"

#include <string>
#include <vector>

namespace cameratest
{
	// GConfig answers from Text as the file "Glasshollow3Settings" while in scope.
	class FSettingsScope
	{
	public:
		explicit FSettingsScope(const TCHAR* Text)
		{
			Saved = GConfig;
			GConfig = &Cache;
			if (FConfigFile* File = Cache.Find(TEXT("Glasshollow3Settings"), 1)) File->ParseText(Text);
		}
		~FSettingsScope() { GConfig = Saved; }

	private:
		FConfigCacheIni Cache;
		FConfigCache* Saved = nullptr;
	};

	// Message boxes are recorded instead of shown.
	class FDialogScope
	{
	public:
		FDialogScope() { Texts().clear(); Saved = plat::SetDialogHook(&Record); }
		~FDialogScope() { plat::SetDialogHook(Saved); }
		static std::vector<std::string>& Texts() { static std::vector<std::string> T; return T; }

	private:
		static plat::BoxAnswer Record(const char16_t* Caption, const char16_t* Text, plat::BoxType Type)
		{
			(void)Caption;
			(void)Type;
			Texts().push_back(coretest::Narrow(reinterpret_cast<const TCHAR*>(Text)));
			return plat::BoxAnswer::Ok;
		}
		plat::DialogHook Saved = nullptr;
	};

	// A camera, its controller and the pawn it follows (with a body, so it is
	// followed), outside any level unless the test places them in one.
	struct FCameraRig
	{
		AEPlayerCam* Cam = nullptr;
		AEPlayerController* Controller = nullptr;
		AEPawn* Pawn = nullptr;
		ALevelInfo* Info = nullptr;

		FCameraRig()
		{
			gametest::GameScriptPackage();
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Cam = ::ConstructObject<AEPlayerCam>(AEPlayerCam::StaticClass(), GTransientPackage);
			Controller = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
			Pawn = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
			Cam->OwnerController = Controller;
			Cam->LevelInfo = Info;
			Controller->LevelInfo = Info;
			Pawn->LevelInfo = Info;
			Controller->Pawn = Pawn;
			Controller->PlayerCam = Cam;
			Pawn->Controller = Controller;
			Pawn->Mesh = ::ConstructObject<UMesh>(UMesh::StaticClass(), GTransientPackage);
			Pawn->MeshInstance = ::ConstructObject<UMeshInstance>(UMeshInstance::StaticClass(), GTransientPackage);
			Info->FrameDeltaTime = 0.0125f;
		}
		void SetDelta(FLOAT Dt) { Info->FrameDeltaTime = Dt; }
	};
}
