/*
 * Wraps one DirectSound buffer together with its optional 3D and EAX interfaces, and turns
 * occlusion measurements into the property values sent to EAX. Attach has to succeed before the
 * buffer calls reach DirectSound; until then they answer DSERR_INVALIDCALL. ComputeOcclusion only
 * updates the stored levels and their change flags, and SetObstructionAndOcclusion later sends
 * them, so the two are called in that order. Long sample copies go through a job that BeginWrite
 * creates and StepWrite advances and finally deletes. Failures of the interface and property calls
 * are turned into text and reported as warnings through SND_fn_bCheckDSResult.
 */
#include "CDSBufferEx.h"

#include "CAttackLoopBuffers.h"
#include "sound/SndCore.h"
#include "sound/SndProjectTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace dsnd;

namespace
{
struct SndResultText
{
	uint32_t Result;
	const char* Text;
};

// Searched from the top by SND_fn_vDSResultText; a code without a row gets the numeric fallback
// text there.
const SndResultText GResultTexts[] = {
	{0x80004001u, "Direct Sound : Unsupported function called"},
	{0x80004002u, "Direct Sound : The requested COM interface is not available. "},
	{0x80004005u, "Direct Sound : Undetermined error"},
	{0x80040110u, "Direct Sound : Object does not support aggregation"},
	{0x8007000Eu, "Direct Sound : Out of memory"},
	{0x80070057u, "Direct Sound : Invalid parameters passed to object"},
	{0x8878000Au, "Direct Sound : Requested resources already in use"},
	{0x8878001Eu, "Direct Sound : Control requested not available"},
	{0x88780032u, "Direct Sound : Invalid call for object's current state"},
	{0x88780046u, "Direct Sound : Caller does not have required priority level"},
	{0x88780064u, "Direct Sound : Wave format not supported"},
	{0x88780078u, "Direct Sound : No sound driver available"},
	{0x88780082u, "Direct Sound : Object already initialized"},
	{0x88780096u, "Direct Sound : Buffer lost and must be restored"},
	{0x887800A0u, "Direct Sound : Another application has a higher priority level, preventing this call from succeeding."},
	{0x887800AAu, "Direct Sound : The IDirectSound::Initialize method has not been called or has not been called successfully "
				  "before other methods were called."},
};

constexpr int32_t SND_C_MIN_OCCLUSION = -10000;
// A glide of the occlusion lasts a quarter second.
constexpr float SND_C_GLIDE_RATE = 4.0f;
// A change of the occlusion amount above this (per material) is a jump.
constexpr float SND_C_JUMP_AMOUNT = 0.3f;
// Scales the obstruction amount: 0 gives 0 and 1 gives -6500 millibels.
constexpr float SND_C_OBSTRUCTION_MB = -6500.0f;

float Clamp(float V, float Low, float High) { return V < Low ? Low : V > High ? High : V; }

// Keeps the four values within fixed ranges: occlusion only attenuates, so it never exceeds 0,
// while the two ratios for room and direct sound may go up to 10.
void ClampOcclusion(SndHWOcclusion& O)
{
	O.Occlusion = std::clamp(O.Occlusion, SND_C_MIN_OCCLUSION, 0);
	O.LFRatio = Clamp(O.LFRatio, 0.0f, 1.0f);
	O.RoomRatio = Clamp(O.RoomRatio, 0.0f, 10.0f);
	O.DirectRatio = Clamp(O.DirectRatio, 0.0f, 10.0f);
}

// Compares the floats exactly, so even a tiny difference counts as a change and leads to a new
// send.
bool SameOcclusion(const SndHWOcclusion& A, const SndHWOcclusion& B)
{
	return A.Occlusion == B.Occlusion && A.LFRatio == B.LFRatio && A.RoomRatio == B.RoomRatio && A.DirectRatio == B.DirectRatio;
}

// Float products truncated toward zero, never past the 32-bit range.
int32_t Truncate(float Value)
{
	// Only NaN differs from itself; it is mapped to 0 because casting it to an integer is
	// undefined.
	if (!(Value == Value))
		return 0;
	// As a float this literal rounds up to 2147483648, the first value that does not fit, so
	// whatever passes both range tests can be cast.
	if (Value >= 2147483647.0f)
		return INT32_MAX;
	if (Value <= -2147483648.0f)
		return INT32_MIN;
	return static_cast<int32_t>(Value);
}
} // namespace

