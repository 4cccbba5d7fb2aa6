// Theme channels: one transition voice per channel, given a theme's parts one
// at a time at each part's near end, so that they follow without a gap; a
// theme played on a busy channel is queued and takes over at a part boundary.
#pragma once

#include "CThemes.h"

#include "sound/SndParameters.h"

#include <deque>
#include <memory>
#include <vector>

class CVoice;
class CTransitionVoice;
struct SndVoice;

constexpr uint32_t SND_C_THEME_NO_ENTRY = SND_C_NO_FORCED_PART;
constexpr SndReal SND_C_THEME_NOT_REPORTING = -2 * 0x10000;

enum SndThemeChannelState : int32_t
{
	SND_THEME_NEW = 1,
	SND_THEME_NEXT_PART = 2,	  // the next entry of the same theme
	SND_THEME_NEXT_THEME = 3,	  // the first entry of the queued theme
	SND_THEME_END_PART = 4,		  // the end part before the queued theme
	SND_THEME_FOLLOWING_ENTRY = 5, // the queued theme at the following entry
	SND_THEME_ENDED = 6,
};

struct CThemeInstance
{
	const SndTheme* Theme = nullptr;
	std::vector<SndResource*> List;
	SndResource* EndPart = nullptr;
	uint32_t Entry = 0;	 // the entry that sounds
	int32_t Handed = -1; // the last entry given to the voice
	uint32_t Forced = SND_C_THEME_NO_ENTRY;
	bool Retired = false;
	// The durations of the parts heard before the one that sounds (16.16 s);
	// SND_C_THEME_NOT_REPORTING once another theme or the end part took over.
	SndReal Position = 0;
};

class CThemeChannel
{
public:
	// A mixed channel plays its transition voice through the sound manager, into
	// its mixer; otherwise the voice is the channel's own, pulled by its owner.
	CThemeChannel(int32_t Id, const SndFormat& Format, bool Mixed = false) : m_lId(Id), m_Format(Format), m_bMixed(Mixed) {}
	~CThemeChannel();
	CThemeChannel(const CThemeChannel&) = delete;
	CThemeChannel& operator=(const CThemeChannel&) = delete;

	// Plays a theme on the channel, at once or after the one that plays: the instance, or null.
	CThemeInstance* Play(const SndTheme& Theme, const SndParameters& Params, uint32_t ForcedEntry);
	void Stop();
	CVoice* GetVoice() const { return m_pVoice; }
	int32_t GetState() const { return m_lState; }
	int32_t GetId() const { return m_lId; }
	CThemeInstance* GetCurrent() const { return m_pCurrent; }
	CThemeInstance* GetNext() const { return m_pNext; }
	bool Holds(const CThemeInstance* Instance) const;
	// Parts still to be given or heard: the state ends when the last part is
	// given, the voice when it has been heard.
	bool IsSounding() const;
	// Whether parts of the instance have been given to the voice and not yet heard.
	bool StillToHear(const CThemeInstance* Instance) const;
	bool Uses(const SndResource* Resource) const;
	// Where the instance has got to (16.16 s): the sounding one adds its voice's
	// place in the current part; -1.0 when the channel has no voice.
	SndReal GetPosition(const CThemeInstance* Instance) const;

	// The per-frame step: a pending fade-out starts once the outgoing theme has
	// no more time left than the fade takes.
	void Frame();
	bool IsFadePending() const { return m_bFadePending; }
	bool AreFadesApplied() const { return m_bFadesApplied; }

	// The engine-wide callbacks of transition voices lead here.
	static void InstallCallbacks();

private:
	static void OnPartNearEnd(intptr_t Channel);
	static void OnPartHeard(intptr_t Channel);
	bool Start(const SndParameters& Params);
	SndResource* Decide(int32_t& Code, uint32_t& Index);
	void PartEnded();
	void Retire(CThemeInstance* Instance);
	// Fades of the outgoing theme's masked tracks of a multitrack part, and their undoing.
	void StartFadeOut();
	void FadeMaskedTracks(SndReal Duration);
	void UndoFades(const SndTheme& Incoming);
	void FadeTrack(SndReal Level, SndReal Duration, int32_t Curve, uint32_t Track);
	SndReal TimeLeft() const;

	int32_t m_lId;
	SndFormat m_Format;
	int32_t m_lState = SND_THEME_NEW;
	bool m_bMixed;
	CVoice* m_pVoice = nullptr;
	SndVoice* m_pRecord = nullptr; // the sound manager's record of a mixed channel's voice
	CThemeInstance* m_pCurrent = nullptr;
	CThemeInstance* m_pNext = nullptr;
	SndResource* m_pPreviousPart = nullptr;
	SndResource* m_pCurrentPart = nullptr;
	std::vector<std::unique_ptr<CThemeInstance>> m_Instances;
	struct Queued
	{
		SndResource* Part;
		CThemeInstance* Instance;
		uint32_t Index; // its entry in the instance's list (past the list: the end part)
	};
	std::deque<Queued> m_Queued;
	bool m_bFadePending = false;
	bool m_bFadesApplied = false;
	const SndTheme* m_pFadedTheme = nullptr;
	uint32_t m_ulFadedChannel = 0; // the multitrack channel of the faded part
};

// The theme channels, newest first.
class CSndThemeManager
{
public:
	explicit CSndThemeManager(const SndFormat& Format, bool Mixed = false) : m_Format(Format), m_bMixed(Mixed)
	{
		CThemeChannel::InstallCallbacks();
	}

	// Plays a theme on the channel of that id (-1: a channel of its own), made
	// when there is none: the instance, or null. A theme the renderer would
	// play in hardware links to no playing theme, nor a theme to one playing so.
	CThemeInstance* Play(int32_t ChannelId, const SndTheme& Theme, const SndParameters& Params, bool Hardware);
	// Ends the instance's channel; an emptied channel goes.
	void Stop(CThemeInstance* Instance);
	CThemeChannel* FindChannel(int32_t ChannelId) const;
	CThemeChannel* ChannelOf(const CThemeInstance* Instance) const;
	size_t GetChannelCount() const { return m_Channels.size(); }
	// The per-frame step: channels whose last part has been heard go.
	void Frame();
	// Ends the channels whose themes are, or play, a resource about to be unloaded.
	void StopUsing(const SndResource* Resource);

private:
	SndFormat m_Format;
	bool m_bMixed;
	struct Entry
	{
		std::unique_ptr<CThemeChannel> Channel;
		bool Linkable;
	};
	std::deque<Entry> m_Channels;
};

// The flat layer's theme side (the manager it keeps mixes its channels through
// the sound manager). Playing a theme resource on a channel (-1: one of its
// own) gives its instance, or null; the instance is the tool voice of the
// theme row of voice operations.
struct SndVoiceOps;
void SND_fn_vInitThemes(const SndFormat& Output);
void SND_fn_vDesInitThemes();
void SND_fn_vStepThemes();
void SND_fn_vStopThemesUsing(const SndResource* Resource);
void* SND_fn_hPlayTheme(SndResource* Resource, int32_t Channel, const SndParameters* Params);
const SndVoiceOps* SND_fn_pstThemeOps();
