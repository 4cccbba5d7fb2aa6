// The game engine's travel: a URL resolved through link files and the
// special options into a map load, the entry level, or a clear refusal.
#include "engine/Session/GameEngine.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/StartMap.h"
#include "engine/Session/EngineLevel.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManager.h"
#include "core/System/Localization.h"

namespace
{
	// The engine's localised message, or its built-in text where the
	// localisation has none: a refusal is never silent.
	FString EngineMessage(const TCHAR* Key, const TCHAR* Argument)
	{
		struct FFallback { const TCHAR* Key; const TCHAR* Text; };
		static const FFallback Fallbacks[] = {
			{TEXT("InvalidLink"), TEXT("Invalid link file: %s")},
			{TEXT("InvalidUrl"), TEXT("Invalid URL: %s")},
			{TEXT("ServerOpen"), TEXT("A server cannot open a network URL")},
			{TEXT("ConnectionFailed"), TEXT("Connection failed")},
		};
		FString Text = Localize(TEXT("Errors"), Key, TEXT("Engine"));
		if (Text.IsEmpty() || Text.InStr(TEXT("<?")) == 0)
			for (const FFallback& F : Fallbacks)
				if (appStricmp(F.Key, Key) == 0) Text = F.Text;
		if (Argument) Text = Text.Replace(TEXT("%s"), Argument);
		return Text;
	}

	UBOOL EndsWithNoCase(const FString& Text, const TCHAR* End)
	{
		const INT EndLen = appStrlen(End);
		return Text.Len() >= EndLen && appStricmp(*Text.Right(EndLen), End) == 0;
	}
}

UBOOL UGameEngine::Browse(const FURL& InURL, FString& Error)
{
	Error.Empty();
	FURL URL = InURL;

	if (EndsWithNoCase(URL.Map, FURL::LinkFileExtension()))
	{
		// Link files are read only from the data folder and may only lead to a game URL; an empty
		// Server would otherwise stand for the default map. The file is read afresh at every travel.
		FString Server;
		const FString LinkFile = appGameDataFolder() + URL.Map;
		FConfigFile Link;
		if (appIsPlainName(*URL.Map) && GFileManager && GFileManager->FileSize(*LinkFile) >= 0) Link.Read(*LinkFile, GFileManager);
		FConfigSection* Section = Link.Find(FString(TEXT("Link")));
		const FString* Value = Section ? Section->Find(FString(TEXT("Server"))) : nullptr;
		if (Value) Server = *Value;
		const UBOOL Readable = Server.Len() > 0;
		const FURL Linked(nullptr, *Server, TRAVEL_Absolute);
		if (!Readable || !Linked.Valid || !Linked.UsesDefaultProtocol())
		{
			Error = EngineMessage(TEXT("InvalidLink"), *URL.Map);
			return 0;
		}
		URL = Linked;
	}
	if (!URL.Valid)
	{
		Error = EngineMessage(TEXT("InvalidUrl"), *URL.ToString());
		return 0;
	}
	if (URL.HasOption(TEXT("failed")) || URL.HasOption(TEXT("entry")))
	{
		if (!GEntry)
		{
			Error = EngineMessage(TEXT("ConnectionFailed"), nullptr);
			return 0;
		}
		GLevel = GEntry;
		GEntry->GetLevelInfo().EngineState = ENGINESTATE_Normal;
		if (Client)
			for (INT i = 0; i < Client->Viewports.Num(); ++i) SpawnPlayActor(Client->Viewports(i), 0, 1);
		if (Audio) Audio->SetViewport(Audio->GetViewport());
		if (URL.HasOption(TEXT("failed"))) SetProgress(*EngineMessage(TEXT("ConnectionFailed"), nullptr), TEXT(""), 6.0f);
		return 1;
	}
	if (URL.HasOption(TEXT("restart"))) URL = LastURL;
	if (URL.UsesDefaultProtocol() && URL.Host.IsEmpty())
	{
		// A map is named relative to the maps folder: no absolute path, no "..".
		if (!appIsSafeRelativeName(*URL.Map))
		{
			Error = EngineMessage(TEXT("InvalidUrl"), *URL.ToString());
			return 0;
		}
		return LoadMap(URL, Error) != nullptr;
	}
	if (URL.UsesDefaultProtocol())
	{
		if (GIsClient) return 0;
		Error = EngineMessage(TEXT("ServerOpen"), nullptr);
		return 0;
	}
	Error = EngineMessage(TEXT("InvalidUrl"), *URL.ToString());
	if (GLog) GLog->Logf(NAME_Warning, TEXT("Travel to %s refused: only game addresses are followed"), *URL.ToString());
	return 0;
}
