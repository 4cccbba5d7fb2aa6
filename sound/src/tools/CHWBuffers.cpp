#include "CHWBuffers.h"

#include "CDSBufferEx.h"
#include "sound/SndCore.h"

#include <cstring>

void* DS3DCacheEntry::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void DS3DCacheEntry::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

DS3DCacheEntry* DS3DCacheEntry::Create(void* Owner, const SndResource* Resource, CDSBufferEx* Attack, uint32_t AttackSize,
	CDSBufferEx* Loop, uint32_t LoopSize)
{
	DS3DCacheEntry* E = new DS3DCacheEntry;
	if (!E)
		return nullptr;
	E->m_pOwner = Owner;
	E->m_pResource = Resource;
	E->m_pAttack = Attack;
	E->m_ulAttackSize = AttackSize;
	E->m_pLoop = Loop;
	E->m_ulLoopSize = LoopSize;
	E->m_ulSize = AttackSize + LoopSize;
	return E;
}

void DS3DCacheEntry::Destroy(DS3DCacheEntry* Entry)
{
	if (!Entry)
		return;
	delete Entry->m_pAttack;
	delete Entry->m_pLoop;
	delete Entry;
}

void DS3DCacheEntry::Rewind()
{
	if (m_pAttack)
		m_pAttack->SetCurrentPosition(0);
	if (m_pLoop)
		m_pLoop->SetCurrentPosition(0);
}

void DS3DCache::Init(uint32_t Budget)
{
	Clear();
	m_bEnabled = true;
	m_ulBudget = Budget;
}

bool DS3DCache::Fits(const DS3DCacheEntry* Entry) const { return m_bEnabled && Entry && Entry->m_ulSize <= m_ulBudget / 2; }

bool DS3DCache::Insert(DS3DCacheEntry* Entry)
{
	if (!m_bEnabled || !Entry)
		return false;
	DS3DCacheEntry* At = m_pHead;
	while (At && At->m_lPriority > Entry->m_lPriority)
		At = At->m_pNext;
	Entry->m_pNext = At;
	Entry->m_pPrevious = At ? At->m_pPrevious : m_pTail;
	if (Entry->m_pPrevious)
		Entry->m_pPrevious->m_pNext = Entry;
	else
		m_pHead = Entry;
	if (At)
		At->m_pPrevious = Entry;
	else
		m_pTail = Entry;
	++m_ulCount;
	m_ulTotal += Entry->m_ulSize;
	return true;
}

void DS3DCache::Unlink(DS3DCacheEntry* Entry)
{
	(Entry->m_pPrevious ? Entry->m_pPrevious->m_pNext : m_pHead) = Entry->m_pNext;
	(Entry->m_pNext ? Entry->m_pNext->m_pPrevious : m_pTail) = Entry->m_pPrevious;
	Entry->m_pNext = Entry->m_pPrevious = nullptr;
	--m_ulCount;
	m_ulTotal -= Entry->m_ulSize;
}

DS3DCacheEntry* DS3DCache::PopLowest()
{
	DS3DCacheEntry* E = m_bEnabled ? m_pTail : nullptr;
	if (E)
		Unlink(E);
	return E;
}

DS3DCacheEntry* DS3DCache::TakeByResource(const SndResource* Resource)
{
	if (!m_bEnabled)
		return nullptr;
	for (DS3DCacheEntry* E = m_pHead; E; E = E->m_pNext)
		if (E->m_pResource == Resource)
		{
			Unlink(E);
			return E;
		}
	return nullptr;
}

void DS3DCache::Clear()
{
	while (m_pHead)
	{
		DS3DCacheEntry* E = m_pHead;
		Unlink(E);
		DS3DCacheEntry::Destroy(E);
	}
}

