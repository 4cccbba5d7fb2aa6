#include "platform/dsound/DSoundRecording.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dsnd
{
	namespace
	{
		std::string Call(const char* Name, std::initializer_list<long long> Args)
		{
			std::string S = Name;
			S += "(";
			bool First = true;
			for (long long A : Args)
			{
				if (!First)
					S += ", ";
				S += std::to_string(A);
				First = false;
			}
			return S + ")";
		}

		std::string Vec(const Vector3& V)
		{
			char T[96];
			std::snprintf(T, sizeof T, "(%g, %g, %g)", static_cast<double>(V.x), static_cast<double>(V.y), static_cast<double>(V.z));
			return T;
		}

		class RecListener : public Listener3D
		{
		public:
			explicit RecListener(RecordingBackend& B) : m_B(B) {}
			HRESULT SetAllParameters(const Listener3DParams& P, DWORD Apply) override
			{
				m_B.Log.push_back("Listener.SetAllParameters(" + std::to_string(P.dwSize) + ", " + Vec(P.vPosition) + ", " +
					Vec(P.vVelocity) + ", " + Vec(P.vOrientFront) + ", " + Vec(P.vOrientTop) + ", " + std::to_string(Apply) + ")");
				if (P.dwSize != DS3DLISTENER_SIZE)
					return DSERR_INVALIDPARAM;
				m_B.Listener = P;
				if (Apply == DS3D_IMMEDIATE)
					m_B.Committed = P;
				else
					m_B.ListenerPending = true;
				return DS_OK;
			}
			HRESULT GetAllParameters(Listener3DParams& Out) override
			{
				Out = m_B.Committed;
				return DS_OK;
			}
			HRESULT SetDopplerFactor(float Factor, DWORD Apply) override
			{
				char T[64];
				std::snprintf(T, sizeof T, "Listener.SetDopplerFactor(%g, %u)", static_cast<double>(Factor), Apply);
				m_B.Log.push_back(T);
				m_B.Listener.flDopplerFactor = Factor;
				m_B.ListenerPending = Apply == DS3D_DEFERRED;
				if (Apply == DS3D_IMMEDIATE)
					m_B.Committed.flDopplerFactor = Factor;
				return DS_OK;
			}
			HRESULT CommitDeferredSettings() override
			{
				m_B.Log.push_back("Listener.CommitDeferredSettings()");
				if (m_B.ListenerPending)
					m_B.Committed = m_B.Listener;
				m_B.ListenerPending = false;
				return DS_OK;
			}

		private:
			RecordingBackend& m_B;
		};

		class RecBuffer : public SoundBuffer
		{
		public:
			RecBuffer(RecordingBackend& B, size_t Index) : m_B(B), m_Index(Index) {}
			~RecBuffer() override { State().Released = true; }
			RecordingBackend::BufferState& State() { return m_B.Buffers[m_Index]; }
			const char* Name() const { return m_B.Buffers[m_Index].Flags & DSBCAPS_PRIMARYBUFFER ? "Primary" : "Secondary"; }
			std::string N(const char* Op) const { return std::string(Name()) + "." + Op; }

			HRESULT QueryInterface(const Guid& Iid, void** Out) override
			{
				if (!Out)
					return DSERR_INVALIDPARAM;
				*Out = nullptr;
				const bool Primary = State().Flags & DSBCAPS_PRIMARYBUFFER;
				if (Primary && Iid == IID_IDirectSound3DListener8)
				{
					m_B.Log.push_back(N("QueryInterface(IID_IDirectSound3DListener8)"));
					*Out = static_cast<Listener3D*>(new RecListener(m_B));
					return DS_OK;
				}
				if (!Primary && Iid == IID_IDirectSoundBuffer8)
				{
					m_B.Log.push_back(N("QueryInterface(IID_IDirectSoundBuffer8)"));
					AddRef();
					*Out = static_cast<SoundBuffer*>(this);
					return DS_OK;
				}
				m_B.Log.push_back(N("QueryInterface(?)"));
				return DSERR_NOINTERFACE;
			}
			HRESULT SetFormat(const WaveFormat* F) override
			{
				m_B.Log.push_back(N("SetFormat") + Call("", {F ? F->wFormatTag : -1, F ? F->nChannels : -1,
					F ? static_cast<long long>(F->nSamplesPerSec) : -1, F ? F->wBitsPerSample : -1}));
				return F ? DS_OK : DSERR_INVALIDPARAM;
			}
			HRESULT Play(DWORD Reserved, DWORD Priority, DWORD Flags) override
			{
				m_B.Log.push_back(N("Play") + Call("", {Reserved, Priority, Flags}));
				State().Playing = true;
				State().Looping = Flags & DSBPLAY_LOOPING;
				return DS_OK;
			}
			HRESULT Stop() override
			{
				m_B.Log.push_back(N("Stop()"));
				State().Playing = false;
				return DS_OK;
			}
			HRESULT GetCurrentPosition(DWORD* Play, DWORD* Write) override
			{
				const RecordingBackend::BufferState& S = State();
				const DWORD Size = static_cast<DWORD>(S.Bytes.size());
				if (Play)
					*Play = S.Play;
				if (Write)
					*Write = Size ? (S.Play + (S.Playing ? m_B.WriteGap : 0)) % Size : 0;
				return DS_OK;
			}
			HRESULT Lock(DWORD Offset, DWORD Bytes, void** First, DWORD* FirstBytes, void** Second, DWORD* SecondBytes,
				DWORD Flags) override
			{
				m_B.Log.push_back(N("Lock") + Call("", {Offset, Bytes, Flags}));
				if (m_B.LoseLock)
				{
					m_B.LoseLock = false;
					return DSERR_BUFFERLOST;
				}
				std::vector<uint8_t>& Data = State().Bytes;
				const DWORD Size = static_cast<DWORD>(Data.size());
				if (Flags & DSBLOCK_ENTIREBUFFER)
				{
					Offset = 0;
					Bytes = Size;
				}
				if (!First || !FirstBytes || Offset >= Size || Bytes > Size || Size == 0)
					return DSERR_INVALIDPARAM;
				const DWORD Head = std::min(Bytes, Size - Offset);
				*First = Data.data() + Offset;
				*FirstBytes = Head;
				if (Second)
					*Second = Head < Bytes ? Data.data() : nullptr;
				if (SecondBytes)
					*SecondBytes = Bytes - Head;
				if (Head < Bytes && !Second)
					return DSERR_INVALIDPARAM;
				return DS_OK;
			}
			HRESULT Unlock(void*, DWORD FirstBytes, void*, DWORD SecondBytes) override
			{
				m_B.Log.push_back(N("Unlock") + Call("", {FirstBytes, SecondBytes}));
				return DS_OK;
			}
			HRESULT Restore() override
			{
				m_B.Log.push_back(N("Restore()"));
				return DS_OK;
			}
			HRESULT SetVolume(LONG V) override
			{
				m_B.Log.push_back(N("SetVolume") + Call("", {V}));
				State().Volume = V;
				return V < DSBVOLUME_MIN || V > DSBVOLUME_MAX ? DSERR_INVALIDPARAM : DS_OK;
			}
			HRESULT SetPan(LONG P) override
			{
				m_B.Log.push_back(N("SetPan") + Call("", {P}));
				State().Pan = P;
				return DS_OK;
			}
			HRESULT SetFrequency(DWORD F) override
			{
				m_B.Log.push_back(N("SetFrequency") + Call("", {F}));
				State().Frequency = F;
				return DS_OK;
			}

		private:
			RecordingBackend& m_B;
			size_t m_Index;
		};

		class RecDevice : public DirectSound
		{
		public:
			explicit RecDevice(RecordingBackend& B) : m_B(B) {}
			~RecDevice() override { m_B.Log.push_back("Device.Release()"); }
			HRESULT SetCooperativeLevel(void* Window, DWORD Level) override
			{
				m_B.Log.push_back(Call("Device.SetCooperativeLevel", {Window ? 1 : 0, Level}));
				return DS_OK;
			}
			HRESULT CreateSoundBuffer(const BufferDesc& D, SoundBuffer** Out, void*) override
			{
				m_B.Log.push_back(Call("Device.CreateSoundBuffer", {D.dwSize, D.dwFlags, D.dwBufferBytes}));
				if (!Out || D.dwSize != DSBUFFERDESC_SIZE)
					return DSERR_INVALIDPARAM;
				const bool Primary = D.dwFlags & DSBCAPS_PRIMARYBUFFER;
				if (!Primary && (!D.lpwfxFormat || D.dwBufferBytes == 0 || D.lpwfxFormat->nBlockAlign == 0 ||
									D.dwBufferBytes % D.lpwfxFormat->nBlockAlign != 0))
					return DSERR_INVALIDPARAM;
				RecordingBackend::BufferState S;
				S.Flags = D.dwFlags;
				S.Bytes.assign(Primary ? 0 : D.dwBufferBytes, 0xA5); // what a fresh buffer held is never silence
				S.Frequency = D.lpwfxFormat ? D.lpwfxFormat->nSamplesPerSec : 0;
				m_B.Buffers.push_back(S);
				*Out = new RecBuffer(m_B, m_B.Buffers.size() - 1);
				return DS_OK;
			}
			HRESULT GetSpeakerConfig(DWORD* Config) override
			{
				m_B.Log.push_back("Device.GetSpeakerConfig()");
				if (Config)
					*Config = DSSPEAKER_STEREO;
				return DS_OK;
			}

		private:
			RecordingBackend& m_B;
		};
	}

	HRESULT RecordingBackend::Create(bool WithEax, DirectSound** Out)
	{
		Log.push_back(WithEax ? "EaxDirectSoundCreate8()" : "DirectSoundCreate8()");
		if (Busy)
			return DSERR_ALLOCATED;
		if ((WithEax && !Eax) || NoDevice)
			return DSERR_NODRIVER;
		*Out = new RecDevice(*this);
		return DS_OK;
	}

	void RecordingBackend::Advance(DWORD Bytes)
	{
		for (BufferState& S : Buffers)
		{
			const DWORD Size = static_cast<DWORD>(S.Bytes.size());
			if (!S.Playing || S.Released || Size == 0)
				continue;
			const uint64_t Next = static_cast<uint64_t>(S.Play) + Bytes;
			if (S.Looping)
				S.Play = static_cast<DWORD>(Next % Size);
			else
			{
				S.Play = Next >= Size ? Size - 1 : static_cast<DWORD>(Next);
				S.Playing = Next < Size;
			}
		}
	}

	const std::vector<uint8_t>* RecordingBackend::SecondaryBytes() const
	{
		for (const BufferState& S : Buffers)
			if (!(S.Flags & DSBCAPS_PRIMARYBUFFER))
				return &S.Bytes;
		return nullptr;
	}

	bool LogHas(const std::vector<std::string>& Log, const std::string& Entry)
	{
		return std::find(Log.begin(), Log.end(), Entry) != Log.end();
	}
}
