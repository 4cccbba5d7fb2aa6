/*
 * Runs the steps around a map change as a state machine: OnEvent takes a state and a command text
 * and moves through videos, loading, level variables and menus. PrepareTravel derives SameMap,
 * LoadingSave and ResetMapVariables from the command, and later states choose their way by them.
 * FGameVariableList carries values from SavedValues into the level's object. SetEngine supplies
 * the engine; without it steps such as the load bar do nothing. PlayVideo and ShowImage hold the
 * caller until the video or picture is over.
 */
#include "engine/Game/GameFlow.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Render/Texture.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/StartMapList.h"
#include "engine/Game/TgaImage.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/System/Clock.h"

#include <cstring>

FGameFlowBase* GEngineGameFlow = nullptr;

namespace
{
	// The picture texture of ShowImage, made in the transient package the first time (or again after a collection).
	UTexture* GameFlowScreenTexture()
	{
		const TCHAR* Name = TEXT("GameFlowScreenTexture");
		if (UObject* Found = UObject::FindObject(UTexture::StaticClass(), GTransientPackage, Name, 1)) return static_cast<UTexture*>(Found);
		UTexture* Texture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage, FName(Name)));
		if (!Texture) return nullptr;
		Texture->Format = TEXFMT_RGBA8;
		Texture->Init(TGA_ScreenTextureWidth, TGA_ScreenTextureHeight);
		// ShowImage writes four bytes a pixel straight into this mip, so its size must match
		// exactly.
		if (!Texture->Mips.Num() || Texture->Mips(0).Data.Bytes.Num() != TGA_ScreenTextureWidth * TGA_ScreenTextureHeight * 4) return nullptr;
		return Texture;
	}

	UViewport* FirstViewportOf(FGameFlowEngine* Engine)
	{
		UClient* Client = Engine ? Engine->GetFlowClient() : nullptr;
		return Client ? Client->GetFirstViewport() : nullptr;
	}

	template <class F> void ForEachMenu(FGameFlowEngine* Engine, F Each)
	{
		UClient* Client = Engine ? Engine->GetFlowClient() : nullptr;
		if (!Client) return;
		for (INT i = 0; i < Client->Viewports.Num(); ++i)
			if (FEngineMenuInteraction* Menu = appInterfaceOf<FEngineMenuInteraction>(Client->Viewports(i)->MenuInteraction)) Each(*Menu);
	}

	void ClearEngineFlag(FGameFlowEngine* Engine, DWORD Flag)
	{
		if (Engine) Engine->SetFlowGameFlags(Engine->GetFlowGameFlags() & ~Flag);
	}

	FString MapNameOfText(const TCHAR* Text)
	{
		FString Name = Text ? Text : TEXT("");
		// The cuts follow one another, so the order of the marks in the text does not matter:
		// "g01#a?b" becomes "g01#a" and then "g01".
		for (const TCHAR* Stop : {TEXT("?"), TEXT("#")})
		{
			const INT At = Name.InStr(Stop);
			if (At >= 0) Name = Name.Left(At);
		}
		return Name;
	}

	// The virtual key codes the skip test watches, in the order of the skip-key words 1 to 4.
	constexpr INT SkipKeyCodes[4] = {13, 27, 32, 18};
}

// --- Game variables ---------------------------------------------------------------------

INT FGameVariableList::MapIdentityOfName(const TCHAR* Name)
{
	// A name such as g07_Door gives 0 * 10 + 7 = 7, and one without a g and two digits gives -1.
	// The tests stop at the first mismatch, so a short name is not read past its end.
	if (!Name || (Name[0] != 'g' && Name[0] != 'G') || !appIsDigit(Name[1]) || !appIsDigit(Name[2])) return -1;
	return (Name[1] - '0') * 10 + (Name[2] - '0');
}

// The entries keep raw addresses inside Object, so they hold only while it lives, and the list
// must be built again for another object. Their order is that of the class's int properties, by
// which TakeValues and GiveValues match values to entries.
void FGameVariableList::Build(UObject* Object)
{
	Entries.clear();
	if (!Object) return;
	for (TFieldIterator<UIntProperty> It(Object->GetClass()); It; ++It)
	{
		UProperty* Property = static_cast<UProperty*>(*It);
		const INT Identity = MapIdentityOfName(Property->GetName());
		if (Identity < 0) continue;
		// Each array element gets an entry of its own: an offset of 100 with three elements gives
		// 100, 104 and 108.
		for (INT Element = 0; Element < Property->ElementCount; ++Element)
		{
			FGameVariable V;
			V.Address = reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Object) + Property->Offset + Element * sizeof(INT));
			V.MapIdentity = Identity;
			Entries.push_back(V);
		}
	}
}

