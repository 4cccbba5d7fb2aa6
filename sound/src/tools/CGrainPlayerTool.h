// A sound texture's sample played in a loop while something rolls or slides:
// its pitch follows the contact speed (with a little random variation) and
// its level rises with the speed up to the synth's maximum.
#pragma once

#include "CTool.h"
#include "sound/SndParameters.h"

#include <cstdint>

class CVoice;

class CGrainPlayerTool : public CTool
{
public:
	~CGrainPlayerTool() override;

	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	SndReal GetPosition() override;
	int32_t IsFinished() override { return !m_lPlaying; }
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	// Excitation words: material key, sound texture id, unused, contact speed (float).
	void Start(float GainDb, const uint32_t* Excitation);
	void Update(float GainDb, const uint32_t* Excitation);
	void Stop();
	void PauseAll();
	void ResumeAll();

	int32_t Open(uint32_t Texture, float MaximumSpeed);
	bool IsSilent() const { return m_lSilent != 0; }
	const SndParameters& GetParams() const { return m_Params; }
	CVoice* GetVoice() const { return m_pVoice; }

private:
	// A new voice for the texture's sample; the old one goes.
	bool UseTexture(uint32_t Texture);

	int32_t m_lSilent = 0;
	int32_t m_lPlaying = 0;
	int32_t m_lPosition = 0;
	CVoice* m_pVoice = nullptr;
	CTool* m_pVoiceOutput = nullptr;
	int32_t m_lTexture = -2;
	float m_fSpeedFactor = 0.f;
	float m_fMaximumSpeed = 0.f;
	SndParameters m_Params = {};
};

// The texture must have a sample resource and a reference speed.
int32_t CreateGrainPlayerTool(CTool** Holder, const SndFormat& Format, uint32_t Texture, float MaximumSpeed);