bool SND_fn_bFillHWResource(const SndBankSample* Form, SndResource* Resource, const void* DataBase, SndHWResource* Out)
{
	if (!Form || !Out)
		return false;
	std::memset(Out, 0, sizeof *Out);
	Out->Resource = Resource;
	Out->EditorId = Form->EditorId;
	Out->Volume = Form->Volume;
	Out->DataFormat = Form->FormatGiven ? Form->DataFormat : 0;
	Out->Positioning = Form->Flag24;
	Out->SoftwareOcclusion = Form->Flag32;
	Out->Streamed = Form->Streamed;
	Out->RateWord = Form->RateWord;
	Out->VoiceLimit = -1;
	SndHWSampleInfo& I = Out->Info;
	I.Reverb = Form->Flag28;
	I.Allow3D = Form->Flag32;
	I.Looping = Form->Looping;
	I.FrameRate = Form->FrameRate;
	I.Bits = Form->Bits;
	I.Channels = Form->Channels;
	I.BytesPerSecond = Form->FrameRate * (Form->Bits / 8) * Form->Channels;
	if (Form->Streamed)
		return true;
	// The form comes from a bank file: sizes are checked against the data it announces.
	const uint64_t Total = static_cast<uint64_t>(Form->AttackBytes) + (Form->Looping ? Form->LoopBytes : 0);
	if ((Form->Bits != 8 && Form->Bits != 16) || (Form->Channels != 1 && Form->Channels != 2) || Form->FrameRate == 0 ||
		Total > Form->DataSize || (Form->DataSize && !DataBase) || Form->BufferPairs > SND_C_MAX_POOL_PAIRS)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "A sample's hardware form does not match its data.");
		return false;
	}
	I.AttackBytes = Form->AttackBytes;
	I.TotalBytes = static_cast<uint32_t>(Total);
	I.Data = DataBase ? static_cast<const uint8_t*>(DataBase) + Form->SourceWord : nullptr;
	if (Out->DataFormat == SND_C_DATA_PCM)
	{
		Out->AttackFrames = I.AttackBytes >> I.Channels;
		Out->TotalFrames = I.TotalBytes >> I.Channels;
	}
	else
	{
		Out->AttackFrames = Form->AttackFrames;
		Out->TotalFrames = Form->AttackFrames + (Form->Looping ? Form->LoopFrames : 0);
	}
	Out->VoiceLimit = Form->VoiceLimit;
	Out->PoolCount = Form->BufferPairs;
	return true;
}

void* CHWBufferPairJob::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CHWBufferPairJob::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

CHWBufferPairJob::CHWBufferPairJob(const SndHWDevice& Device, SndHWResource* Resource, void* Owner)
	: m_Buffers(Device.Device, Resource->Info, Device.Eax, Device.Algorithm), m_pResource(Resource), m_pOwner(Owner)
{
}

CHWBufferPairJob::~CHWBufferPairJob() { DS3DCacheEntry::Destroy(m_pEntry); }

void CHWBufferPairJob::Step()
{
	if (m_lState == 0)
	{
		m_Buffers.Step();
		const int32_t S = m_Buffers.GetStatus();
		if (S == 3)
			m_lState = 1;
		else if (S != 2)
			m_lState = 2;
		return;
	}
	if (m_lState != 1)
		return;
	CDSBufferEx* Attack = nullptr;
	CDSBufferEx* Loop = nullptr;
	m_Buffers.TakeBuffers(&Attack, &Loop);
	const SndHWSampleInfo& I = m_pResource->Info;
	const bool Looping = I.Looping && I.AttackBytes <= I.TotalBytes;
	const uint32_t AttackSize = Looping ? I.AttackBytes : I.TotalBytes;
	const uint32_t LoopSize = Looping ? I.TotalBytes - I.AttackBytes : 0;
	m_pEntry = DS3DCacheEntry::Create(m_pOwner, m_pResource->Resource, Attack, AttackSize, Loop, LoopSize);
	if (!m_pEntry)
	{
		delete Attack;
		delete Loop;
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
	}
	m_lState = m_pEntry ? 3 : 2;
}

int32_t CHWBufferPairJob::Status() const { return m_lState == 2 ? 1 : m_lState == 3 ? 3 : 2; }

