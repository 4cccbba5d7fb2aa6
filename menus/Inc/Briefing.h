#pragma once
// The briefing at the start of a mission ("P_Briefing" of "briefing_PC"): up
// to seven characters brief the player in turn, each with a text and a spoken
// line; the characters follow each other on their own while their lines play,
// the player may pick one from the list, and the loadout button opens the
// loadout, whose acceptance ends the briefing. The game is paused meanwhile.
#include "menus/Loadout.h"
#include "menus/MenuEventHandler.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class CInGameMenusManager;

namespace tarsk {
class Element;
class InteractiveElement;
class ListInstance;
class Page;
class PackageVortan;
} // namespace tarsk

// Where the briefing's characters come from: the map's ini or the system's,
// their texts, and their spoken lines. The game answers it from the mission
// catalogue, the ini files, the localisation and the audio.
class FBriefingSource
{
public:
	virtual ~FBriefingSource() = default;
	// Character Index (0..6) of the map: false when its name key is missing.
	virtual bool ReadCharacter(const FString& MapName, INT Index, FString& Name, FString& Speech) const = 0;
	// The character's briefing text; empty when the map has no localisation file.
	virtual FString CharacterText(const FString& MapName, const FString& Name) const = 0;
	// The spoken line's length in seconds; below 0 when there is no such sound.
	virtual FLOAT SpeechDuration(const FString& Speech) const = 0;
	// Every briefing line stops, then this one plays at the player.
	virtual void PlaySpeech(const FString& Speech) = 0;
	virtual void StopSpeech() = 0;
};

class FGameBriefingSource : public FBriefingSource
{
public:
	explicit FGameBriefingSource(CInGameMenusManager* InManager) : Manager(InManager) {}
	bool ReadCharacter(const FString& MapName, INT Index, FString& Name, FString& Speech) const override;
	FString CharacterText(const FString& MapName, const FString& Name) const override;
	FLOAT SpeechDuration(const FString& Speech) const override;
	void PlaySpeech(const FString& Speech) override;
	void StopSpeech() override;
	CInGameMenusManager* Manager;
};

// One character of the briefing.
struct FBriefingCharacter
{
	FString Name, Text, Speech;
	// Below 0 without a spoken line: the character then stays until the player moves on.
	FLOAT Duration = -1.0f;
	FLOAT Elapsed = 0.0f;
};

enum
{
	BRIEFING_Characters = 7,
	BRIEFING_VisibleRows = 6,
	// The page's frame from which the characters start.
	BRIEFING_StartFrame = 10,
};

class CBriefing : public CMenuBase, public ILoadOutListener
{
public:
	explicit CBriefing(CInGameMenusManager* InManager);
	~CBriefing() override;

	static bool Create(CBriefing*& Holder, CInGameMenusManager* InManager);
	static void Destroy(CBriefing*& Holder);

	bool Init();
	void Show(bool bShow, const FString& Name);
	void Shutdown();

	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnKeyDown(tarsk::InteractiveElement* Control, int Key) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	void OnLoadOutAccepted() override { bLoadOutAccepted = true; }

	bool IsShown() const;

	CInGameMenusManager* Manager;
	FGameBriefingSource GameSource;
	// The game's unless a test puts its own.
	FBriefingSource* Source;
	bool bInitialised = false;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::ListInstance* Characters = nullptr;
	tarsk::Element* Text = nullptr;
	FString MapName;
	CLoadOut* LoadOut = nullptr;
	TArray<FBriefingCharacter> Records;
	bool bFirstUpdate = false;
	bool bLoadOutAccepted = false;
	bool bAutoPlay = false;
	INT Current = -1;

private:
	void FillCharacters();
	void ShowCharacter();
	// The record of the row, none for a row that is not there.
	FBriefingCharacter* RecordOfRow(INT Row);
};