// Always leaves terminated text in Out when there is room for any; longer text is cut to Size.
void SND_fn_vDSResultText(HRESULT Result, char* Out, size_t Size)
{
	if (!Out || Size == 0)
		return;
	for (const SndResultText& R : GResultTexts)
		if (R.Result == static_cast<uint32_t>(Result))
		{
			std::snprintf(Out, Size, "%s", R.Text);
			return;
		}
	// The code is printed as a signed decimal, so a failure shows as a negative number: 0x80004003
	// appears as -2147467261.
	std::snprintf(Out, Size, "Direct Sound : Undetermined error (%d)", static_cast<int>(Result));
}

// DS_NO_VIRTUALIZATION counts as success, as it does in Play. Any other code produces one warning
// naming the failed call, and a null Call is shown as empty text.
bool SND_fn_bCheckDSResult(HRESULT Result, const char* Call)
{
	if (Result == DS_OK || Result == DS_NO_VIRTUALIZATION)
		return true;
	char Text[256];
	SND_fn_vDSResultText(Result, Text, sizeof Text);
	char Message[640];
	std::snprintf(Message, sizeof Message, "%s\non calling\n%s", Text, Call ? Call : "");
	SND_fn_vDisplayError(SND_ERR_WARNING, Message);
	return false;
}

// Because this operator is noexcept, a null result makes the new expression yield null without
// running the constructor, so creators test the pointer.
void* CDSBufferEx::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CDSBufferEx::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

CDSBufferEx::~CDSBufferEx() { Destroy(); }

// Drops whatever was attached before, then queries the interfaces in turn. Each query adds its own
// reference, so the caller's reference on Buffer is neither taken over nor released. Eax matters
// only when Is3D is set, and a failure after the first query undoes the whole attachment.
bool CDSBufferEx::Attach(SoundBuffer* Buffer, bool Is3D, bool Eax)
{
	if (!Buffer)
		return false;
	Destroy();
	void* Out = nullptr;
	if (!SND_fn_bCheckDSResult(Buffer->QueryInterface(IID_IDirectSoundBuffer8, &Out),
			"pDSBuffer->QueryInterface(IID_IDirectSoundBuffer8, (LPVOID*)&m_lpDSBuffer8)"))
		return false;
	m_pBuffer8 = static_cast<SoundBuffer*>(Out);
	m_b3D = Is3D;
	if (!Is3D)
		return true;
	Out = nullptr;
	if (!SND_fn_bCheckDSResult(Buffer->QueryInterface(IID_IDirectSound3DBuffer8, &Out),
			"pDSBuffer->QueryInterface(IID_IDirectSound3DBuffer8, (LPVOID*)&m_lpDSBuffer3D8)"))
	{
		Destroy();
		return false;
	}
	m_pBuffer3D8 = static_cast<dsnd::Buffer3D*>(Out);
	// A deferred setting takes effect only when the listener commits its deferred settings.
	if (!SND_fn_bCheckDSResult(m_pBuffer3D8->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED), "m_lpDSBuffer3D8->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED)"))
	{
		Destroy();
		return false;
	}
	m_b3DMode = true;
	if (!Eax)
		return true;
	Out = nullptr;
	if (!SND_fn_bCheckDSResult(m_pBuffer8->QueryInterface(IID_IKsPropertySet, &Out),
			"m_lpDSBuffer8->QueryInterface( IID_IKsPropertySet,(void **)&m_lpEAXBuffer)"))
	{
		Destroy();
		return false;
	}
	m_pEaxBuffer = static_cast<PropertySet*>(Out);
	return true;
}

// Does nothing for a buffer without the 3D interface or one already in the requested mode.
// m_b3DMode follows only an accepted change, so a refused one is tried again on the next call.
void CDSBufferEx::Set3DMode(bool On)
{
	if (!m_pBuffer3D8 || On == m_b3DMode)
		return;
	if (SND_fn_bCheckDSResult(m_pBuffer3D8->SetMode(On ? DS3DMODE_NORMAL : DS3DMODE_DISABLE, DS3D_DEFERRED),
			"m_lpDSBuffer3D8->SetMode(dwMode, DS3D_DEFERRED)"))
		m_b3DMode = On;
}

