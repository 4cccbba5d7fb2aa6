// The voice of a synth resource: contact sounds made on the fly. Impacts ring
// a damped pulse (and an impact body), rolling and scraping loop a sound
// texture's sample at the contact speed; each excitation goes into the group
// of its material's resonators, and the sum leaves through pitch, gain and fader.
#pragma once

#include "CVoice.h"

#include "sound/SndParameters.h"

class CFaderTool;
class CGainTool;
class CGrainPlayerTool;
class CGroupMixerTool;
class CImpactBodyTool;
class CImpactPulseTool;
class CLowPassTool;
struct SndSynthMaterial;

// The kinds of excitation, as the synth request manager numbers them.
enum SndExcitationKind : uint32_t
{
	SND_EXCITATION_IMPACT = 0,
	SND_EXCITATION_ROLLING = 1,
	SND_EXCITATION_SCRAPING = 2,
};
constexpr uint32_t SND_C_EXCITATION_KINDS = 3;
// The caller's words of each kind, after the kind word.
constexpr uint32_t SND_C_EXCITATION_WORDS[SND_C_EXCITATION_KINDS] = {4, 5, 4};
constexpr uint32_t SND_C_EXCITATION_MAX_WORDS = 5;

class CSynthVoice : public CVoice
{
public:
	~CSynthVoice() override;

	void Pause() override;
	void Resume() override;
	void SetPosition(SndReal) override {}
	void Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback, void*) override;
	void SetFadeLevel(SndReal Level) override;
	SndReal GetPosition() override { return SND_C_REAL_UNKNOWN; }
	void GetGains(SndReal& Left, SndReal& Right) override;
	CTool* GetOutput() override;
	int32_t IsFinished() override;
	void SetParams(const SndParameters& Params) override;
	void GetFadeState(SndFadeState& Out) override;
	void SetFadeState(const SndFadeState& State) override;

	int32_t OpenSynthVoice();
	// Excitation words as the caller gave them (the kind word left off): 1, or 0 with the voice still usable.
	int32_t StartImpact(const uint32_t* Words);
	int32_t StartRolling(const uint32_t* Words);
	int32_t UpdateRolling(const uint32_t* Words);
	int32_t StartScraping(const uint32_t* Words);
	int32_t UpdateScraping(const uint32_t* Words);
	void StopExcitation(uint32_t Kind);
	SndReal GetExcitationPosition(uint32_t Kind);
	int32_t IsExcitationPlaying(uint32_t Kind);
	void RefreshFilters(uint32_t ResourceId);

	CImpactPulseTool* GetImpactPulse() const { return m_pImpactPulse; }
	CImpactBodyTool* GetImpactBody() const { return m_pImpactBody; }
	CGroupMixerTool* GetGroupMixer() const { return m_pGroupMixer; }
	CLowPassTool* GetLowPass() const { return m_pLowPass; }
	CGrainPlayerTool* GetPlayer(uint32_t Kind) const;
	int32_t GetImpactInput() const { return m_lImpactInput; }
	int32_t GetContactInput(uint32_t Kind) const;

private:
	const SndSynthMaterial* Material(uint32_t Key) const;
	// The player of rolling (with its low-pass when the resource asks for one) or scraping, made and connected.
	bool MakeContact(uint32_t Kind, uint32_t Texture, const SndSynthMaterial& M);
	int32_t UpdateContact(uint32_t Kind, const uint32_t* PlayerWords);
	void ReleaseTools();

	SndFormat m_SynthFormat = {};
	const struct SndSynthTable* m_pMaterials = nullptr;
	CTool* m_pPitch = nullptr;
	CGainTool* m_pGain = nullptr;
	CFaderTool* m_pFader = nullptr;
	CTool* m_pMixer = nullptr;
	CGroupMixerTool* m_pGroupMixer = nullptr;
	CImpactPulseTool* m_pImpactPulse = nullptr;
	CImpactBodyTool* m_pImpactBody = nullptr;
	CGrainPlayerTool* m_pRolling = nullptr;
	CGrainPlayerTool* m_pScraping = nullptr;
	CLowPassTool* m_pLowPass = nullptr;
	int32_t m_lImpactInput = -1; // impact pulse in the group mixer
	int32_t m_lBodyInput = -1; // impact body in the mixer
	int32_t m_lLowPassInput = -1; // low-pass in the group mixer
	int32_t m_lRollingOnLowPass = -1;
	int32_t m_lRollingInput = -1; // rolling player in the group mixer
	int32_t m_lScrapingInput = -1;
	int32_t m_lGroupMixerInput = -1, m_lMixerInput = -1, m_lPitchInput = -1, m_lGainInput = -1;
	int32_t m_lSurroundAngle = 0;
	SndPrivParameters m_Private = {};
};

// Makes the voice of a synth resource into the holder: 0, or -1 with nothing left.
int32_t CreateSynthVoice(CVoice** Holder, const SndFormat& Output, SndResource* Resource, const SndParameters* Params);
void ReleaseSynthVoice(CVoice** Holder);