// Bytes is a size in bytes, and a broken last value is dropped: 10 bytes hold two values. Entries
// beyond the count keep what they had.
void FGameVariableList::TakeValues(const INT* Values, INT Bytes)
{
	const size_t Count = Bytes > 0 ? static_cast<size_t>(Bytes) / sizeof(INT) : 0;
	for (size_t i = 0; i < Entries.size() && i < Count; ++i) Entries[i].Value = Values[i];
}

void FGameVariableList::GiveValues(INT* Values, INT Bytes) const
{
	const size_t Count = Bytes > 0 ? static_cast<size_t>(Bytes) / sizeof(INT) : 0;
	for (size_t i = 0; i < Entries.size() && i < Count; ++i) Values[i] = Entries[i].Value;
}

// A MapIdentity of -1 means every entry, here and in the two methods below. Only the list changes;
// the level sees it after WriteToObject.
void FGameVariableList::ZeroMap(INT MapIdentity)
{
	for (FGameVariable& V : Entries)
		if (MapIdentity == -1 || V.MapIdentity == MapIdentity) V.Value = 0;
}

void FGameVariableList::WriteToObject(INT MapIdentity) const
{
	for (const FGameVariable& V : Entries)
		if (MapIdentity == -1 || V.MapIdentity == MapIdentity) *V.Address = V.Value;
}

void FGameVariableList::ReadFromObject(INT MapIdentity)
{
	for (FGameVariable& V : Entries)
		if (MapIdentity == -1 || V.MapIdentity == MapIdentity) V.Value = *V.Address;
}

// --- The game flow ------------------------------------------------------------------------

FGameFlowBase::FGameFlowBase()
{
	// A virtual call from a constructor reaches this class's own Reset, as the base intends.
	FGameFlowBase::Reset(1);
}

FGameFlowBase::~FGameFlowBase() = default;

FFileManager* FGameFlowBase::Init()
{
	bHasFileManager = GFileManager != nullptr;
	return GFileManager;
}

// A Reset(0) keeps the engine, the viewport, State and SameMap, so that OnEvent can prepare a
// travel in the middle of its pass. CommandText is left alone in both cases.
void FGameFlowBase::Reset(UBOOL Full)
{
	if (Full)
	{
		State = 0;
		LastInputTime = 0.0;
		Engine = nullptr;
		FirstViewport = nullptr;
		RenderDevice = nullptr;
		bHasFileManager = 0;
		SameMap = 0;
		IntroPlayed = 0;
		LoadScreenFrames = 0;
	}
	StepValue = 0;
	ResetMapVariables = 1;
	LoadingSave = 0;
	ClearSkipKeys();
}

// A null engine leaves the remembered viewport and render device in place. An engine that has no
// viewport yet does not wipe FirstViewport either, which GetViewport uses as its fallback.
void FGameFlowBase::SetEngine(FGameFlowEngine* InEngine)
{
	Engine = InEngine;
	if (!Engine) return;
	RenderDevice = Engine->GetFlowRenderDevice();
	if (UViewport* Viewport = FirstViewportOf(Engine)) FirstViewport = Viewport;
}

UViewport* FGameFlowBase::GetViewport()
{
	if (UViewport* Viewport = FirstViewportOf(Engine)) return Viewport;
	return FirstViewport;
}

FEngineInput* FGameFlowBase::GetInput()
{
	UViewport* Viewport = GetViewport();
	return Viewport ? Viewport->GetEngineInput() : nullptr;
}

void FGameFlowBase::ClearSkipKeys()
{
	for (INT& Key : SkipKeys) Key = 0;
}

// Keys 13, 27 and 32 count on release: one check sees the key down and a later one sees it up. Key
// 18 counts as soon as it is down. The state lives in SkipKeys between calls, so it must be
// cleared before each new wait or an old press would skip it.
UBOOL FGameFlowBase::IsSkipRequested()
{
	UViewport* Viewport = GetViewport();
	if (!Viewport || !Viewport->Input) return 0;
	UBOOL Skip = 0;
	for (INT i = 0; i < 4; ++i)
	{
		const UBOOL Down = Viewport->IsKeyDown(SkipKeyCodes[i]);
		INT& Seen = SkipKeys[i + 1];
		if (SkipKeyCodes[i] == 18)
		{
			if (Down) Seen = 1;
			if (Seen) Skip = 1;
		}
		else if (Down)
			Seen = 1;
		else if (Seen)
			Skip = 1;
	}
	return Skip;
}

