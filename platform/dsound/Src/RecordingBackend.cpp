/*
 * Stands in for a DirectSound device by writing calls as text to a shared log and keeping the
 * state they set, with no sound played. Create hands out a device, the device makes buffers, and a
 * buffer's QueryInterface hands out the listener, 3D control or property set. These objects hold a
 * reference to one RecordingBackend and write to it even from destructors, so it must outlive
 * them. Tests steer results through fields such as FailCall, LoseLock and Busy, move playback with
 * Advance, then read the log and the recorded state.
 */
#include "platform/dsound/DSoundRecording.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dsnd
{
	namespace
	{
		// Builds one log entry: Call("Device.X", {1, 2}) gives "Device.X(1, 2)", and an empty list
		// gives "()". Tests compare this text, so a change in spacing or separators breaks their
		// expected entries.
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
			// Three %g floats take at most about 12 characters each, so 96 bytes hold them with
			// the punctuation and no truncation.
			char T[96];
			std::snprintf(T, sizeof T, "(%g, %g, %g)", static_cast<double>(V.x), static_cast<double>(V.y), static_cast<double>(V.z));
			return T;
		}

		// Works on two copies in the backend: Listener takes each accepted setting at once, while
		// Committed holds what is in effect. A deferred setting reaches Committed only through
		// CommitDeferredSettings.
		class RecListener : public Listener3D
		{
		public:
			explicit RecListener(RecordingBackend& B) : m_B(B) {}
			HRESULT SetAllParameters(const Listener3DParams& P, DWORD Apply) override
			{
				m_B.Log.push_back("Listener.SetAllParameters(" + std::to_string(P.dwSize) + ", " + Vec(P.vPosition) + ", " +
					Vec(P.vVelocity) + ", " + Vec(P.vOrientFront) + ", " + Vec(P.vOrientTop) + ", " + std::to_string(Apply) + ")");
				// A wrong dwSize is still logged, but neither copy of the parameters changes.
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
				// Reads the committed copy, so a deferred change stays invisible here until it is
				// committed.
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
				// The whole block is copied, so several deferred changes take effect together.
				// With nothing pending, the call is logged and Committed keeps its values.
				if (m_B.ListenerPending)
					m_B.Committed = m_B.Listener;
				m_B.ListenerPending = false;
				return DS_OK;
			}

		private:
			RecordingBackend& m_B;
		};

		// The float counterpart of Call, without a name: {1, 2.5, 0} gives "(1, 2.5, 0)". %g drops
		// trailing zeros and keeps six significant digits.
		std::string Floats(std::initializer_list<float> Args)
		{
			std::string S = "(";
			bool First = true;
			for (float A : Args)
			{
				char T[32];
				std::snprintf(T, sizeof T, "%s%g", First ? "" : ", ", static_cast<double>(A));
				S += T;
				First = false;
			}
			return S + ")";
		}

		// Logs a call; the test's chosen failure answers it in place of Ok.
		HRESULT Logged(RecordingBackend& B, const std::string& Entry, HRESULT Ok = DS_OK)
		{
			B.Log.push_back(Entry);
			// FailCall is matched as a prefix, so "Secondary.Lock" catches that call whatever its
			// arguments, while plain "Secondary" also catches the Secondary3D and SecondaryEax
			// entries. It keeps matching until the test changes it. Calls that push to Log
			// directly can't be failed this way.
			if (!B.FailCall.empty() && Entry.compare(0, B.FailCall.size(), B.FailCall) == 0)
				return B.FailResult;
			return Ok;
		}

		// The 3D control and the property set of a secondary buffer, each holding
		// a reference to the buffer they steer.
		class RecBuffer3D : public Buffer3D
		{
		public:
			RecBuffer3D(RecordingBackend& B, size_t Index, SoundBuffer* Owner) : m_B(B), m_Index(Index), m_Owner(Owner)
			{
				// The reference keeps the buffer alive while this control exists, even if the
				// caller has already released the buffer itself.
				m_Owner->AddRef();
			}
			~RecBuffer3D() override { m_Owner->Release(); }
			// Looked up by index on each use, because Buffers grows with every new buffer and a
			// kept pointer into it could dangle.
			RecordingBackend::BufferState& State() { return m_B.Buffers[m_Index]; }
			HRESULT SetPosition(float X, float Y, float Z, DWORD Apply) override
			{
				// Stored at once whatever Apply says; Apply only shows up in the log. The value is
				// also kept when the log step answers with the chosen failure, unlike in SetMode.
				State().Position = {X, Y, Z};
				return Logged(m_B, "Secondary3D.SetPosition" + Floats({X, Y, Z}) + " " + std::to_string(Apply));
			}
			HRESULT SetMinDistance(float D, DWORD Apply) override
			{
				State().MinDistance = D;
				return Logged(m_B, "Secondary3D.SetMinDistance" + Floats({D}) + " " + std::to_string(Apply));
			}
			HRESULT SetMaxDistance(float D, DWORD Apply) override
			{
				State().MaxDistance = D;
				return Logged(m_B, "Secondary3D.SetMaxDistance" + Floats({D}) + " " + std::to_string(Apply));
			}
			HRESULT SetVelocity(float X, float Y, float Z, DWORD Apply) override
			{
				State().Velocity = {X, Y, Z};
				return Logged(m_B, "Secondary3D.SetVelocity" + Floats({X, Y, Z}) + " " + std::to_string(Apply));
			}
			HRESULT SetMode(DWORD Mode, DWORD Apply) override
			{
				const HRESULT R = Logged(m_B, Call("Secondary3D.SetMode", {Mode, Apply}));
				// A refused mode change leaves the old mode in place, so a test can check how the
				// caller copes with it.
				if (!Failed(R))
					State().Mode = Mode;
				return R;
			}

		private:
			RecordingBackend& m_B;
			size_t m_Index;
			SoundBuffer* m_Owner;
		};

		class RecPropertySet : public PropertySet
		{
		public:
			RecPropertySet(RecordingBackend& B, size_t Index, SoundBuffer* Owner) : m_B(B), m_Index(Index), m_Owner(Owner)
			{
				m_Owner->AddRef();
			}
			~RecPropertySet() override { m_Owner->Release(); }
			// Picks the property by set, id and exact data size. Null data or a size that doesn't
			// match falls through to the "?" entry at the end, which answers DSERR_INVALIDPARAM.
			HRESULT Set(const Guid& Set, DWORD Id, void*, DWORD, const void* Data, DWORD Bytes) override
			{
				RecordingBackend::BufferState& S = m_B.Buffers[m_Index];
				const bool Buffer = Set == DSPROPSETID_EAX30_BufferProperties;
				if (Buffer && Id == DSPROPERTY_EAXBUFFER_ROOM && Data && Bytes == 4)
				{
					std::memcpy(&S.Room, Data, 4);
					return Logged(m_B, Call("SecondaryEax.Set(Room)", {S.Room}));
				}
				if (Buffer && Id == DSPROPERTY_EAXBUFFER_OBSTRUCTIONPARAMETERS && Data && Bytes == sizeof(EaxObstruction))
				{
					std::memcpy(&S.Obstruction, Data, sizeof S.Obstruction);
					return Logged(m_B, "SecondaryEax.Set(Obstruction)" +
						Floats({static_cast<float>(S.Obstruction.lObstruction), S.Obstruction.flObstructionLFRatio}));
				}
				if (Buffer && Id == DSPROPERTY_EAXBUFFER_OCCLUSIONPARAMETERS && Data && Bytes == sizeof(EaxOcclusion))
				{
					std::memcpy(&S.Occlusion, Data, sizeof S.Occlusion);
					return Logged(m_B, "SecondaryEax.Set(Occlusion)" +
						Floats({static_cast<float>(S.Occlusion.lOcclusion), S.Occlusion.flOcclusionLFRatio,
							S.Occlusion.flOcclusionRoomRatio, S.Occlusion.flOcclusionDirectRatio}));
				}
				// Listener properties also arrive through a secondary buffer's property set, but
				// they land in the shared Reverb and not in that buffer's state.
				if (Set == DSPROPSETID_EAX30_ListenerProperties && Id == DSPROPERTY_EAXLISTENER_ALLPARAMETERS && Data &&
					Bytes == sizeof(EaxListenerProperties))
				{
					const HRESULT R = Logged(m_B, Call("ListenerEax.Set(AllParameters)", {Bytes}));
					// Only accepted settings are kept. ReverbSets gains one entry for each, in
					// order, so a test can follow the sequence as well as the last value.
					if (!Failed(R))
					{
						std::memcpy(&m_B.Reverb, Data, sizeof m_B.Reverb);
						m_B.ReverbSets.push_back(m_B.Reverb);
					}
					return R;
				}
				return Logged(m_B, Call("SecondaryEax.Set(?)", {Id, Bytes}), DSERR_INVALIDPARAM);
			}
			HRESULT QuerySupport(const Guid& Set, DWORD Id, DWORD* Support) override
			{
				if (!Support)
					return DSERR_INVALIDPARAM;
				// The support mask is cleared first, so it reads 0 when the call is made to fail.
				// An unknown set or id still returns DS_OK with a mask of 0, so callers must look
				// at the mask and not just the result.
				const bool Listener = Set == DSPROPSETID_EAX30_ListenerProperties;
				*Support = 0;
				const HRESULT R = Logged(m_B, Call(Listener ? "ListenerEax.QuerySupport" : "SecondaryEax.QuerySupport", {Id}));
				if (Failed(R))
					return R;
				const bool Known = Listener || Set == DSPROPSETID_EAX30_BufferProperties;
				*Support = Known && Id == 1 ? m_B.EaxSupport : 0;
				return DS_OK;
			}

		private:
			RecordingBackend& m_B;
			size_t m_Index;
			SoundBuffer* m_Owner;
		};

		class RecBuffer : public SoundBuffer
		{
		public:
			RecBuffer(RecordingBackend& B, size_t Index) : m_B(B), m_Index(Index) {}
			// The entry stays in Buffers after the object is gone, which keeps the indexes of
			// other buffers valid and lets tests inspect a released buffer. Advance skips it from
			// then on.
			~RecBuffer() override { State().Released = true; }
			RecordingBackend::BufferState& State() { return m_B.Buffers[m_Index]; }
			const char* Name() const { return m_B.Buffers[m_Index].Flags & DSBCAPS_PRIMARYBUFFER ? "Primary" : "Secondary"; }
			std::string N(const char* Op) const { return std::string(Name()) + "." + Op; }

			HRESULT QueryInterface(const Guid& Iid, void** Out) override
			{
				if (!Out)
					return DSERR_INVALIDPARAM;
				*Out = nullptr;
				// The kind of buffer decides what it offers: the listener comes from a primary
				// buffer only, the other interfaces from a secondary one only. The casts to the
				// interface type matter because the caller gets a bare void pointer and will treat
				// it as that interface.
				const bool Primary = State().Flags & DSBCAPS_PRIMARYBUFFER;
				if (Primary && Iid == IID_IDirectSound3DListener8)
				{
					m_B.Log.push_back(N("QueryInterface(IID_IDirectSound3DListener8)"));
					*Out = static_cast<Listener3D*>(new RecListener(m_B));
					return DS_OK;
				}
				if (!Primary && Iid == IID_IDirectSoundBuffer8)
				{
					const HRESULT R = Logged(m_B, N("QueryInterface(IID_IDirectSoundBuffer8)"));
					if (Failed(R))
						return R;
					// The caller receives this same object again, so it needs a reference of its
					// own to release.
					AddRef();
					*Out = static_cast<SoundBuffer*>(this);
					return DS_OK;
				}
				if (!Primary && Iid == IID_IDirectSound3DBuffer8 && (State().Flags & DSBCAPS_CTRL3D))
				{
					const HRESULT R = Logged(m_B, N("QueryInterface(IID_IDirectSound3DBuffer8)"));
					if (Failed(R))
						return R;
					*Out = static_cast<Buffer3D*>(new RecBuffer3D(m_B, m_Index, this));
					return DS_OK;
				}
				// Property sets exist only when the device was created through the EAX path, as
				// remembered in EaxDevice.
				if (!Primary && Iid == IID_IKsPropertySet && m_B.EaxDevice)
				{
					const HRESULT R = Logged(m_B, N("QueryInterface(IID_IKsPropertySet)"));
					if (Failed(R))
						return R;
					*Out = static_cast<PropertySet*>(new RecPropertySet(m_B, m_Index, this));
					return DS_OK;
				}
				m_B.Log.push_back(N("QueryInterface(?)"));
				return DSERR_NOINTERFACE;
			}
			HRESULT SetFormat(const WaveFormat* F) override
			{
				// A null format is logged as four times -1. The sample rate needs the cast: mixed
				// with an unsigned DWORD, -1 would turn into 4294967295.
				m_B.Log.push_back(N("SetFormat") + Call("", {F ? F->wFormatTag : -1, F ? F->nChannels : -1,
					F ? static_cast<long long>(F->nSamplesPerSec) : -1, F ? F->wBitsPerSample : -1}));
				return F ? DS_OK : DSERR_INVALIDPARAM;
			}
			HRESULT Play(DWORD Reserved, DWORD Priority, DWORD Flags) override
			{
				// DS_NO_VIRTUALIZATION is a success code other than DS_OK, so a caller that
				// compares with DS_OK instead of using Failed would take it for an error.
				const HRESULT R = Logged(m_B, N("Play") + Call("", {Reserved, Priority, Flags}),
					m_B.NoVirtualization ? DS_NO_VIRTUALIZATION : DS_OK);
				if (Failed(R))
					return R;
				State().Playing = true;
				State().Looping = Flags & DSBPLAY_LOOPING;
				return R;
			}
			HRESULT Stop() override
			{
				State().Playing = false;
				return Logged(m_B, N("Stop()"));
			}
			// Adds no log entry and can't be failed through FailCall. The write cursor runs
			// WriteGap ahead while playing and wraps: with 1000 bytes, Play 900 and a gap of 200,
			// it is 100. When stopped, both cursors are equal.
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
				const HRESULT R = Logged(m_B, N("Lock") + Call("", {Offset, Bytes, Flags}));
				if (Failed(R))
					return R;
				// One lost lock per request: the flag clears itself, so the next attempt goes
				// through. A failure chosen by FailCall comes first and leaves the flag set.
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
				// A primary buffer has no bytes here, so its Size is 0 and locking it is refused.
				if (!First || !FirstBytes || Offset >= Size || Bytes > Size || Size == 0)
					return DSERR_INVALIDPARAM;
				// A range past the end is split in two. With Size 100, Offset 80 and Bytes 50, the
				// first part is 20 bytes at 80 and the second is 30 bytes from the start.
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
				return Logged(m_B, N("Unlock") + Call("", {FirstBytes, SecondBytes}));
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
				// An out-of-range volume is still logged and stored; only the result reports it.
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
			HRESULT SetCurrentPosition(DWORD Position) override
			{
				const HRESULT R = Logged(m_B, N("SetCurrentPosition") + Call("", {Position}));
				const DWORD Size = static_cast<DWORD>(State().Bytes.size());
				// Clamps to the last byte: 1000 in a 1000-byte buffer becomes 999. The test for
				// Size keeps Size - 1 from wrapping round when there are no bytes.
				if (!Failed(R))
					State().Play = Size ? std::min(Position, Size - 1) : 0;
				return R;
			}
			HRESULT GetStatus(DWORD* Status) override
			{
				const HRESULT R = Logged(m_B, N("GetStatus()"));
				if (!Status)
					return DSERR_INVALIDPARAM;
				const RecordingBackend::BufferState& S = State();
				// Looping stays set after a stop, so it is reported only together with playing.
				// Hardware placement is reported only for 3D buffers on an EAX device.
				const bool Hardware = m_B.EaxDevice && (S.Flags & DSBCAPS_CTRL3D);
				*Status = (S.Playing ? DSBSTATUS_PLAYING : 0) | (S.Playing && S.Looping ? DSBSTATUS_LOOPING : 0) |
					(Hardware ? DSBSTATUS_LOCHARDWARE : DSBSTATUS_LOCSOFTWARE);
				return R;
			}
			HRESULT AcquireResources(DWORD Flags) override { return Logged(m_B, N("AcquireResources") + Call("", {Flags})); }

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
				// The window is logged as 1 or 0, since its address would differ between runs.
				m_B.Log.push_back(Call("Device.SetCooperativeLevel", {Window ? 1 : 0, Level}));
				return DS_OK;
			}
			HRESULT CreateSoundBuffer(const BufferDesc& D, SoundBuffer** Out, void*) override
			{
				const HRESULT R = Logged(m_B, Call("Device.CreateSoundBuffer", {D.dwSize, D.dwFlags, D.dwBufferBytes}));
				if (Failed(R))
					return R;
				if (!Out || D.dwSize != DSBUFFERDESC_SIZE)
					return DSERR_INVALIDPARAM;
				const bool Primary = D.dwFlags & DSBCAPS_PRIMARYBUFFER;
				// A secondary buffer needs a format and a whole number of sample blocks: 1002
				// bytes with a block of 4 leave 2 over and are refused. The zero test on
				// nBlockAlign must come before the remainder, which would otherwise divide by
				// zero.
				if (!Primary && (!D.lpwfxFormat || D.dwBufferBytes == 0 || D.lpwfxFormat->nBlockAlign == 0 ||
									D.dwBufferBytes % D.lpwfxFormat->nBlockAlign != 0))
					return DSERR_INVALIDPARAM;
				RecordingBackend::BufferState S;
				S.Flags = D.dwFlags;
				S.Bytes.assign(Primary ? 0 : D.dwBufferBytes, 0xA5); // what a fresh buffer held is never silence
				S.Frequency = D.lpwfxFormat ? D.lpwfxFormat->nSamplesPerSec : 0;
				// The state must be added before the buffer object is made, because the object
				// finds it by the index of this last entry.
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

	// The attempt is logged even if it fails. Busy is tested before the missing driver, so it wins
	// when both apply. On failure neither Out nor EaxDevice changes; Out must not be null.
	HRESULT RecordingBackend::Create(bool WithEax, DirectSound** Out)
	{
		Log.push_back(WithEax ? "EaxDirectSoundCreate8()" : "DirectSoundCreate8()");
		if (Busy)
			return DSERR_ALLOCATED;
		if ((WithEax && !Eax) || NoDevice)
			return DSERR_NODRIVER;
		EaxDevice = WithEax;
		*Out = new RecDevice(*this);
		return DS_OK;
	}

	// Playback moves only when this is called, which keeps cursor positions repeatable.
	void RecordingBackend::Advance(DWORD Bytes)
	{
		for (BufferState& S : Buffers)
		{
			const DWORD Size = static_cast<DWORD>(S.Bytes.size());
			if (!S.Playing || S.Released || Size == 0)
				continue;
			// Summed in 64 bits so that a large step can't overflow a DWORD before the comparison
			// with Size.
			const uint64_t Next = static_cast<uint64_t>(S.Play) + Bytes;
			if (S.Looping)
				S.Play = static_cast<DWORD>(Next % Size);
			else
			{
				// A one-shot buffer stops at its end: with Size 1000 and Play 900, a step of 300
				// leaves Play at 999 and Playing false. A looping one would go on at 200.
				S.Play = Next >= Size ? Size - 1 : static_cast<DWORD>(Next);
				S.Playing = Next < Size;
			}
		}
	}

	// Gives the first secondary buffer created, released or not, and null if there is none. Don't
	// keep the pointer across the creation of another buffer, which may move the entries.
	const std::vector<uint8_t>* RecordingBackend::SecondaryBytes() const
	{
		for (const BufferState& S : Buffers)
			if (!(S.Flags & DSBCAPS_PRIMARYBUFFER))
				return &S.Bytes;
		return nullptr;
	}

	bool LogHas(const std::vector<std::string>& Log, const std::string& Entry)
	{
		// The whole entry must match, arguments included, unlike the prefix match of FailCall.
		return std::find(Log.begin(), Log.end(), Entry) != Log.end();
	}
}