HRESULT CDSBufferEx::Play(DWORD Reserved, DWORD Priority, DWORD Flags)
{
	if (!m_pBuffer8)
		return DSERR_INVALIDCALL;
	const HRESULT R = m_pBuffer8->Play(Reserved, Priority, Flags);
	if (R == DS_OK || R == DS_NO_VIRTUALIZATION)
		m_bPlayed = true;
	return R;
}

// These forwarders hand back the raw result without reporting it; the caller decides whether a
// failure deserves a warning.
HRESULT CDSBufferEx::SetPan(LONG Pan) { return m_pBuffer8 ? m_pBuffer8->SetPan(Pan) : DSERR_INVALIDCALL; }
HRESULT CDSBufferEx::SetVolume(LONG Millibels) { return m_pBuffer8 ? m_pBuffer8->SetVolume(Millibels) : DSERR_INVALIDCALL; }
HRESULT CDSBufferEx::SetFrequency(DWORD Hertz) { return m_pBuffer8 ? m_pBuffer8->SetFrequency(Hertz) : DSERR_INVALIDCALL; }
HRESULT CDSBufferEx::SetCurrentPosition(DWORD Position)
{
	return m_pBuffer8 ? m_pBuffer8->SetCurrentPosition(Position) : DSERR_INVALIDCALL;
}
HRESULT CDSBufferEx::GetCurrentPosition(DWORD* Play, DWORD* Write)
{
	return m_pBuffer8 ? m_pBuffer8->GetCurrentPosition(Play, Write) : DSERR_INVALIDCALL;
}
HRESULT CDSBufferEx::Stop() { return m_pBuffer8 ? m_pBuffer8->Stop() : DSERR_INVALIDCALL; }
HRESULT CDSBufferEx::AcquireResources(DWORD Flags) { return m_pBuffer8 ? m_pBuffer8->AcquireResources(Flags) : DSERR_INVALIDCALL; }
HRESULT CDSBufferEx::GetStatus(DWORD* Status) { return m_pBuffer8 ? m_pBuffer8->GetStatus(Status) : DSERR_INVALIDCALL; }

// The buffer is circular, so a range running past its end comes back as two pieces; both must be
// given to Unlock as they were received.
HRESULT CDSBufferEx::Lock(DWORD Offset, DWORD Bytes, void** First, DWORD* FirstBytes, void** Second, DWORD* SecondBytes,
	DWORD Flags)
{
	return m_pBuffer8 ? m_pBuffer8->Lock(Offset, Bytes, First, FirstBytes, Second, SecondBytes, Flags) : DSERR_INVALIDCALL;
}
HRESULT CDSBufferEx::Unlock(void* First, DWORD FirstBytes, void* Second, DWORD SecondBytes)
{
	return m_pBuffer8 ? m_pBuffer8->Unlock(First, FirstBytes, Second, SecondBytes) : DSERR_INVALIDCALL;
}
HRESULT CDSBufferEx::Restore() { return m_pBuffer8 ? m_pBuffer8->Restore() : DSERR_INVALIDCALL; }

// Without an EAX interface there is nothing to set, which counts as success.
bool CDSBufferEx::SetRoom()
{
	if (!m_pEaxBuffer)
		return true;
	// In millibels, 0 leaves the room send at full level and -10000 silences it.
	const LONG Room = m_bRoomSend ? 0 : -10000;
	return SND_fn_bCheckDSResult(m_pEaxBuffer->Set(DSPROPSETID_EAX30_BufferProperties,
									 DSPROPERTY_EAXBUFFER_ROOM | DSPROPERTY_EAXBUFFER_IMMEDIATE, nullptr, 0, &Room, 4),
		"m_lpEAXBuffer->Set(DSPROPSETID_EAX_BufferProperties, DSPROPERTY_EAXBUFFER_ROOM|DSPROPERTY_EAXBUFFER_IMMEDIATE, "
		"NULL,0,&lRoom,sizeof(long))");
}