void FGameFlowBase::NoteInputTime(DOUBLE Seconds)
{
	// Zero stands for the present time.
	LastInputTime = Seconds == 0.0 ? appSeconds() : Seconds;
}

void FGameFlowBase::SetCommandText(const TCHAR* Text, UBOOL Append)
{
	const std::u16string Add = Text ? Text : TEXT("");
	if (Append) CommandText += Add;
	else CommandText = Add;
}

UBOOL FGameFlowBase::RunCommand(const TCHAR* Text)
{
	// A null Text runs the command already stored, as the campaign intro does.
	if (Text) CommandText = Text;
	UViewport* Viewport = FirstViewportOf(Engine);
	if (!Viewport) return 0;
	return Viewport->Exec(CommandText.c_str(), *GLog);
}

void FGameFlowBase::PrepareTravel(const TCHAR* Command)
{
	// Command may point into CommandText, as it does from OnEvent, so Reset must not change that
	// text.
	Reset(0);
	if (!Command) return;
	FString Map;
	appParseString(Command, TEXT("MAPNAME="), Map);
	const FString NewMap = appMapNameWithoutExtension(*MapNameOfText(*Map), appCatalogueMapExtension());
	const FString Current = appMapNameWithoutExtension(*MapNameOfText(Engine ? Engine->GetCurrentMapText() : TEXT("")), appCatalogueMapExtension());
	// An empty command means the same map. Otherwise the names are compared without case, options
	// or extension: "MAPNAME=g01?x" matches a current "G01#y". The length test keeps a command
	// without MAPNAME from matching an empty current name.
	SameMap = *Command == 0 || (NewMap.Len() && appStricmp(*NewMap, *Current) == 0);
	if (appParseFindKey(Command, TEXT("SAVEGAME=")))
	{
		LoadingSave = 1;
		// Keeps ApplyLevelVariables from zeroing this map's values when a save is loaded.
		ResetMapVariables = 0;
	}
}

void FGameFlowBase::PauseForLoading(UBOOL Menus)
{
	UViewport* Viewport = GetViewport();
	FEngineController* Controller = Viewport ? Viewport->GetController() : nullptr;
	// Without a controller nothing is paused, not even through the engine.
	if (!Controller) return;
	if (Engine) Engine->SetPlayersPaused(1);
	if (Menus) Controller->GameFlowSetPause(1);
}

// Steps count from 1 here but from 0 in SaveLoadStepValue; a step out of range gives 0. The values
// do not rise throughout: step 12 gives 0.1.
FLOAT FGameFlowBase::MapLoadStepValue(INT Step)
{
	static const FLOAT Values[12] = {0.05f, 0.275f, 0.55f, 0.65f, 0.71f, 0.75f, 0.825f, 0.84f, 0.9f, 0.92f, 0.975f, 0.1f};
	return Step >= 1 && Step <= 12 ? Values[Step - 1] : 0.0f;
}

FLOAT FGameFlowBase::SaveLoadStepValue(INT Step)
{
	static const FLOAT Values[11] = {0.3f, 0.32f, 0.35f, 0.38f, 0.55f, 0.58f, 0.7f, 0.85f, 0.9f, 0.975f, 1.0f};
	return Step >= 0 && Step <= 10 ? Values[Step] : 0.0f;
}

void FGameFlowBase::MapLoadStep(INT Step)
{
	if (!Engine) return;
	const FLOAT Value = MapLoadStepValue(Step);
	// With a save to load, the map fills the first 0.8 of the bar and SaveLoadStep the rest: map
	// step 3 draws 0.55 * 0.8 = 0.44, save step 4 draws 0.8 + 0.2 * 0.55 = 0.91.
	Engine->DrawMapLoadBar(LoadingSave ? Value * 0.8f : Value);
}

void FGameFlowBase::SaveLoadStep(INT Step)
{
	if (!Engine || !LoadingSave) return;
	Engine->DrawMapLoadBar(0.8f + 0.2f * SaveLoadStepValue(Step));
}

