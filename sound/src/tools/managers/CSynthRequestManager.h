// Turns the excitations that synthesised sound objects ask for (impacts,
// rolling and scraping contacts) into synth requests on synth voices of the
// sound manager. Requests made under one object key share one voice: a new
// excitation of a kind the key already plays supersedes the old request and
// re-excites that voice; another kind is added to it.
#pragma once

#include "CSoundManager.h"
#include "CSynthVoice.h"

#include <cstdint>

struct SndSynthGroup;

struct SndSynthRequest
{
	uint32_t Stopping; // a stop of its excitation was asked while the voice lives on
	uint32_t Released; // it no longer owns its voice
	uint32_t Kind;
	intptr_t Key;
	SndVoice* Voice; // null once released
	SndSynthGroup* Group;
	SndResource* Resource;
	SndSynthRequest* Next; // the request list
	SndSynthRequest* Previous;
	SndSynthRequest* NextMember; // the group's members, newest first
	SndSynthRequest* PreviousMember;
};

// The requests of one object key.
struct SndSynthGroup
{
	SndSynthRequest* Head;
	SndSynthRequest* Tail;
	uint32_t Count;
	intptr_t Key;
	SndSynthGroup* Next;
	SndSynthGroup* Previous;
};

class CSynthRequestManager
{
public:
	CSynthRequestManager() = default;
	CSynthRequestManager(const CSynthRequestManager&) = delete;
	CSynthRequestManager& operator=(const CSynthRequestManager&) = delete;

	// The caller's excitation words (four for an impact or scraping, five for rolling): the request, or null.
	SndSynthRequest* RequestImpact(intptr_t Key, SndResource* Resource, const SndParameters* Params, const uint32_t* Words,
		int32_t Priority, uint32_t Cut);
	SndSynthRequest* RequestRolling(intptr_t Key, SndResource* Resource, const SndParameters* Params, const uint32_t* Words,
		int32_t Priority, uint32_t Cut);
	SndSynthRequest* RequestScraping(intptr_t Key, SndResource* Resource, const SndParameters* Params, const uint32_t* Words,
		int32_t Priority, uint32_t Cut);
	// Excitation data: the kind word, then the caller's words.
	SndSynthRequest* StartRequest(intptr_t Key, SndResource* Resource, const SndParameters* Params, const uint32_t* Data,
		int32_t Priority, uint32_t Cut);

	// A request these answer 0 for is destroyed.
	int32_t IsImpactActive(SndSynthRequest* Request) { return IsActive(Request, SND_EXCITATION_IMPACT); }
	int32_t IsRollingActive(SndSynthRequest* Request) { return IsActive(Request, SND_EXCITATION_ROLLING); }
	int32_t IsScrapingActive(SndSynthRequest* Request) { return IsActive(Request, SND_EXCITATION_SCRAPING); }
	int32_t UpdateRequest(SndSynthRequest* Request, const SndParameters* Params);
	int32_t UpdateRollingRequest(SndSynthRequest* Request, const uint32_t* Words)
	{
		return UpdateContact(Request, Words, SND_EXCITATION_ROLLING);
	}
	int32_t UpdateScrapingRequest(SndSynthRequest* Request, const uint32_t* Words)
	{
		return UpdateContact(Request, Words, SND_EXCITATION_SCRAPING);
	}
	void StopRequest(SndSynthRequest* Request);
	// 1 while the voice lives on (the request stays), 0 once the request is destroyed.
	int32_t StopImpactRequest(SndSynthRequest* Request) { return StopExcitation(Request, SND_EXCITATION_IMPACT); }
	int32_t StopRollingRequest(SndSynthRequest* Request) { return StopExcitation(Request, SND_EXCITATION_ROLLING); }
	int32_t StopScrapingRequest(SndSynthRequest* Request) { return StopExcitation(Request, SND_EXCITATION_SCRAPING); }
	// 1 when the request was destroyed (also for none), 0 while its voice plays.
	int32_t ReleaseIfSilent(SndSynthRequest* Request);
	void PauseRequest(SndSynthRequest* Request);
	void ResumeRequest(SndSynthRequest* Request);
	SndReal GetRequestPosition(SndSynthRequest* Request, uint32_t Kind);
	void StopRequestsOfResource(const SndResource* Resource);
	void DestroyAllRequests();
	void SetValueOnAll(uint32_t Value);

	// The play dispatch's questions about synth resources.
	bool LoadSynthResource(const SndBankSample* FileRecord, SndResource* Resource, const uint8_t* Extra, uint32_t ExtraSize);
	int32_t GetSynthLoopMode(const SndResource* Resource);
	void GetSynthRequirements(const SndResource* Resource, uint32_t* Requirements);
	SndReal GetSynthDuration(const SndResource*) { return SND_C_REAL_UNKNOWN; }
	void TickSynthRequests() {}

	uint32_t GetRequestCount() const { return m_ulCount; }
	uint32_t GetGroupCount() const { return m_ulGroups; }
	SndSynthRequest* GetFirstRequest() const { return m_pHead; }
	// Whether the handle names a request of the list: a handle whose request was destroyed does not.
	bool IsKnown(const SndSynthRequest* Request) const;

private:
	int32_t IsActive(SndSynthRequest* Request, uint32_t Kind);
	int32_t UpdateContact(SndSynthRequest* Request, const uint32_t* Words, uint32_t Kind);
	int32_t StopExcitation(SndSynthRequest* Request, uint32_t Kind);
	SndSynthRequest* Request(intptr_t Key, SndResource* Resource, const SndParameters* Params, uint32_t Kind,
		const uint32_t* Words, int32_t Priority, uint32_t Cut);
	bool JoinGroup(SndSynthRequest* Request);
	bool IsGroupLead(const SndSynthRequest* Request) const;
	void MarkKeyReleased(intptr_t Key);
	bool VoiceHeld(const SndVoice* Voice) const;
	void Destroy(SndSynthRequest* Request);

	SndSynthRequest* m_pHead = nullptr;
	SndSynthRequest* m_pTail = nullptr;
	uint32_t m_ulCount = 0;
	SndSynthGroup* m_pFirstGroup = nullptr;
	SndSynthGroup* m_pLastGroup = nullptr;
	uint32_t m_ulGroups = 0;
};

// The engine's one synth request manager.
CSynthRequestManager& GetSynthRequestManager();