// Force sends even when neither change flag is set. Both property blocks go out together,
// whichever of them changed.
bool CDSBufferEx::SetObstructionAndOcclusion(bool Force)
{
	if (!m_pEaxBuffer || (!Force && !m_bObstructionChanged && !m_bOcclusionChanged))
		return true;
	// An obstruction of 0.5 becomes -3250 millibels.
	const EaxObstruction Obstruction = {Truncate(m_fObstruction * SND_C_OBSTRUCTION_MB), SND_fn_fGetObstructionFactor()};
	if (!SND_fn_bCheckDSResult(m_pEaxBuffer->Set(DSPROPSETID_EAX30_BufferProperties,
									 DSPROPERTY_EAXBUFFER_OBSTRUCTIONPARAMETERS | DSPROPERTY_EAXBUFFER_IMMEDIATE, nullptr, 0,
									 &Obstruction, sizeof Obstruction),
			"m_lpEAXBuffer->Set(DSPROPSETID_EAX_BufferProperties, DSPROPERTY_EAXBUFFER_OBSTRUCTIONPARAMETERS|"
			"DSPROPERTY_EAXBUFFER_IMMEDIATE, NULL,0,&ObstructionPropreties,sizeof(EAXOBSTRUCTIONPROPERTIES))"))
		return false;
	const EaxOcclusion Occlusion = {m_Applied.Occlusion, m_Applied.LFRatio, m_Applied.RoomRatio, m_Applied.DirectRatio};
	if (!SND_fn_bCheckDSResult(m_pEaxBuffer->Set(DSPROPSETID_EAX30_BufferProperties,
									 DSPROPERTY_EAXBUFFER_OCCLUSIONPARAMETERS | DSPROPERTY_EAXBUFFER_IMMEDIATE, nullptr, 0,
									 &Occlusion, sizeof Occlusion),
			"m_lpEAXBuffer->Set(DSPROPSETID_EAX_BufferProperties, DSPROPERTY_EAXBUFFER_OCCLUSIONPARAMETERS|"
			"DSPROPERTY_EAXBUFFER_IMMEDIATE, NULL,0,&OcclusionPropreties,sizeof(EAXOCCLUSIONPROPERTIES))"))
		return false;
	// Reached only after both sends succeed; a failed send leaves the flags set, so the next call
	// tries again.
	m_bObstructionChanged = m_bOcclusionChanged = false;
	return true;
}

