// Multitrack records from outside: the first 96 bytes are a multitrack's bank
// form, the rest both the bank's extra data and the data block its bytes are
// read from. A record that loads is played for a few pulls.
#include "CVoice.h"
#include "SndBytes.h"
#include "sound/SndPlay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < sizeof(SndBankSample))
		return 0;
	SndBankSample Form;
	std::memcpy(&Form, Data, sizeof Form);
	Form.Type = TYPE_MULTITRACK;
	const std::vector<uint8_t> Rest(Data + sizeof Form, Data + Size);
	// The bank and map loaders check a record's data against its block before
	// they load it.
	if (!Form.FormatGiven && !SndRangeInside(Form.SourceWord, 1, Form.DataSize, Rest.size()))
		return 0;
	SndExtraData Extra{Rest.data(), static_cast<uint32_t>(Rest.size())};
	SndResource Resource{};
	if (!SND_fn_bLoadResSync(&Form, &Resource, Rest.data(), &Extra))
	{
		if (Resource.Loaded)
			std::abort();
		return 0;
	}
	if (!Resource.Multitrack.Source.IsFile)
	{
		const SndFormat Output = {SND_FORMAT_PCM_FRAMES, 16, 2, 22050};
		CVoice* Voice = nullptr;
		if (CreateSoftwareVoice(&Voice, &Resource.Multitrack.Source, Output, &Resource, nullptr) == 0 && Voice)
		{
			std::vector<int16_t> Block(2 * 300);
			for (int i = 0; i < 8; ++i)
			{
				uint32_t Out = 0;
				Voice->GetOutput()->Process({300, Block.data()}, Out, nullptr);
				if (Out > 300)
					std::abort();
			}
			ReleaseSoftwareVoice(&Voice);
		}
	}
	SND_fn_vUnLoadResBinarySnd(&Resource);
	return 0;
}
