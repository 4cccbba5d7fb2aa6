// The recording device of tests: buffers are byte arrays, every call is logged
// with its arguments, and the play cursors of playing buffers move only when
// the test advances the virtual clock.
#pragma once

#include "platform/dsound/DSoundLayer.h"

#include <string>
#include <vector>

namespace dsnd
{
	class RecordingBackend : public Backend
	{
	public:
		HRESULT Create(bool WithEax, DirectSound** Out) override;

		// Moves the play cursor of every playing buffer by Bytes (wrapping when looping).
		void Advance(DWORD Bytes);
		// Bytes between the play and the write cursor of the playing buffers.
		void SetWriteGap(DWORD Bytes) { WriteGap = Bytes; }
		// The next Lock of a secondary buffer answers that the buffer was lost.
		void LoseNextLock() { LoseLock = true; }
		// The bytes of the first secondary buffer made (empty when none).
		const std::vector<uint8_t>* SecondaryBytes() const;
		const Listener3DParams& LastListener() const { return Listener; }
		const Listener3DParams& CommittedListener() const { return Committed; }

		std::vector<std::string> Log;
		bool NoDevice = false; // the plain entry fails too
		bool Busy = false; // both entries find the device held by another program
		bool Eax = false; // the reverb-capable entry answers
		DWORD WriteGap = 0;
		bool LoseLock = false;
		// Play answers that the 3D algorithm asked for is missing (a success).
		bool NoVirtualization = false;
		// Every call whose log entry starts with this fails with FailResult (empty: none).
		std::string FailCall;
		HRESULT FailResult = DSERR_GENERIC;
		// Whether the device made last came from the reverb-capable entry; its 3D
		// buffers then sit in hardware and have the reverb's property set.
		bool EaxDevice = false;

		// State the recording objects keep here so the test can read it after release.
		struct BufferState
		{
			DWORD Flags = 0;
			std::vector<uint8_t> Bytes;
			DWORD Play = 0;
			bool Playing = false;
			bool Looping = false;
			LONG Volume = 0;
			LONG Pan = 0;
			DWORD Frequency = 0;
			bool Released = false;
			DWORD Mode = 0; // DS3DMODE_NORMAL until set
			Vector3 Position = {};
			Vector3 Velocity = {};
			float MinDistance = 1.0f;
			float MaxDistance = 1.0e9f;
			LONG Room = 0;
			EaxObstruction Obstruction = {};
			EaxOcclusion Occlusion = {};
		};
		std::vector<BufferState> Buffers;
		// The listener reverb last set, and every set in order; what QuerySupport
		// answers for property 1 of both reverb sets.
		EaxListenerProperties Reverb = {};
		std::vector<EaxListenerProperties> ReverbSets;
		DWORD EaxSupport = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
		Listener3DParams Listener = {};
		Listener3DParams Committed = {};
		bool ListenerPending = false;
		float Doppler = 1.0f;
	};

	// "Name(arg, arg)" as the log writes calls.
	bool LogHas(const std::vector<std::string>& Log, const std::string& Call);
}