DS3DCacheEntry* CHWBufferPairJob::TakeEntry()
{
	DS3DCacheEntry* E = m_pEntry;
	m_pEntry = nullptr;
	return E;
}

void* CHWBufferSetJob::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CHWBufferSetJob::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

CHWBufferSetJob::CHWBufferSetJob(const SndHWDevice& Device, const SndBankSample* Form, SndResource* Resource,
	const void* DataBase, SndHWResource* Out, const VoiceCallbacks* Callbacks, void* Owner)
	: m_Device(Device), m_pForm(Form), m_pResource(Resource), m_pDataBase(DataBase), m_pOut(Out), m_pCallbacks(Callbacks),
	  m_pOwner(Owner)
{
}

CHWBufferSetJob::~CHWBufferSetJob() { delete m_pPair; }

void CHWBufferSetJob::Start()
{
	if (!SND_fn_bFillHWResource(m_pForm, m_pResource, m_pDataBase, m_pOut))
	{
		FailJob();
		return;
	}
	// A streamed sample plays through a stream tool: it keeps no pairs.
	if (m_pOut->Streamed)
	{
		m_lState = 4;
		return;
	}
	if (m_pOut->PoolCount)
	{
		m_pOut->Pool = static_cast<DS3DCacheEntry**>(SND_fn_pvMallocSnd(sizeof(DS3DCacheEntry*) * m_pOut->PoolCount));
		if (!m_pOut->Pool)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			m_pOut->PoolCount = 0;
			FailJob();
			return;
		}
		std::memset(m_pOut->Pool, 0, sizeof(DS3DCacheEntry*) * m_pOut->PoolCount);
	}
	if (m_pOut->VoiceLimit != -1)
	{
		CVoiceArbiter* A = new CVoiceArbiter;
		if (!A || !m_pCallbacks || !A->InitSingleGroup(m_pCallbacks, m_pOut->VoiceLimit < 0 ? 0 : static_cast<uint32_t>(m_pOut->VoiceLimit)))
		{
			delete A;
			FailJob();
			return;
		}
		m_pOut->Arbiter = A;
	}
	m_lState = 1;
}

void CHWBufferSetJob::FailJob()
{
	delete m_pPair;
	m_pPair = nullptr;
	m_lState = 3;
}

void CHWBufferSetJob::Step()
{
	switch (m_lState)
	{
	case 0:
		Start();
		break;
	case 1:
		if (m_ulNext >= m_pOut->PoolCount)
		{
			m_lState = 4;
			break;
		}
		m_pPair = new CHWBufferPairJob(m_Device, m_pOut, m_pOwner);
		if (!m_pPair)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC, "Problem while Allocating memory.");
			FailJob();
			break;
		}
		m_lState = 2;
		break;
	case 2:
	{
		m_pPair->Step();
		const int32_t S = m_pPair->Status();
		if (S == 2)
			break;
		if (S != 3)
		{
			FailJob();
			break;
		}
		DS3DCacheEntry* E = m_pPair->TakeEntry();
		E->m_bPool = true;
		m_pOut->Pool[m_ulNext++] = E;
		delete m_pPair;
		m_pPair = nullptr;
		m_lState = 1;
		break;
	}
	default:
		break;
	}
}

int32_t CHWBufferSetJob::Status() const { return m_lState == 3 ? 1 : m_lState == 4 ? 3 : 2; }

int32_t CHWBufferSetJob::Run()
{
	while (Status() == 2)
		Step();
	return Status();
}

void SND_fn_vReleaseHWResource(SndHWResource* Resource)
{
	if (!Resource)
		return;
	if (Resource->Arbiter)
	{
		Resource->Arbiter->Shutdown();
		delete Resource->Arbiter;
		Resource->Arbiter = nullptr;
	}
	for (uint32_t i = 0; Resource->Pool && i < Resource->PoolCount; ++i)
		DS3DCacheEntry::Destroy(Resource->Pool[i]);
	SND_fn_vFreeSnd(Resource->Pool);
	Resource->Pool = nullptr;
	Resource->PoolCount = 0;
}