// Answers 0 when no video was opened, 1 when it ran to its end and 2 when a skip or a failed
// BeginFrame stopped it.
INT FGameFlowBase::PlayVideo(const TCHAR* Name, UBOOL Skippable, UBOOL FlagA, INT, INT, UBOOL FlagB)
{
	UViewport* Viewport = GetViewport();
	UCanvas* Canvas = Viewport ? dynamic_cast<UCanvas*>(Viewport->Canvas) : nullptr;
	// A video the catalogue names nowhere (an empty entry of the game's ini) is no file to open.
	if (!Viewport || !Canvas || !Name || !*Name) return 0;
	Canvas->VideoClose();
	// The flag is off while the video runs. Both breaks lead to the common end, which puts the old
	// value back.
	const UBOOL SavedDraw = Engine ? Engine->GetFirstDrawAfterLoad() : 0;
	if (Engine) Engine->SetFirstDrawAfterLoad(0);
	Canvas->VideoOpen(Name, FlagB, FlagA, 0);
	const UBOOL Opened = Canvas->Video != nullptr;
	UBOOL Stopped = 0;
	if (Opened)
	{
		// Cleared before the loop so that an earlier key press does not skip this video, and again
		// after it so that this press does not skip the next.
		ClearSkipKeys();
		Canvas->VideoPlay(0, 0, 0);
		while (Canvas->Video)
		{
			// The loop pumps the window's events so the window stays alive and the skip keys update.
			Viewport->UpdateInput(0);
			if (!Viewport->BeginFrame(nullptr, nullptr))
			{
				Stopped = 1;
				break;
			}
			if (Viewport->RenderDevice) Viewport->RenderDevice->UpdateVideo(Canvas);
			Viewport->EndFrame();
			if (Skippable && IsSkipRequested())
			{
				Stopped = 1;
				break;
			}
		}
		Viewport->UpdateInput(1);
		ClearSkipKeys();
		Canvas->VideoStop(0);
		ClearEngineFlag(Engine, GAMEFLOW_EngineFlagPresentPending);
	}
	Canvas->VideoClose();
	if (Engine) Engine->SetFirstDrawAfterLoad(SavedDraw);
	return Stopped ? 2 : (Opened ? 1 : 0);
}

INT FGameFlowBase::PlayVideoSkippable(const TCHAR* Name, UBOOL FlagA, INT Value)
{
	return PlayVideo(Name, 1, FlagA, Value, 0, 1);
}

INT FGameFlowBase::ShowImage(const TCHAR* Path, INT, INT, INT)
{
	UViewport* Viewport = GetViewport();
	UCanvas* Canvas = Viewport ? Cast<UCanvas>(Viewport->Canvas) : nullptr;
	if (!Canvas || !Viewport->RenderDevice || !Path) return 0;
	FTgaImage Image;
	FString Error;
	if (!appLoadTgaFile(Path, Image, Error))
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Picture %s not shown: %s"), Path, *Error);
		return 0;
	}
	UTexture* Texture = GameFlowScreenTexture();
	if (!Texture) return 0;
	std::vector<DWORD> Pixels;
	appCopyTgaToScreenTexture(Image, Pixels);
	TArray<BYTE>& Bytes = Texture->Mips(0).Data.Bytes;
	// The texel bytes of a pixel are blue, green, red, alpha: the little-endian form of 0xAARRGGBB.
	for (size_t i = 0; i < Pixels.size(); ++i)
	{
		BYTE* Texel = &Bytes(static_cast<INT>(i * 4));
		Texel[0] = static_cast<BYTE>(Pixels[i]);
		Texel[1] = static_cast<BYTE>(Pixels[i] >> 8);
		Texel[2] = static_cast<BYTE>(Pixels[i] >> 16);
		Texel[3] = static_cast<BYTE>(Pixels[i] >> 24);
	}
	// The same texture serves every picture, so the change is marked once the new texels are in
	// place.
	Texture->TextureFlags |= TF_Changed;
	FRenderInterface* RI = Viewport->RenderDevice->Lock(Viewport, nullptr, nullptr);
	if (!RI) return 0;
	const FLOAT W = static_cast<FLOAT>(TGA_ScreenAreaWidth), H = static_cast<FLOAT>(TGA_ScreenAreaHeight);
	Canvas->DrawTile(Texture, 0.0f, 0.0f, W, H, 0.0f, 0.0f, W, H, 0.0f, FPlane(1.0f, 1.0f, 1.0f, 1.0f), FPlane(0.0f, 0.0f, 0.0f, 0.0f));
	// The tile is flushed while the device is still locked; Unlock and Present come after.
	Canvas->Flush();
	Viewport->RenderDevice->Unlock(RI);
	Viewport->Present(1);
	HoldPicture(3.0f);
	return 1;
}

