// The voice of a multitrack resource: one source split by the multitrack
// reader into a voice chain per track, each track through its channel fader,
// summed by a track mixer and sent through one pitch, gain and fader.
#pragma once

#include "CMultitrackReader.h"
#include "CVoice.h"

#include "sound/SndParameters.h"

class CFaderTool;
class CGainTool;
class CSourceTool;
class CVoiceChain;

// Owns its tools and releases them in the destructor. The tool pointers are null before the build
// and again after a failed open or switch, so GetOutput can return null.
class CMultiTrackVoice : public CSoftwareVoice
{
public:
	~CMultiTrackVoice() override;

	void Pause() override;
	void Resume() override;
	// A new position is ignored.
	void SetPosition(SndReal) override {}
	void Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback, void*) override;
	void SetFadeLevel(SndReal Level) override;
	SndReal GetPosition() override;
	void GetGains(SndReal& Left, SndReal& Right) override;
	CTool* GetOutput() override;
	void SetParams(const SndParameters& Params) override;
	void FadeTrack(SndReal Target, SndReal Duration, int32_t Curve, int32_t Track, int32_t Channel) override;
	void FadeTrackChannel(SndReal Target, SndReal Duration, int32_t Curve, int32_t Track, int32_t Channel) override;
	void GetFadeState(SndFadeState& Out) override;
	void SetFadeState(const SndFadeState& State) override;
	int32_t QueueSegment(const SndSourceDescriptor& Descriptor, SndResource* Resource) override;
	int32_t SwitchResource(const SndSourceDescriptor& Descriptor, SndResource* Resource) override;

	// Needs the format, source descriptor and resource set beforehand, as CreateMultiTrackVoice
	// does. Returns 1, or 0 with the tools released.
	int32_t OpenMultiTrackVoice(const SndParameters* Params);
	uint32_t GetTrackCount() const { return m_ulTracks; }
	uint32_t GetHighestRate() const { return m_ulHighestRate; }
	CVoiceChain* GetTrackChain(uint32_t Track) const { return Track < m_ulTracks ? m_pChains[Track] : nullptr; }
	CFaderTool* GetChannelFader(uint32_t Track) const { return Track < m_ulTracks ? m_pChannelFaders[Track] : nullptr; }

private:
	friend int32_t CreateMultiTrackVoice(CVoice**, const SndSourceDescriptor*, const SndFormat&, SndResource*,
		const SndParameters*);
	int32_t BuildMultiTrackVoice();
	void SetVoiceGains();
	void SizeTracks(uint32_t Tracks);
	bool TakeResource(SndResource* Resource);
	void ReleaseAll();

	int32_t m_lSurroundAngle = 0;
	CSourceTool* m_pSource = nullptr;
	// Takes the place of m_pSource at the next SwitchResource.
	CSourceTool* m_pNextSource = nullptr;
	CMultitrackReader* m_pReader = nullptr;
	CTool* m_pPitch = nullptr;
	CTool* m_pMixer = nullptr;
	CGainTool* m_pGain = nullptr;
	CFaderTool* m_pFader = nullptr;
	// Slots at or past m_ulTracks can still hold tools after a switch to fewer tracks; they are
	// reused if the count grows again.
	CFaderTool* m_pChannelFaders[SND_C_MULTITRACK_MAX_TRACKS] = {};
	CVoiceChain* m_pChains[SND_C_MULTITRACK_MAX_TRACKS] = {};
	// Ids returned by ConnectInput, needed to disconnect; -1 means not connected.
	int32_t m_lReaderInput = -1, m_lPitchInput = -1, m_lGainInput = -1, m_lFaderInput = -1;
	// These arrays have no initial values: SizeTracks fills an entry when its track joins, so
	// entries at or past m_ulTracks must not be read before that.
	int32_t m_lMixerInputs[SND_C_MULTITRACK_MAX_TRACKS];
	int32_t m_lChannelFaderInputs[SND_C_MULTITRACK_MAX_TRACKS];
	int32_t m_lChainInputs[SND_C_MULTITRACK_MAX_TRACKS];
	// True until the build has given the track its starting levels; a later switch then leaves
	// them alone.
	bool m_bLevelPending[SND_C_MULTITRACK_MAX_TRACKS];
	uint32_t m_ulTracks = 0;
	// The rate at which the tracks are mixed.
	uint32_t m_ulHighestRate = 0;
	uint32_t m_ulChannel = 0;
	SndPrivParameters m_Private = {};
};

// Makes the voice of a multitrack resource of 2 to 8 tracks into the holder: 0, or -1 with nothing left.
int32_t CreateMultiTrackVoice(CVoice** Holder, const SndSourceDescriptor* Descriptor, const SndFormat& Format,
	SndResource* Resource, const SndParameters* Params);