// Sums material amounts within each path, blends the paths by weight, then either adopts the
// result or glides towards it. A jump in the materials starts the glide; smaller changes are
// applied at once unless a glide is already running.
void CDSBufferEx::ComputeOcclusion(const SndOcclusionBlock& Block)
{
	SndHWOcclusion Total = {};
	float AmountSum = 0.0f;
	uint32_t MaterialTotal = 0;
	// The block comes from the propagation side: its counts are bounded here.
	const uint32_t Paths = std::min<uint32_t>(Block.PathCount, SND_C_OCCLUSION_PATHS);
	for (uint32_t p = 0; p < Paths; ++p)
	{
		const SndOcclusionPath& Path = Block.Paths[p];
		SndHWOcclusion Sum = {};
		const uint32_t Materials = std::min<uint32_t>(Path.MaterialCount, SND_C_OCCLUSION_MATERIALS);
		for (uint32_t i = 0; i < Materials; ++i)
		{
			const SndOcclusionMaterial& M = Path.Materials[i];
			// An Id of 0 marks an empty slot; it adds neither to the sums nor to the material
			// count.
			if (M.Id == 0)
				continue;
			SndOcclusionMaterialRow Row;
			// An unknown material abandons the whole update before any member is written, so the
			// previous levels, flags and glide stay as they were.
			if (!SND_fn_bFindOcclusionMaterial(M.Id, &Row))
			{
				SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid occlusion material Id.");
				return;
			}
			Sum.Occlusion += Truncate(M.Amount * static_cast<float>(Row.Occlusion));
			Sum.LFRatio += M.Amount * Row.LFRatio;
			Sum.RoomRatio += M.Amount * Row.RoomRatio;
			Sum.DirectRatio += M.Amount * Row.DirectRatio;
			AmountSum += M.Amount;
			++MaterialTotal;
		}
		// Each path is limited before weighting, so one heavy path cannot outweigh its share: a
		// sum of -12000 becomes -10000, and at weight 0.5 adds -5000.
		ClampOcclusion(Sum);
		Total.Occlusion += Truncate(static_cast<float>(Sum.Occlusion) * Path.Weight);
		Total.LFRatio += Sum.LFRatio * Path.Weight;
		Total.RoomRatio += Sum.RoomRatio * Path.Weight;
		Total.DirectRatio += Sum.DirectRatio * Path.Weight;
	}
	ClampOcclusion(Total);

	// Must be compared before m_Applied is overwritten below.
	const bool Changed = !SameOcclusion(Total, m_Applied);
	m_bOcclusionChanged = Changed;
	if (Block.DirectObstruction != m_fObstruction)
	{
		m_fObstruction = Block.DirectObstruction;
		m_bObstructionChanged = true;
	}

	// The average change per material: a sum going from 0.2 to 1.0 over two materials gives 0.4,
	// which is above the threshold and starts a glide.
	float Change = std::fabs(AmountSum - m_fAmountSum);
	if (MaterialTotal)
		Change /= static_cast<float>(MaterialTotal);
	// A different number of materials counts as a jump however small the change in amount.
	if (MaterialTotal != m_ulMaterialCount || Change > SND_C_JUMP_AMOUNT)
	{
		if (m_hGlide == SND_C_NO_TIMER)
			m_hGlide = SND_fn_lCreateTimer();
		else
			SND_fn_vResetTimer(m_hGlide);
		// Starting from the level in force now, even in the middle of an earlier glide, avoids an
		// audible step.
		m_GlideStart = m_Applied;
	}

	if (m_hGlide == SND_C_NO_TIMER)
	{
		if (Changed)
			m_Applied = Total;
	}
	else
	{
		// After 0.125 seconds T is 0.5, so a glide from 0 to -4000 stands at -2000. The target is
		// the current Total, so it may move while the glide runs.
		float T = SND_fn_fGetCurrentTime(m_hGlide) * SND_C_GLIDE_RATE;
		if (T > 1.0f)
		{
			// T is capped at 1, so this last pass lands on Total and later calls apply changes
			// directly.
			SND_fn_vDestroyTimer(m_hGlide);
			m_hGlide = SND_C_NO_TIMER;
			T = 1.0f;
		}
		const float F = 1.0f - T;
		m_Applied.Occlusion = Truncate(F * static_cast<float>(m_GlideStart.Occlusion) + T * static_cast<float>(Total.Occlusion));
		m_Applied.LFRatio = F * m_GlideStart.LFRatio + T * Total.LFRatio;
		m_Applied.RoomRatio = F * m_GlideStart.RoomRatio + T * Total.RoomRatio;
		m_Applied.DirectRatio = F * m_GlideStart.DirectRatio + T * Total.DirectRatio;
		// The blended level can move on each call, so it is marked for sending even when Total
		// already equals the earlier level.
		m_bOcclusionChanged = true;
	}
	// Stored last because the jump test above needs the values of the previous call.
	m_ulMaterialCount = MaterialTotal;
	m_fAmountSum = AmountSum;
}

// Returns null after reporting an error when no buffer is attached or Source is null. The caller
// keeps the job and passes it to StepWrite until that ends it.
CAsyncBufferWrite* CDSBufferEx::BeginWrite(const void* Source, uint32_t Size)
{
	CAsyncBufferWrite* Job = m_pBuffer8 && Source ? new CAsyncBufferWrite(m_pBuffer8, Source, Size) : nullptr;
	if (!Job)
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
	return Job;
}

// Advances the copy by one step. A status of 2 keeps the job alive for another call; with any
// other status the job has been deleted and the pointer must not be used again. An invalid handle
// is reported and returns 1.
int32_t CDSBufferEx::StepWrite(CAsyncBufferWrite* Job)
{
	if (!Job || Job == reinterpret_cast<CAsyncBufferWrite*>(static_cast<intptr_t>(-1)))
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Invalid async DirectSound buffer write data handle.");
		return 1;
	}
	Job->Step();
	// Read before the delete below, since the job cannot be asked afterwards.
	const int32_t Status = Job->GetStatus();
	if (Status != 2)
		delete Job;
	return Status;
}

// Releases the interfaces and ends a running glide. It serves the destructor, the start of Attach
// and its failure paths, so it also runs on partly attached objects.
void CDSBufferEx::Destroy()
{
	SND_fn_vReleaseDSObject(m_pBuffer3D8);
	SND_fn_vReleaseDSObject(m_pBuffer8);
	SND_fn_vReleaseDSObject(m_pEaxBuffer);
	if (m_hGlide != SND_C_NO_TIMER)
		SND_fn_vDestroyTimer(m_hGlide);
	m_hGlide = SND_C_NO_TIMER;
	m_b3DMode = false;
}
