// Stream files held in memory for the streamer tests: a read copies its
// bytes at once and reports done after a set number of polls.
#pragma once

#include "core/System/FileStream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace streamtest
{
	// Files are bytes in memory; a read is done after Polls polls.
	struct FFakeFiles
	{
		std::map<std::u16string, std::string> Files;
		INT Polls = 0;
		INT Freed = 0;
	};

	class FFakeStream : public FStreamManager
	{
	public:
		FFakeFiles* Files;
		const std::string* Data = nullptr;
		struct FRead { INT PollsLeft; INT Bytes; };
		std::map<FStreamRequest*, FRead> Reads;
		char Handles[256] = {};
		INT Next = 0;

		explicit FFakeStream(FFakeFiles* InFiles) : Files(InFiles) {}
		FStreamManager* Create() override { return new FFakeStream(Files); }
		UBOOL Open(const TCHAR* Filename) override
		{
			auto It = Files->Files.find(std::u16string(Filename));
			Data = It == Files->Files.end() ? nullptr : &It->second;
			return Data != nullptr;
		}
		void Close() override { Data = nullptr; }
		FStreamRequest* ReadAsync(void* Buffer, QWORD Offset, INT Bytes) override
		{
			if (!Data || Next >= 256) return nullptr;
			const INT Got = Offset >= Data->size() ? 0 : static_cast<INT>(std::min<QWORD>(Bytes, Data->size() - Offset));
			if (Got) std::memcpy(Buffer, Data->data() + Offset, static_cast<size_t>(Got));
			FStreamRequest* R = reinterpret_cast<FStreamRequest*>(&Handles[Next++]);
			Reads[R] = {Files->Polls, Got};
			return R;
		}
		UBOOL IsDone(FStreamRequest* R) override
		{
			auto It = Reads.find(R);
			if (It == Reads.end()) return 0;
			if (It->second.PollsLeft > 0) { --It->second.PollsLeft; return 0; }
			return 1;
		}
		INT BytesRead(FStreamRequest* R) override { auto It = Reads.find(R); return It == Reads.end() ? -1 : It->second.Bytes; }
		void FreeRequest(FStreamRequest* R) override { Files->Freed += static_cast<INT>(Reads.erase(R)); }
	};
}