void FGameFlowBase::HoldPicture(FLOAT Seconds)
{
	appSleep(Seconds);
}

void FGameFlowBase::PlayMapVideo(const TCHAR* Suffix, INT& Answer)
{
	const FStartMap* Map = appStartMapList().GetCurrentMap();
	// Answer is the result of PlayVideo, so it is nonzero when the video was opened, even if it
	// was skipped.
	Answer = Map ? PlayVideo(*Map->GetMapVideo(Suffix, 1), 1, 1, 0, 0, 1) : 0;
}

// The order matters: Build makes the entries, the saved values fill them, and only then is the
// current map zeroed, or the saved values would overwrite the zeros. On a fresh travel to map 7
// its variables are written as 0 and those of other maps as saved.
void FGameFlowBase::ApplyLevelVariables()
{
	GameVariables.Build(Engine ? Engine->GetLevelGameObject() : nullptr);
	GameVariables.TakeValues(SavedValues, sizeof(SavedValues));
	if (ResetMapVariables)
	{
		const FStartMap* Map = appStartMapList().GetCurrentMap();
		if (Map && Map->Identity >= 0) GameVariables.ZeroMap(Map->Identity);
	}
	GameVariables.WriteToObject(-1);
}

void FGameFlowBase::OnEvent(INT S, const TCHAR* Text)
{
	// A state of 0 keeps the current one, so such a call just carries the flow on; a null Text
	// keeps the stored command.
	if (S != 0) State = S;
	if (Text) CommandText = Text;
	FStartMapList& Catalogue = appStartMapList();

	// One pass: a state that moves on falls through into the states listed after it.
	if (State == 1 || State == 3)
	{
		if (Engine && (Engine->GetFlowGameFlags() & GAMEFLOW_EngineFlagPlayIntro))
		{
			// The flag is cleared first, so the startup videos run once for each time it is set.
			ClearEngineFlag(Engine, GAMEFLOW_EngineFlagPlayIntro);
			State = GAMEFLOW_StartupVideos;
		}
	}
	if (State == GAMEFLOW_StartupVideos)
	{
		PlayVideo(*Catalogue.LogosVideo, 0, 1, 0, 0, 1);
		PlayVideo(*Catalogue.ESRBVideo, 0, 1, 0, 0, 1);
		PlayVideo(*Catalogue.SplashVideo, 1, 1, 0, 0, 1);
		if (UAudioSubsystem* Audio = Engine ? Engine->GetFlowAudio() : nullptr) Audio->LoadLevelSoundMap(TEXT("menu"));
		if (UViewport* Viewport = GetViewport())
			if (FEngineMenuInteraction* Menu = appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction)) Menu->MenuHookE(0);
		State = GAMEFLOW_Idle;
	}
	if (State == GAMEFLOW_LoadScreenCountdown)
	{
		// LevelReady sets the count to 2 further down, so counting starts with the next call. That
		// call lowers it to 1. The one after sets the loading value, lowers it to 0 and reaches
		// LoadedWaiting in the same pass, which draws the full bar and leaves -1. Later calls only
		// set the scene viewport.
		if (LoadScreenFrames == 1)
		{
			ForEachMenu(Engine, [](FEngineMenuInteraction& Menu) { Menu.SetLoadingValue(1); });
			State = GAMEFLOW_LoadedWaiting;
		}
		ClearEngineFlag(Engine, GAMEFLOW_EngineFlagPresentPending);
		--LoadScreenFrames;
	}
	if (State == GAMEFLOW_CampaignIntro)
	{
		// Makes MapIntro leave out the map's own intro once, since this video has just been shown.
		IntroPlayed = 1;
		PlayVideo(*Catalogue.IntroVideo, 1, 1, 0, 0, 1);
		RunCommand(nullptr);
		State = GAMEFLOW_Idle;
		return;
	}
	if (State == GAMEFLOW_MapLoadStarted)
	{
		PrepareTravel(CommandText.c_str());
		State = GAMEFLOW_MapLoadWaiting;
		PauseForLoading(1);
	}
	if (State == GAMEFLOW_MapLoaded)
	{
		const FStartMap* Map = Catalogue.GetCurrentMap();
		// A reload of the same map ends here, and a lock-step or multiplayer map is unpaused and
		// ends too. Otherwise the flow goes on to LevelReady in this pass, or waits for GameLoaded
		// when a save is to follow.
		if (SameMap)
		{
			SameMap = 0;
			State = GAMEFLOW_Idle;
		}
		else if ((Engine && Engine->IsLockStepSessionRunning()) || (Map && Map->Multiplayer))
		{
			if (Engine) Engine->SetPlayersPaused(0);
			State = GAMEFLOW_Idle;
			if (Engine && Engine->GetSessionReadyValue() != 0)
				if (UViewport* Viewport = FirstViewportOf(Engine))
					if (FEngineMenuInteraction* Menu = appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction)) Menu->ForwardToAllMenus(28, 0, 0);
		}
		else
		{
			PauseForLoading(0);
			State = LoadingSave ? GAMEFLOW_GameLoadWaiting : GAMEFLOW_LevelReady;
		}
	}
	if (State == GAMEFLOW_GameLoadStarted)
	{
		PrepareTravel(CommandText.c_str());
		State = GAMEFLOW_GameLoadWaiting;
	}
	if (State == GAMEFLOW_GameLoaded) State = LoadingSave ? GAMEFLOW_LevelReady : GAMEFLOW_Idle;
	if (State == GAMEFLOW_LevelReady)
	{
		PauseForLoading(1);
		LoadScreenFrames = 2;
		State = GAMEFLOW_LoadScreenCountdown;
		ApplyLevelVariables();
	}
	if (State == GAMEFLOW_LoadedWaiting)
	{
		UViewport* Viewport = GetViewport();
		if (LoadScreenFrames != 0)
		{
			if (Viewport && Viewport->RenderInterface) Viewport->RenderInterface->SetSceneViewport(Viewport->SizeX, Viewport->SizeY);
		}
		else
		{
			ClearEngineFlag(Engine, GAMEFLOW_EngineFlagPresentPending);
			if (Engine)
			{
				Engine->DrawLoadScreen(1);
				Engine->DrawMapLoadBar(1.0f);
			}
			--LoadScreenFrames;
		}
	}
	if (State == GAMEFLOW_ContinueAfterLoad)
	{
		// LoadingSave is read before it is cleared: a loaded save goes straight to Idle, without
		// the map's intro.
		State = LoadingSave ? GAMEFLOW_Idle : GAMEFLOW_MapIntro;
		LoadingSave = 0;
	}
	if (State == GAMEFLOW_MapIntro)
	{
		if (IntroPlayed)
			IntroPlayed = 0;
		else
		{
			INT Answer = 0;
			PlayMapVideo(TEXT("_intro.bik"), Answer);
			const FStartMap* Map = Catalogue.GetCurrentMap();
			if (Map && (Map->MapFlags & MAPFLAG_NoBriefing))
				if (UViewport* Viewport = GetViewport())
					if (FEngineMenuInteraction* Menu = appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction)) Menu->SetMenuPage(4);
		}
		State = GAMEFLOW_Idle;
	}
	if (State == GAMEFLOW_MapOutroRequest) State = GAMEFLOW_MapOutro;
	if (State == GAMEFLOW_MapOutro)
	{
		INT Answer = 0;
		PlayMapVideo(TEXT("_outro.bik"), Answer);
		// Paused only when an outro was really opened.
		if (Answer != 0 && Engine) Engine->SetPlayersPaused(1);
		State = GAMEFLOW_Idle;
	}
	if (State == GAMEFLOW_FinalVideo)
	{
		PlayVideo(*Catalogue.FinalVideo, 0, 1, 0, 0, 1);
		// The credits follow in the same pass; they can be skipped, the final video cannot.
		State = GAMEFLOW_Credits;
	}
	if (State == GAMEFLOW_Credits)
	{
		PlayVideo(*Catalogue.CreditsVideo, 1, 0, 0, 0, 0);
		State = GAMEFLOW_Idle;
	}
}

FGameFlow::FGameFlow()
{
	// The base constructor runs only the base's Reset, so these words must be zeroed here as well.
	for (INT& Word : ExtraWords) Word = 0;
}

void FGameFlow::Reset(UBOOL Full)
{
	FGameFlowBase::Reset(Full);
	for (INT& Word : ExtraWords) Word = 0;
}

void* FGameFlow::operator new(size_t Size)
{
	// Memory from appMalloc must go back through appFree, so these two operators belong together.
	return appMalloc(Size, TEXT("FGameFlow"));
}

void FGameFlow::operator delete(void* Ptr)
{
	appFree(Ptr);
}
